// What goes to the cloud once signed in: coins, balls, stars and times; the version check and
// the leaderboard table.
#include "game/online/AwsManager.h"

#include "engine/app/Settings.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "game/ads/AdManager.h"
#include "game/base/Constants.h"
#include "game/base/GameEvents.h"
#include "game/base/GamePrefs.h"
#include "game/online/CloudSaveText.h"
#include "platform/aws/CognitoDataset.h"
#include "platform/aws/DynamoDbClient.h"

namespace zv {

// ---- updates after the first sign-in ----

void AwsManager::WhenConnected(std::function<void()> then) {
    // The probe belongs to the advert manager, but its routine runs on this object. The answer
    // comes later, so `then` is moved into the callback and must look at the state of that moment,
    // not of the call.
    AdManager* ads = AdManager::instance.get();
    if (!ads) return;  // no probe in this run: nothing can be sent
    StartRoutine(ads->CheckInternetConnection([then = std::move(then)](bool connected) {
        if (connected) then();
    }));
}

void AwsManager::UpdateAwsCoins() {
    Log::Print("update aws coins");
    WhenConnected([this] {
        // Tested inside the callback because playerInfo is null before sign-in. The coin count is
        // read here too, so coins earned while the probe ran are included.
        if (!playerInfo) return;
        playerInfo->Put("coins", std::to_string(GamePrefs::GetInt(Constants::COIN_COUNT)));
        Synchronize();
    });
}

void AwsManager::UpdateAwsBallsAndCoins() {
    Log::Print("update aws balls and coins");
    WhenConnected([this] {
        if (!playerInfo) return;
        // Balls and coins go out in the same synchronisation, so a purchase does not reach the
        // cloud as two separate pushes.
        playerInfo->Put("unlockedBalls", GamePrefs::GetString(Constants::UNLOCKED_BALLS));
        playerInfo->Put("coins", std::to_string(GamePrefs::GetInt(Constants::COIN_COUNT)));
        Synchronize();
    });
}

void AwsManager::UpdateAwsPlayerInfo(int /*stars*/, int /*levelCount*/) {
    Log::Print("update aws player info");
    // The level count is taken before the probe and carried along, while stars and times are read
    // when the answer arrives. The range and the count written below therefore rest on the same s.
    const int s = GamePrefs::GetInt(Constants::TOTAL_UNLOCKED_LEVELS);
    WhenConnected([this, s] {
        if (!cloud::FirstLoginDone() || !playerInfo) return;
        std::optional<int> cloud =
            cloud::Decimal(playerInfo->Get("unlockedLevels").value_or(""), "unlockedLevels");
        // Without a readable cloud count there is nothing to compare with, so nothing is pushed.
        if (!cloud) return;
        const int c = *cloud;
        // Level s itself is unlocked but not finished, hence the end at s - 1; the start is at
        // least 2 because level 1 has no leaderboard. With c = 3 and s = 5 the times of levels 3
        // and 4 are added; with c = 1 and s = 3 only that of level 2.
        if (s - c >= 2) {
            for (int level = std::max(c, 2); level <= s - 1; ++level)
                AddTimeToTable(level, GamePrefs::GetInt(cloud::LevelKey(level, "Time")));
        }
        // The cloud's count is only ever raised here: a device that is level with it or behind it
        // writes nothing. The star list is rebuilt whole, not appended to.
        if (s - c >= 1) {
            playerInfo->Put("stars", CalculateStarsForAwsUpload(s));
            playerInfo->Put("unlockedLevels", std::to_string(s));
            Synchronize();
        }
    });
}

// ---- the version check ----

void AwsManager::CheckGameVersion() {
    // Both answers come later and hold a handle instead of a bare `this`, so they do nothing once
    // the manager is gone.
    Ref<AwsManager> self = this;
    table_.CheckGameVersion(
        ZORVANE_VERSION,
        [self] {
            if (self) GameEvent<events::UpdateAvailable>::Send({});
        },
        [self] {
            if (self) self->updateCheck = true;
        });
}

// ---- the leaderboard table ----

void AwsManager::InitializeDynamoDbClient() {
    Log::Print("initializing DynamoDb client");
    const Settings& settings = Settings::Get();
    // The configuration is filled in even when there are no credentials yet; only the client has
    // to wait for them, since it is constructed from them.
    dbConfig = {settings.String("aws.region"), settings.String("aws.dynamodb_url")};
    if (!credentials) return;
    table_.SetClient(
        std::make_unique<DynamoDbClient>(*credentials, dbConfig.endpoint, dbConfig.region));
}

void AwsManager::AddTimeToTable(int level, int time) {
    table_.AddTimeToTable(level, time);
}

void AwsManager::UpdateExistingTimeOnTable(int level, int time) {
    table_.UpdateExistingTimeOnTable(level, time);
}

void AwsManager::ScanTable(int level) {
    table_.ScanTable(level);
}

void AwsManager::GetGlobalLeaderboard(int level) {
    table_.GetGlobalLeaderboard(level);
}

Routine AwsManager::GetFriendsLeaderboard(int level) {
    return table_.GetFriendsLeaderboard(level);
}

}  // namespace zv
