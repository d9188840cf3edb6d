// The level scene's "Replay" part: in play, the recorder of the scene's attempts and the
// "Watch" buttons of the result panel and the lost-attempt panel; when a record is handed over
// (Replays::Watch), its player, a cover that keeps the player's touches from the level, and
// the replay's own controls (leave, speed, and watch again once it is over).
#include <climits>

#include "engine/anim/Animator.h"
#include "engine/app/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/base/ButtonScript.h"
#include "game/base/SceneKit.h"
#include "game/base/SceneParts.h"
#include "game/level/play/Gameplay.h"
#include "game/level/play/Timer.h"
#include "game/level/play/Win.h"
#include "game/level/play/WinStars.h"
#include "game/level/replay/ReplayPlayer.h"
#include "game/level/replay/ReplayRecorder.h"
#include "game/level/replay/ReplayStore.h"
#include "game/level/replay/Replays.h"

namespace zv {

namespace {

template <class T>
T* On(const Ref<GameObject>& obj) {
    return obj ? obj->GetComponent<T>() : nullptr;
}

void Show(const Ref<GameObject>& obj, bool on) {
    if (obj && obj->activeSelf() != on) obj->SetActive(on);
}

// The watch button sits in the level panel's top-left corner, across the title from the
// leaderboard button: the panel shows nothing there after a win (the stars are below the
// title) nor after a loss (its words are lower still), and nothing of the result is under it.
const Vec2 kWatchAt{-330, 630};
constexpr float kWatchSize = 130;

/// Shows the watch button while the result panel's buttons or the lost panel's show and the
/// scene has the record of its last attempt; a press leaves to watch that record.
class ReplayButtons : public Behaviour {
  public:
    Ref<ReplayRecorder> recorder;
    Ref<GameObject> camera;
    /// The result panel's replay button and the lost panel's: the watch button shows with them.
    Ref<GameObject> resultReplay, lostReplay;
    Ref<GameObject> watch;

    void Update() override {
        const bool panel = (resultReplay && resultReplay->activeInHierarchy()) ||
                           (lostReplay && lostReplay->activeInHierarchy());
        Show(watch, panel && recorder && recorder->last() && !leaving_);
    }

    void Watch() {
        if (leaving_ || !recorder || !recorder->last()) return;
        Gameplay* g = On<Gameplay>(camera);
        if (!g) return;
        leaving_ = true;
        // Leaving the level tells the account the stars, as every way out of it does.
        if (WinStars* ws = On<WinStars>(g->winStars)) ws->UpdateAwsPlayerInfo();
        const ReplayRecord record = *recorder->last();
        Replays::Open(*this, g->loadingAnimation.get(), record, Replays::SceneFor(record.level));
    }

  private:
    bool leaving_ = false;
};

/// The replay's controls: leave, the speed (1x, 2x, 4x: more frames a second, each the same),
/// and watch again once the replay is over. They ride with the level's top bar.
class ReplayControls : public Behaviour {
  public:
    Ref<ReplayPlayer> player;
    Ref<GameObject> camera;
    /// The level's top bar, which the controls follow (it moves under an advert banner).
    Ref<GameObject> bar;
    Ref<GameObject> holder, again, speed;
    Ref<Text> speedText;
    std::string leaveTo;

    void Start() override {
        // The bar says what this is: the clock ran its Start before, naming the level.
        Gameplay* g = On<Gameplay>(camera);
        Win* win = g ? On<Win>(g->win) : nullptr;
        if (Timer* timer = win ? On<Timer>(win->timer) : nullptr)
            if (timer->levelText) timer->levelText->text += " replay";
    }

    void Update() override {
        if (bar && holder) {
            Vec3 p = holder->transform().position();
            p.y = bar->transform().position().y;
            holder->transform().SetPosition(p);
        }
        const bool over = player && player->over();
        if (over && !wasOver_) SetSpeed(1);
        wasOver_ = over;
        Show(again, over && !leaving_);
        // Nothing is left to speed up once the run is over and its panel shows.
        Show(speed, !over);
    }

    void OnDestroy() override {
        if (Engine* e = Engine::Current()) e->SetSpeed(1);
    }

    void Faster() { SetSpeed(speed_ >= 4 ? 1 : speed_ * 2); }

    void Leave() {
        if (leaving_ || leaveTo.empty()) return;
        leaving_ = true;
        SetSpeed(1);
        World& w = gameObject()->world();
        w.SetTimeScale(1);
        if (Animator* t = Transition()) t->SetTrigger("end");
        StartRoutine(LeaveFor(&w, leaveTo));
    }

    void Again() {
        if (leaving_ || !player) return;
        leaving_ = true;
        SetSpeed(1);
        gameObject()->world().SetTimeScale(1);
        Replays::Open(*this, Transition(), player->record, leaveTo);
    }

  private:
    Animator* Transition() const {
        Gameplay* g = On<Gameplay>(camera);
        return g ? g->loadingAnimation.get() : nullptr;
    }
    void SetSpeed(int s) {
        speed_ = s;
        if (Engine* e = Engine::Current()) e->SetSpeed(s);
        if (speedText) speedText->text = std::to_string(s) + "x";
    }
    static Routine LeaveFor(World* w, std::string scene) {
        co_await WaitForSeconds(1.5f);
        w->LoadScene(scene);
    }

