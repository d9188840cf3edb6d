#include "game/online/AwsManager.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "game/online/LeaderboardTable.h"
#include "platform/aws/DynamoDbClient.h"

namespace zv {

Ref<AwsManager> AwsManager::instance;

AwsManager::AwsManager() = default;
AwsManager::~AwsManager() = default;

void AwsManager::Awake() {
    instance = this;
    if (!gameObject()->transform().parent()) gameObject()->world().KeepAcrossScenes(gameObject());
}

void AwsManager::OnDestroy() {
    if (instance.get() == this) instance.reset();
}

// This build cannot sign in yet, so `fbConnected` stays false and the table calls below have
// no account to act for: a player who is not connected keeps every time on the device only.

void AwsManager::InitializeDynamoDbClient(const AwsCredentials& credentials,
                                          const std::string& fbId) {
    Log::Print("initializing DynamoDb client");
    table_ = std::make_unique<LeaderboardTable>(DynamoDbClient::FromSettings(credentials), fbId);
}

void AwsManager::AddTimeToTable(int level, int time) {
    if (fbConnected && table_) table_->AddTimeToTable(level, time);
}

void AwsManager::UpdateExistingTimeOnTable(int level, int time) {
    if (fbConnected && table_) table_->UpdateExistingTimeOnTable(level, time);
}

void AwsManager::ScanTable(int level) {
    if (fbConnected && table_) table_->ScanTable(level);
}

void AwsManager::UpdateAwsPlayerInfo(int /*stars*/, int /*level*/) {}

void AwsManager::InitializeFb() {
    Log::Print("Facebook sign-in is not available in this build");
}

namespace {
Routine Nothing() {
    co_return;
}
}  // namespace

Routine AwsManager::GetFriendsLeaderboard(int level) {
    if (fbConnected && table_) return table_->GetFriendsLeaderboard(level);
    return Nothing();
}

}  // namespace zv
