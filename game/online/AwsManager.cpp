#include "game/online/AwsManager.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"

namespace zv {

Ref<AwsManager> AwsManager::instance;

void AwsManager::Awake() {
    instance = this;
    if (!gameObject()->transform().parent()) gameObject()->world().DontDestroyOnLoad(gameObject());
}

void AwsManager::OnDestroy() {
    if (instance.get() == this) instance.reset();
}

// This build cannot sign in, so `fbConnected` stays false and nothing below has an account to
// act for: a player who is not connected keeps every time and every star on the device only.

void AwsManager::AddTimeToTable(int /*level*/, int /*time*/) {}

void AwsManager::UpdateExistingTimeOnTable(int /*level*/, int /*time*/) {}

void AwsManager::UpdateAwsPlayerInfo(int /*stars*/, int /*level*/) {}

void AwsManager::InitializeFb() {
    Log::Print("Facebook sign-in is not available in this build");
}

Routine AwsManager::GetFriendsLeaderboard(int /*level*/) {
    co_return;
}

}  // namespace zv
