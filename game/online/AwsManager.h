#pragma once
#include <memory>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"

namespace zv {

class LeaderboardTable;
struct AwsCredentials;

/// The online manager: Facebook sign-in, the cloud save and the leaderboard table. This build
/// has no sign-in yet, so the player is always signed out and every online action is skipped,
/// as it is for any player who is not connected.
class AwsManager : public Behaviour {
  public:
    /// The manager of the run, set when it is created.
    static Ref<AwsManager> instance;

    /// The player is signed in with Facebook.
    bool fbConnected = false;

    /// Puts the player's time for a level into the leaderboard table (signed in only).
    void AddTimeToTable(int level, int time);
    /// Moves the player's entry of a level to a better time (signed in only).
    void UpdateExistingTimeOnTable(int level, int time);
    /// Pushes stars and unlocked levels to the cloud save (signed in only).
    void UpdateAwsPlayerInfo(int stars, int level);
    /// Starts the Facebook sign-in.
    void InitializeFb();
    /// Fetches and shows the friends' leaderboard of a level; start it on the caller's object.
    Routine GetFriendsLeaderboard(int level);

    /// Makes the leaderboard table client for the signed-in player from the identity's
    /// credentials, with the endpoint and region of the settings.
    void InitializeDynamoDbClient(const AwsCredentials& credentials, const std::string& fbId);
    /// Restores the player's own time of a level from the table (signed in only).
    void ScanTable(int level);
    /// The leaderboard table of the signed-in player; null before the client exists.
    LeaderboardTable* table() { return table_.get(); }

    AwsManager();
    ~AwsManager() override;
    void Awake() override;
    void OnDestroy() override;

  private:
    std::unique_ptr<LeaderboardTable> table_;
};

}  // namespace zv
