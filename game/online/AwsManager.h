#pragma once
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "game/online/LeaderboardTable.h"
#include "game/online/Players.h"

namespace zv {

class CognitoCredentials;
class CognitoDataset;
class CognitoSyncClient;
class FacebookSdk;
struct FacebookDeviceCode;
struct FacebookGraphResult;
struct FacebookLoginResult;

/// Where the leaderboard table client sends its requests.
struct DynamoDbConfig {
    std::string region;
    std::string endpoint;
};

/// The online manager, one object for the whole run: signs the player in with Facebook, gets
/// Cognito credentials for that login, keeps the progress in the synchronised dataset
/// "playerInfo" (merged with the device's progress once, at the first sign-in on the device),
/// pushes later changes of coins, balls, stars and unlocked levels, checks whether a newer
/// version of the game exists, and carries the leaderboard table operations.
///
/// Everything is optional for play: a player who never signs in keeps the progress on the
/// device only. Every answer of the services arrives on the main thread.
class AwsManager : public Behaviour {
  private:
    // The leaderboard table holds the player's id, the friends and the rows; the fields below
    // name them so that the rest of the game reads them from the manager.
    LeaderboardTable table_;

  public:
    /// The manager of the run, set when it is created.
    static Ref<AwsManager> instance;

    /// Credentials of the identity pool with the Facebook login added; null before sign-in.
    std::unique_ptr<CognitoCredentials> credentials;
    /// The client that owns the synchronised datasets; null before sign-in.
    std::unique_ptr<CognitoSyncClient> syncManager;
    /// The open dataset "playerInfo" (owned by syncManager); null before sign-in.
    CognitoDataset* playerInfo = nullptr;
    /// The identity pool id ("region:guid"), from the settings.
    std::string identityPoolId;
    /// The Facebook user id of the current login.
    std::string& fbId = table_.fbId;
    /// The Facebook access token: kept in memory only, never logged or stored.
    std::string fbToken;
    std::string fbName;
    std::string fbEmail;
    /// The read permissions asked for at login.
    const std::vector<std::string> perms{"public_profile", "email", "user_friends"};
    /// Friends who also play, then the player's own id; filled once per sign-in.
    std::vector<std::string>& friendsIds = table_.friendsIds;
    /// Rows of the two leaderboards of the level on show.
    std::vector<Players>& globalData = table_.globalData;
    std::vector<Players>& friendsData = table_.friendsData;
    /// A version check has been answered in this run.
    bool updateCheck = false;
    /// A Facebook login is active; refreshed every frame.
    bool fbConnected = false;
    /// Unlocked levels of the first-sign-in merge (the restore stops below it).
    int& unlockedL = table_.unlockedL;
    /// The leaderboard table client's configuration.
    DynamoDbConfig dbConfig;

    AwsManager();
    ~AwsManager() override;
    void Awake() override;
    /// Hears what level play announces: best times, stars, sign-in from a level.
    void ListenToLevels();
    void Update() override;
    void OnDestroy() override;

    /// The social client of the run (login state, Graph requests, invitations).
    FacebookSdk& facebook() { return *facebook_; }
    /// The leaderboard table operations.
    LeaderboardTable& table() { return table_; }

    /// Starts the Facebook sign-in chain (only sends the app activation when the social client
    /// was already initialised in this run).
    void InitializeFb();
    /// The menu's start: a player who signed in on an earlier run is signed in again, silently,
    /// with the login the desktop's secret store kept. Without one (or with no store answering)
    /// nothing starts by itself: no code, no browser, no pause. Once a run.
    void SignInAgain();
    /// A player who signed in before is signed out now, and no silent sign-in is under way:
    /// what the menu's Facebook button says.
    bool SignedOutAgain() const;
    /// Starts one synchronisation of "playerInfo".
    void Synchronize();
    /// Pushes the coin count, when connected.
    void UpdateAwsCoins();
    /// Pushes the owned balls and the coin count, when connected.
    void UpdateAwsBallsAndCoins();
    /// Pushes stars and unlocked levels and uploads the times of levels finished since the
    /// cloud's value was written; both arguments are ignored.
    void UpdateAwsPlayerInfo(int stars, int levelCount);
    /// The first upload of a new cloud player with `unlockedLevels` unlocked levels.
    void FirstUpdateNewAwsPlayer(int unlockedLevels);
    /// The first download of an existing cloud player.
    void FirstUpdateExistingAwsPlayer();

    /// Makes the leaderboard table client from the credentials, with the region and endpoint of
    /// the settings.
    void InitializeDynamoDbClient();
    /// Puts the player's time for a level into the leaderboard table.
    void AddTimeToTable(int level, int time);
    /// Moves the player's entry of a level to a better time.
    void UpdateExistingTimeOnTable(int level, int time);
    /// Restores the player's own time of a level from the table.
    void ScanTable(int level);
    /// Fetches the friends' and then the global leaderboard of a level and shows the window;
    /// start it on the caller's object.
    Routine GetFriendsLeaderboard(int level);
    void GetGlobalLeaderboard(int level);

    /// Fires the scene's "end" transition, waits 1.5 s and loads "Start", so that every scene
    /// object reads the restored progress again.
    Routine ReloadGame();

  private:
    void InitCallback();
    void OnHideGame(bool isGameShown);
    void AuthCallback(const FacebookLoginResult& result);
    void GetFacebookInfo(const FacebookGraphResult& result);
    void GetFriendsPlayingThisGame();
    void CognitoInit();
    void HandleSyncSuccess(CognitoDataset& sender);
    void HandleSyncFailure(CognitoDataset& sender, const std::string& error);
    void CheckGameVersion();
    void FirstTimeUpdatePlayerData();
    std::string CalculateStarsForAwsUpload(int unlockedLevels);
    void CalculateStarsDownloadedFromAws(const std::string& stars);
    void CalculateUnlockedBalls(const std::string& balls);
    void ShowLoginCode(const FacebookDeviceCode& code);
    void EndSignInWait();
    // Runs `then` after a positive connectivity probe; nothing at all when offline.
    void WhenConnected(std::function<void()> then);
    // The login kept for the next run: the store's answer, taking it up, keeping a new one.
    void StepSavedLogin();
    void ResumeLogin(const std::string& saved);
    void KeepLogin();
    void ForgetLogin();

    enum class Again { Idle, Looking, Resumed, Done };
    Again again_ = Again::Idle;
    std::future<std::optional<std::string>> savedLogin_;
    std::vector<std::future<void>> keeping_;

    std::unique_ptr<FacebookSdk> facebook_;
};

}  // namespace zv
