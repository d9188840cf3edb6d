#include "game/online/AwsManager.h"

#include <ctime>

#include "engine/app/Settings.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "game/base/Constants.h"
#include "game/base/GameEvents.h"
#include "game/base/GamePrefs.h"
#include "game/online/CloudSaveText.h"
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
    if (!cloud::FirstLoginDone()) {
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
