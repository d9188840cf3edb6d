#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Routine.h"
#include "game/online/Players.h"
#include "platform/aws/DynamoDbClient.h"

namespace zv {

/// The leaderboard table of the signed-in player: one item per level and distinct time, whose
/// "UserIds" set holds every player with exactly that time. Adds and moves the player's best
/// times, restores them on a new device, reads the global and friends' leaderboards and the
/// version item. Every answer arrives on the main thread.
///
/// A lookup and the write that follows it are separate requests, so another player may change
/// the item in between. The writes are conditional on what the lookup saw: a time item is
/// created only if it does not exist yet (else the player joins it), and an old item is shrunk
/// or deleted only if its id set is still the one read; when that fails the move starts over
/// from the lookup, a bounded number of times. No player's id is ever dropped by a race.
class LeaderboardTable {
  public:
    /// Attempts at moving a time when other players keep changing the old item.
    static constexpr int kMoveAttempts = 3;

    LeaderboardTable(std::unique_ptr<DynamoDbClient> client, std::string fbId);
    /// A table with no client yet (before sign-in): every request logs a line and does nothing.
    LeaderboardTable() = default;

    /// Gives the table its client (at sign-in); requests of an older client are cancelled.
    void SetClient(std::unique_ptr<DynamoDbClient> client) { client_ = std::move(client); }
    bool HasClient() const { return client_ != nullptr; }

    /// The signed-in player's Facebook id.
    std::string fbId;
    /// Friends who play, then the player's own id, as the friends' leaderboard scans them.
    std::vector<std::string> friendsIds;
    /// Number of the highest unlocked level of the first download (restores stop below it).
    int unlockedL = 0;
    /// Rows of the two leaderboards; appended here, emptied by the leaderboard window.
    std::vector<Players> globalData;
    std::vector<Players> friendsData;

    /// Shows the window of a level once both lists are filled.
    std::function<void(int level)> showLeaderboard;
    /// Tells the player that the leaderboard could not be read (a request failed), which also
    /// takes the waiting window down.
    std::function<void()> leaderboardFailed;
    /// Takes away the window's dark background and loading animation.
    std::function<void()> hideLeaderboard;
    /// Reloads the game after the last restore.
    std::function<void()> reloadGame;

    /// Puts the player's id into the time item (level, time), making the item if needed.
    void AddTimeToTable(int level, int time);
    /// Moves the player's id from its old time item of the level to `time`.
    void UpdateExistingTimeOnTable(int level, int time);
    /// Stores the player's own time of the level from the table ("Level<n>Time"); the scan of
    /// level unlockedL - 1 then hides the window and reloads the game.
    void ScanTable(int level);
    /// Fills friendsData one friend at a time, then asks for the global leaderboard. Run it on
    /// the caller's object. Every way ends in showLeaderboard or leaderboardFailed: without a
    /// client (nobody signed in) the window is shown at once, and the first failed request ends
    /// the fetch.
    Routine GetFriendsLeaderboard(int level);
    /// Fills globalData with the 50 fastest distinct times, then shows the window; a failure
    /// calls leaderboardFailed instead. Ids that are not Facebook user ids are skipped.
    void GetGlobalLeaderboard(int level);
    /// Reads the version item and compares it with `appVersion`. `differs` is called when they
    /// differ, `checked` once an answer arrived (not after a failure).
    void CheckGameVersion(const std::string& appVersion, std::function<void()> differs,
                          std::function<void()> checked);

    /// The client; only valid when HasClient().
    DynamoDbClient& client() { return *client_; }

  private:
    bool Ready() const;
    void AddNewTimeToTable(int level, int time);
    void AddNewUserToExistingTime(int level, int time);
    void MoveTime(int level, int time, int attempt);
    void DeleteItemFromTable(int level, int time, const nlohmann::json& key,
                             const nlohmann::json& oldIds, int attempt);
    void RecalculateItem(const std::vector<std::string>& ids, const nlohmann::json& key, int level,
                         int time, const nlohmann::json& oldIds, int attempt);
    void UpdateItem(int level, int time, const nlohmann::json& key,
                    const std::vector<std::string>& ids, const nlohmann::json& oldIds, int attempt);
    void ScanOwnItem(const std::string& id, int level, DynamoDbClient::Callback cb);

    std::unique_ptr<DynamoDbClient> client_;
};

}  // namespace zv
