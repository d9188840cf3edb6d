// The first scene of every run: it makes the managers that live for the whole run, shows the
// title for a moment and moves on.
#include "engine/core/World.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/ads/AdManager.h"
#include "game/audio/AudioManager.h"
#include "game/base/SceneKit.h"
#include "game/menus/ChangeBallSprite.h"
#include "game/menus/Loader.h"
#include "game/online/AwsManager.h"
#include "game/online/Leaderboard.h"
#include "game/rewards/GiftCanvas.h"
#include "game/rewards/RewardTimer.h"

namespace zv {
namespace {

void BuildLoading(World& w) {
    kit::MainCamera(w);

    // The managers survive every scene change; each publishes its instance when it is made.
    auto manager = [&](const char* name) {
        GameObject* o = w.CreateObject(name);
        w.KeepAcrossScenes(o);
        return o;
    };
    manager("AudioManager")->AddComponent<AudioManager>()->sounds = AudioManager::DefaultSounds();
    manager("GiftCanvas")->AddComponent<GiftCanvas>();
    manager("AwsManager")->AddComponent<AwsManager>();
    manager("Leaderboard")->AddComponent<Leaderboard>();
    manager("AdManager")->AddComponent<AdManager>();
    manager("RewardTimer")->AddComponent<RewardTimer>();

    GameObject* canvas = w.CreateObject("Canvas");
    canvas->AddComponent<Canvas>();
    GameObject* bg = kit::Fill("Backdrop", &canvas->transform());
    kit::AddImage(bg, Loader::kBackdrop);
    GameObject* ball = kit::Ui("Ball", &canvas->transform(), {0, 220}, {300, 300});
    kit::AddImage(ball, "Sprites/Ball/starBall");
    ball->AddComponent<ChangeBallSprite>();
    GameObject* title = kit::Ui("Title", &canvas->transform(), {0, -80}, {1000, 220});
    kit::AddText(title, "ZORVANE", 170, true, kit::kGold);
    GameObject* sub = kit::Ui("Subtitle", &canvas->transform(), {0, -230}, {900, 90});
    kit::AddText(sub, "drop  \xc2\xb7  bounce  \xc2\xb7  land", 56, false, kit::kMistBlue);

    w.CreateObject("Loader")->AddComponent<Loader>();
}

const int kRegistered = RegisterScene("Loading", BuildLoading);

}  // namespace
}  // namespace zv
