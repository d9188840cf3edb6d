#include "game/online/AwsManager.h"

#include <charconv>
#include <ctime>
#include <optional>

#include "engine/anim/Animator.h"
#include "engine/app/Settings.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "game/ads/AdManager.h"
#include "game/base/Constants.h"
#include "game/base/GameEvents.h"
#include "game/base/GamePrefs.h"
#include "game/level/play/Gameplay.h"
#include "game/online/Leaderboard.h"
#include "platform/aws/CognitoCredentials.h"
#include "platform/aws/CognitoDataset.h"
#include "platform/aws/CognitoSyncClient.h"
#include "platform/aws/DynamoDbClient.h"
#include "platform/json/JsonFields.h"
#include "platform/social/FacebookSdk.h"

#ifndef ZORVANE_VERSION
#define ZORVANE_VERSION "0.0.0"
#endif

namespace zv {

Ref<AwsManager> AwsManager::instance;

namespace {

constexpr const char* kDataset = "playerInfo";
// Levels counted and restored at most: the game's 50 and the "unlocked" mark one past the last.
constexpr int kMaxLevels = 99;

std::string LevelKey(int level, const char* what) {
    return "Level" + std::to_string(level) + what;
}

bool FirstLoginDone() {
    return GamePrefs::GetString(Constants::FB_FIRST_LOGIN_DONE) == "true";
}

// A whole decimal number of the cloud save; anything else logs one line and gives nothing.
std::optional<int> Decimal(const std::string& text, const std::string& what) {
    int value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (!text.empty() && ec == std::errc() && end == text.data() + text.size()) return value;
    Log::Print("the cloud save's " + what + " is not a number: \"" + text + "\"");
    return std::nullopt;
}

// The pieces of a "3.2.3." list: the characters before each point; what follows the last point
// is dropped.
std::vector<std::string> Tokens(const std::string& text) {
    std::vector<std::string> out;
    size_t start = 0;
    for (size_t dot = text.find('.'); dot != std::string::npos; dot = text.find('.', start)) {
        out.push_back(text.substr(start, dot - start));
        start = dot + 1;
    }
    return out;
}

std::string LocalTimeText(std::chrono::system_clock::time_point t) {
    std::time_t c = std::chrono::system_clock::to_time_t(t);
    std::tm tm{};
    localtime_r(&c, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S", &tm);
    return buf;
}

}  // namespace

AwsManager::AwsManager() : facebook_(std::make_unique<FacebookSdk>()) {}

// The services' objects refer to each other: the dataset lives in the sync client, and both the
// sync client and the table's client ask the credentials. They go in that order.
AwsManager::~AwsManager() {
    table_.SetClient(nullptr);
    playerInfo = nullptr;
    syncManager.reset();
    credentials.reset();
}

void AwsManager::Awake() {
    instance = this;
    if (!gameObject()->transform().parent()) gameObject()->world().KeepAcrossScenes(gameObject());
    identityPoolId = Settings::Get().String("aws.identity_pool_id");

    facebook_->SetCodeHandler([this](const FacebookDeviceCode& code) { ShowLoginCode(code); });
    table_.showLeaderboard = [](int level) {
        if (Leaderboard* board = Leaderboard::instance.get()) board->ShowLeaderboard(level);
    };
    table_.leaderboardFailed = [] {
        if (Leaderboard* board = Leaderboard::instance.get()) board->ShowInternetMessage();
    };
    table_.hideLeaderboard = [] {
        if (Leaderboard* board = Leaderboard::instance.get()) board->HideLeaderboard();
    };
    table_.reloadGame = [this] { StartRoutine(ReloadGame()); };
    ListenToLevels();

    Log::Print(std::to_string(GamePrefs::GetInt(Constants::TOTAL_UNLOCKED_LEVELS)));
}

void AwsManager::ListenToLevels() {
    PlayerAccount::Provide(this, [this] { return instance.get() == this && fbConnected; });
    // A level's first or better time goes to the table once signed in; level 1 is the tutorial.
    GameEvent<events::BestTimeSet>::Listen(this, [this](const events::BestTimeSet& e) {
        if (instance.get() != this || !fbConnected || e.level < 2) return;
        if (e.first)
            AddTimeToTable(e.level, e.time);
        else
            UpdateExistingTimeOnTable(e.level, e.time);
    });
    GameEvent<events::StarsScored>::Listen(this, [this](const events::StarsScored& e) {
        if (instance.get() == this) UpdateAwsPlayerInfo(e.stars, e.level);
    });
    GameEvent<events::SignInRequested>::Listen(this, [this](const auto&) {
        if (instance.get() != this) return;
        if (Leaderboard* board = Leaderboard::instance.get()) board->ResetCamera();
        InitializeFb();
    });
}

void AwsManager::Update() {
    facebook_->Step();
    fbConnected = facebook_->IsLoggedIn();
}

void AwsManager::OnDestroy() {
    if (instance.get() == this) instance.reset();
}

// ---- the sign-in chain ----

void AwsManager::InitializeFb() {
    Log::Print("initializing facebok");
    if (facebook_->IsInitialized()) {
        facebook_->ActivateApp();
        // After a cancelled or expired login a sign-in button must still work: a new login
        // starts when none is active or under way and the player pressed one (the buttons
        // put the window up waiting first). The menu's own call at its start does not ask
        // again, so a player who cancelled is not asked at every visit of the menu.
        Leaderboard* board = Leaderboard::instance.get();
        const bool buttonPressed =
            board && board->leaderboardDB && board->leaderboardDB->activeSelf();
        if (buttonPressed && !facebook_->IsLoggedIn() && !facebook_->LoginInProgress())
            facebook_->LogInWithReadPermissions(
                perms, [this](const FacebookLoginResult& r) { AuthCallback(r); });
        return;
    }
    facebook_->Init([this] { InitCallback(); }, [this](bool shown) { OnHideGame(shown); });
}

void AwsManager::InitCallback() {
    if (!facebook_->IsInitialized()) {
        Log::Print("Failed to Initialize the Facebook SDK");
        // A player who pressed a sign-in button (the window waits) is told why nothing
        // follows; the message closes the window when it has faded.
        Leaderboard* board = Leaderboard::instance.get();
        if (board && board->leaderboardDB && board->leaderboardDB->activeSelf())
            board->ShowMessage(Leaderboard::kNoSignInText);
        else
            EndSignInWait();
        return;
    }
    Log::Print("loggin in");
    facebook_->ActivateApp();
    facebook_->LogInWithReadPermissions(perms,
                                        [this](const FacebookLoginResult& r) { AuthCallback(r); });
}

void AwsManager::OnHideGame(bool isGameShown) {
    gameObject()->world().SetTimeScale(isGameShown ? 1.0f : 0.0f);
}

void AwsManager::AuthCallback(const FacebookLoginResult& /*result*/) {
    if (Leaderboard* board = Leaderboard::instance.get()) board->HideLoginCode();
    if (!facebook_->IsLoggedIn()) {
        Log::Print("User cancelled login");
        EndSignInWait();
        return;
    }
    Log::Print("facebook is logged in");
    facebook_->Api("/me?fields=name,email",
                   [this](const FacebookGraphResult& r) { GetFacebookInfo(r); });
}

void AwsManager::GetFacebookInfo(const FacebookGraphResult& result) {
    std::optional<FacebookAccessToken> token = facebook_->CurrentAccessToken();
    if (!result.error.empty() || !token) {
        Log::Print("error retriving facebook info");
        EndSignInWait();
        return;
    }
    // A player may refuse the e-mail permission: a missing entry is an empty text.
    JsonFields profile(result.resultDictionary, "Facebook profile");
    fbName = profile.String("name").value_or("");
    fbEmail = profile.String("email").value_or("");
    fbToken = token->tokenString;
    fbId = token->userId;
    CognitoInit();
    GetFriendsPlayingThisGame();
    Log::Print("token expira la :" + LocalTimeText(token->expirationTime));
    Log::Print("got fb info");
}

void AwsManager::GetFriendsPlayingThisGame() {
    facebook_->Api("/me/friends", [this](const FacebookGraphResult& r) {
        if (!r.error.empty()) {
            Log::Print("error retriviing facebook friends");
            return;
        }
        // Filled anew at each sign-in, so a second sign-in in one run lists nobody twice. Only
        // Facebook user ids are kept: anything else is skipped with a line.
        friendsIds.clear();
        JsonFields answer(r.resultDictionary, "Facebook friends");
        for (const JsonFields& friendEntry : answer.Objects("data"))
            if (auto id = FacebookSdk::ReadUserId(friendEntry, "id", JsonFields::Required))
                friendsIds.push_back(*id);
        friendsIds.push_back(fbId);
        Log::Print("got fb friends");
    });
}

// ---- identity and dataset ----

void AwsManager::CognitoInit() {
    Log::Print("initializing cognito");
    // A sign-in again in the same run starts from new objects; the old ones go in dependency
    // order (see the destructor).
    table_.SetClient(nullptr);
    playerInfo = nullptr;
    syncManager.reset();

    const Settings& settings = Settings::Get();
    credentials = std::make_unique<CognitoCredentials>(
        identityPoolId, settings.String("aws.region"), settings.String("aws.cognito_identity_url"));
    syncManager = CognitoSyncClient::FromSettings(*credentials);
    playerInfo = &syncManager->OpenOrCreateDataset(kDataset);
    playerInfo->AddSyncSuccessHandler([this](CognitoDataset& d) { HandleSyncSuccess(d); });
    playerInfo->AddSyncFailureHandler(
        [this](CognitoDataset& d, const std::string& e) { HandleSyncFailure(d, e); });
    InitializeDynamoDbClient();

    const std::string stored = GamePrefs::GetString(Constants::FB_ID);
    if (stored.empty() || stored == fbId) {
        Log::Print("old user detected");
        GamePrefs::SetString(Constants::FB_ID, fbId);
    } else {
        Log::Print("new user detected");
        GamePrefs::SetString(Constants::FB_ID, fbId);
        credentials->ClearIdentityCache();
        playerInfo->Delete();
    }

    playerInfo->Put("facebookId", fbId);
    playerInfo->Put("facebookName", fbName);
    playerInfo->Put("facebookEmail", fbEmail);
    credentials->AddLogin(CognitoCredentials::kFacebookProvider, fbToken);
    Synchronize();
}

void AwsManager::Synchronize() {
    Log::Print("sinchronizing with aws");
    if (playerInfo) playerInfo->Synchronize();
}

void AwsManager::HandleSyncSuccess(CognitoDataset& sender) {
    Log::Print("aws sync ok!!!");
    Log::Print("Successfully synced for dataset: " + sender.Metadata().ToString());
    if (!FirstLoginDone()) {
        std::optional<std::string> levels =
            playerInfo ? playerInfo->Get("unlockedLevels") : std::nullopt;
        if (!levels || levels->empty()) {
            Log::Print("new aws player detected");
            FirstTimeUpdatePlayerData();
        } else {
            Log::Print("old aws player detected");
            FirstUpdateExistingAwsPlayer();
        }
    } else {
        // Not the first sign-in on this device: nothing is merged, and the window that the
        // sign-in buttons opened waits for nothing more.
        EndSignInWait();
    }
    if (!updateCheck) {
        Log::Print("checking Game Version");
        CheckGameVersion();
    }
}

void AwsManager::HandleSyncFailure(CognitoDataset& sender, const std::string& error) {
    Log::Print("Sync failed for dataset : " + sender.Name());
    Log::Print(error);
    EndSignInWait();
}

// ---- the first sign-in on this device ----

void AwsManager::FirstTimeUpdatePlayerData() {
    Log::Print("first time update player data");
    int n = 0;
    while (n < kMaxLevels &&
           GamePrefs::GetString(LevelKey(n + 1, "Unlocked")) == Constants::UNLOCKED)
        ++n;
    FirstUpdateNewAwsPlayer(n);
}

void AwsManager::FirstUpdateNewAwsPlayer(int unlockedLevels) {
    Log::Print("first update new aws player");
    const int n = unlockedLevels;
    unlockedL = n;
    if (playerInfo) {
        playerInfo->Put("unlockedLevels", std::to_string(n));
        playerInfo->Put("unlockedBalls", GamePrefs::GetString(Constants::UNLOCKED_BALLS));
        playerInfo->Put("coins", std::to_string(GamePrefs::GetInt(Constants::COIN_COUNT)));
        std::string stars = CalculateStarsForAwsUpload(n);
        if (!stars.empty()) playerInfo->Put("stars", stars);
    }
    // Level 1 has no leaderboard, and level n is unlocked but not finished yet.
    for (int level = 2; level <= n - 1; ++level)
        AddTimeToTable(level, GamePrefs::GetInt(LevelKey(level, "Time")));
    GamePrefs::SetString(Constants::FB_FIRST_LOGIN_DONE, "true");
    Synchronize();
    if (Leaderboard* board = Leaderboard::instance.get()) board->HideLeaderboard();
}

std::string AwsManager::CalculateStarsForAwsUpload(int unlockedLevels) {
    Log::Print("calculate stars for aws upload");
    std::string out;
    for (int level = 1; level <= unlockedLevels - 1; ++level)
        out += std::to_string(GamePrefs::GetInt(LevelKey(level, "Stars"))) + ".";
    return out;
}

void AwsManager::FirstUpdateExistingAwsPlayer() {
    Log::Print("first update existying aws player");
    if (!playerInfo) return;
    std::optional<int> levels =
        Decimal(playerInfo->Get("unlockedLevels").value_or(""), "unlockedLevels");
    unlockedL = std::clamp(levels.value_or(0), 0, kMaxLevels);
    if (std::optional<int> coins = Decimal(playerInfo->Get("coins").value_or(""), "coins"))
        GamePrefs::SetInt(Constants::COIN_COUNT, *coins);

    for (int level = 1; level <= unlockedL - 1; ++level) {
        GamePrefs::SetString(LevelKey(level, "Unlocked"), Constants::UNLOCKED);
        if (level >= 2) {
            Log::Print("scaning table level " + std::to_string(level));
            ScanTable(level);
        }
    }
    GamePrefs::SetString(Constants::FB_FIRST_LOGIN_DONE, "true");
    if (unlockedL < 2) {
        if (Leaderboard* board = Leaderboard::instance.get()) board->HideLeaderboard();
        return;
    }
    GamePrefs::SetString(LevelKey(unlockedL, "Unlocked"), Constants::UNLOCKED);
    CalculateStarsDownloadedFromAws(playerInfo->Get("stars").value_or(""));
    CalculateUnlockedBalls(playerInfo->Get("unlockedBalls").value_or(""));
    if (unlockedL == 2) {
        // No level has a time to restore, so no scan answers with the reload: the window closes
        // and the game reloads here, so that the menu shows level 2 and the restored stars.
        if (Leaderboard* board = Leaderboard::instance.get()) board->HideLeaderboard();
        StartRoutine(ReloadGame());
    }
}

void AwsManager::CalculateStarsDownloadedFromAws(const std::string& stars) {
    Log::Print("calculate stars downloaded from aws");
    int level = 0;
    for (const std::string& token : Tokens(stars)) {
        ++level;
        if (std::optional<int> s = Decimal(token, "stars of level " + std::to_string(level)))
            GamePrefs::SetInt(LevelKey(level, "Stars"), *s);
    }
}

void AwsManager::CalculateUnlockedBalls(const std::string& balls) {
    Log::Print("calculate unlocked balls");
    for (const std::string& token : Tokens(balls)) {
        if (!Decimal(token, "ball number")) continue;
        GamePrefs::SetInt("ball" + token + "Unlocked", 1);
    }
}

Routine AwsManager::ReloadGame() {
    Log::Print("reloading game");
    World& world = gameObject()->world();
    // The menu plays its own leaving transition when it hears this; a level is told here.
    if (GameEvent<events::ReloadStarting>::Send({}) > 0) {
    } else if (Gameplay* level = world.FindObjectOfType<Gameplay>()) {
        if (level->loadingAnimation) level->loadingAnimation->SetTrigger("end");
    }
    co_await WaitForSeconds(1.5f);
    world.LoadScene(Constants::MAIN_MENU_SCENE);
}

// ---- updates after the first sign-in ----

void AwsManager::WhenConnected(std::function<void()> then) {
    AdManager* ads = AdManager::instance.get();
    if (!ads) return;  // no probe in this run: nothing can be sent
    StartRoutine(ads->CheckInternetConnection([then = std::move(then)](bool connected) {
        if (connected) then();
    }));
}

void AwsManager::UpdateAwsCoins() {
    Log::Print("update aws coins");
    WhenConnected([this] {
        if (!playerInfo) return;
        playerInfo->Put("coins", std::to_string(GamePrefs::GetInt(Constants::COIN_COUNT)));
        Synchronize();
    });
}

void AwsManager::UpdateAwsBallsAndCoins() {
    Log::Print("update aws balls and coins");
    WhenConnected([this] {
        if (!playerInfo) return;
        playerInfo->Put("unlockedBalls", GamePrefs::GetString(Constants::UNLOCKED_BALLS));
        playerInfo->Put("coins", std::to_string(GamePrefs::GetInt(Constants::COIN_COUNT)));
        Synchronize();
    });
}

void AwsManager::UpdateAwsPlayerInfo(int /*stars*/, int /*levelCount*/) {
    Log::Print("update aws player info");
    const int s = GamePrefs::GetInt(Constants::TOTAL_UNLOCKED_LEVELS);
    WhenConnected([this, s] {
        if (!FirstLoginDone() || !playerInfo) return;
        std::optional<int> cloud =
            Decimal(playerInfo->Get("unlockedLevels").value_or(""), "unlockedLevels");
        if (!cloud) return;
        const int c = *cloud;
        if (s - c >= 2) {
            for (int level = std::max(c, 2); level <= s - 1; ++level)
                AddTimeToTable(level, GamePrefs::GetInt(LevelKey(level, "Time")));
        }
        if (s - c >= 1) {
            playerInfo->Put("stars", CalculateStarsForAwsUpload(s));
            playerInfo->Put("unlockedLevels", std::to_string(s));
            Synchronize();
        }
    });
}

// ---- the version check ----

void AwsManager::CheckGameVersion() {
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

// ---- the sign-in's screens ----

void AwsManager::ShowLoginCode(const FacebookDeviceCode& code) {
    if (Leaderboard* board = Leaderboard::instance.get())
        board->ShowLoginCode(code.userCode, code.verificationUri);
}

void AwsManager::EndSignInWait() {
    Leaderboard* board = Leaderboard::instance.get();
    if (!board) return;
    board->HideLoginCode();
    // Only a window still waiting (dark background up, no table yet) is taken down: one that
    // shows a leaderboard stays.
    const bool waiting = board->leaderboardDB && board->leaderboardDB->activeSelf() &&
                         !(board->leaderboardTable && board->leaderboardTable->activeSelf());
    if (waiting) board->HideLeaderboard();
}

}  // namespace zv