    int speed_ = 1;
    bool leaving_ = false, wasOver_ = false;
};

GameObject* WatchButton(const std::string& name, Transform* parent, std::function<void()> press) {
    GameObject* b = kit::MakeButton(name, parent, kWatchAt, {kWatchSize, kWatchSize},
                                    "Sprites/UI/watch", nullptr);
    b->GetComponent<Button>()->AddListener(std::move(press));
    b->AddComponent<ButtonScript>();
    b->SetActive(false);
    return b;
}

GameObject* BuildRecorder(Gameplay* g, int level) {
    // The scene's random draws start from a seed of its own, which its record keeps.
    const uint64_t seed = (static_cast<uint64_t>(Random::Range(0, INT_MAX)) << 31) ^
                          static_cast<uint64_t>(Random::Range(0, INT_MAX));
    Random::Seed(seed);

    GameObject* o = GameObject::Create("Replay Recorder");
    auto* recorder = o->AddComponent<ReplayRecorder>();
    recorder->camera = g->gameObject();
    recorder->record.version = ZORVANE_VERSION;
    recorder->record.level = level;
    recorder->record.levelFile = ReplayRecord::LevelFileDigest(level);
    recorder->record.seed = seed;
    recorder->onRecord = [](const ReplayRecord& r) { ReplayStore::Keep(r); };

    auto* buttons = o->AddComponent<ReplayButtons>();
    buttons->recorder = recorder;
    buttons->camera = g->gameObject();
    Ref<ReplayButtons> self = buttons;
    if (g->portrait)
        buttons->watch = WatchButton("Watch", &g->portrait->transform(), [self] {
            if (self) self->Watch();
        });
    if (g->winStars)
        if (Transform* t = g->winStars->transform().Find("Result Replay"))
            buttons->resultReplay = t->gameObject();
    buttons->lostReplay = g->replayButton;
    return o;
}

GameObject* BuildPlayer(Transform* canvas, Gameplay* g, Replays::Playback playback) {
    Random::Seed(playback.record.seed);
    GameObject* o = GameObject::Create("Replay Player");
    auto* player = o->AddComponent<ReplayPlayer>();
    player->camera = g->gameObject();
    player->record = std::move(playback.record);

    // Over everything of the level: the player's touches reach nothing but the controls.
    GameObject* cover = kit::Fill("Replay Cover", canvas);
    kit::AddImage(cover, "", Color{0, 0, 0, 0})->raycastTarget = true;

    auto* controls = o->AddComponent<ReplayControls>();
    controls->player = player;
    controls->camera = g->gameObject();
    controls->leaveTo = playback.leaveTo;
    if (Win* win = On<Win>(g->win)) controls->bar = win->timer;  // the clock rides on the bar
    Ref<ReplayControls> self = controls;

    GameObject* holder = kit::Ui("Replay Controls", canvas, {0, 885}, {1080, 150});
    controls->holder = holder;
    if (!playback.leaveTo.empty()) {
        GameObject* leave = kit::MakeButton("Replay Leave", &holder->transform(), {-470, 0},
                                            {126, 126}, "Sprites/UI/replayLeave", nullptr);
        leave->GetComponent<Button>()->AddListener([self] {
            if (self) self->Leave();
        });
        leave->AddComponent<ButtonScript>();
    }
    GameObject* speed = kit::MakeButton("Replay Speed", &holder->transform(), {150, 0}, {116, 116},
                                        "Sprites/UI/replaySpeed", nullptr);
    speed->GetComponent<Button>()->AddListener([self] {
        if (self) self->Faster();
    });
    speed->AddComponent<ButtonScript>();
    GameObject* label = kit::Ui("Speed", &speed->transform(), {0, -62}, {150, 44});
    controls->speedText = kit::AddText(label, "1x", 34, true, Color::White());
    controls->speed = speed;

    // Once over, "watch again" where the watch button was, over the cover like the controls.
    GameObject* again = WatchButton("Replay Again", canvas, [self] {
        if (self) self->Again();
    });
    if (g->portrait) {
        const Vec3 at = g->portrait->transform().localPosition();
        again->transform().SetLocalPosition({at.x + kWatchAt.x, at.y + kWatchAt.y, 0});
    }
    controls->again = again;
    return o;
}

GameObject* BuildReplayPart(Transform* canvas) {
    World* w = World::Current();
    Gameplay* g = w ? w->FindObjectOfType<Gameplay>() : nullptr;
    if (!g) {
        Log::Print("Replay: the scene has no level controller; nothing is recorded");
        return nullptr;
    }
    WinStars* ws = On<WinStars>(g->winStars);
    const int level = ws ? ws->levelCount : 0;
    if (std::optional<Replays::Playback> p = Replays::Take(level))
        return BuildPlayer(canvas, g, std::move(*p));
    return BuildRecorder(g, level);
}

const int kReplayPart = SceneParts::Register("Replay", BuildReplayPart);

}  // namespace

}  // namespace zv
