#pragma once
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"

namespace zv {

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

    void Awake() override;
    void OnDestroy() override;
};

}  // namespace zv
