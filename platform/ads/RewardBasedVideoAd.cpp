/*
 * Runs a rewarded video as a small state machine: a load moves it from Empty through Loading to
 * Loaded, showing it builds a screen of canvas objects, and closing returns it to Empty, so each
 * showing needs a new load. Two hosts drive it: the loader's runs the network routine, while the
 * screen's calls Tick each update to raise the events, move the ball and count down. The video is
 * timed with unscaled time, since the game's time scale may be 0 while it plays.
 */
#include "platform/ads/RewardBasedVideoAd.h"

#include <algorithm>
#include <cmath>

#include "engine/app/Settings.h"
#include "engine/core/World.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "platform/ads/AdHost.h"
#include "platform/ads/AdNetwork.h"
#include "platform/ads/HouseAdArt.h"
#include "platform/ads/MobileAds.h"

namespace zv {
namespace {

// Over everything, the banner included.
constexpr int kVideoSortingOrder = 1000;
// How long the end card stays when the player does not close it.
constexpr double kEndCardSeconds = 1.5;

// Both anchors are the same point, so the size stays fixed and pos is the offset from that point
// of the parent.
GameObject* Ui(const char* name, Transform* parent, Vec2 anchor, Vec2 pos, Vec2 size) {
    GameObject* o = GameObject::Create(name, parent);
    auto* rt = o->AddComponent<RectTransform>();
    rt->SetAnchors(anchor, anchor);
    rt->SetSizeDelta(size);
    rt->SetAnchoredPosition(pos);
    return o;
}

// Best fit may shrink the text to half the given size but never enlarge it: size 44 ranges from 22
// to 44.
Text* Label(GameObject* o, const std::string& text, int size, bool bold, Color color) {
    auto* t = o->AddComponent<Text>();
    t->text = text;
    t->fontSize = size;
    t->bold = bold;
    t->resizeTextForBestFit = true;
    t->resizeTextMinSize = size / 2;
    t->resizeTextMaxSize = size;
    t->SetColor(color);
    return t;
}

}  // namespace

RewardBasedVideoAd& RewardBasedVideoAd::Instance() {
    static RewardBasedVideoAd instance;
    return instance;
}

// Makes the loading object on first use and again once loader_ is empty. Returns null when there
// is no current world, which LoadAd must check.
AdHost* RewardBasedVideoAd::Loader() {
    if (!loader_) {
        World* w = World::Current();
        if (!w) return nullptr;
        GameObject* o = w->CreateObject("Ad Video Loader");
        w->KeepAcrossScenes(o);
        loader_ = o->AddComponent<AdHost>();
        // A new world: what was loaded or showing belonged to the old one.
        state_ = State::Empty;
    }
    return loader_.get();
}

void RewardBasedVideoAd::LoadAd(const AdRequest& /*request*/, const std::string& /*unitId*/) {
    AdHost* host = Loader();
    if (!host || state_ == State::Showing) return;
    // Stops the load under way, so that only the newest routine sets the state and raises a
    // result. A video already loaded is given up as well.
    host->StopAllRoutines();
    state_ = State::Loading;
    host->StartRoutine(AdNetwork::Load(
        AdNetwork::Format::RewardedVideo, [this](const std::string& error, double retryAfter) {
            if (error.empty()) {
                // The state changes before the event is raised, so a handler may call Show() at
                // once.
                state_ = State::Loaded;
                OnAdLoaded.Raise(this);
            } else {
                state_ = State::Empty;
                OnAdFailedToLoad.Raise(this, {error, "", 0, retryAfter});
            }
        }));
}

// Tests loader_ too, because state_ can still say Loaded after the loader's world is gone; only
// Loader() resets it.
bool RewardBasedVideoAd::IsLoaded() const {
    return state_ == State::Loaded && loader_;
}

void RewardBasedVideoAd::Show() {
    if (!IsLoaded()) return;
    World& w = loader_->gameObject()->world();
    state_ = State::Showing;
    // The opening events wait for the first Tick, so none is raised from inside Show().
    opened_ = rewarded_ = false;
    shownAt_ = w.unscaledTime();
    endedAt_ = 0;
    paused_ = MobileAds::appPauseDuringFullScreenAds();
    if (paused_) {
        savedTimeScale_ = w.timeScale();
        w.SetTimeScale(0);
    }
    BuildScreen();
}

void RewardBasedVideoAd::BuildScreen() {
    World& w = loader_->gameObject()->world();
    GameObject* root = w.CreateObject("Ad Video");
    w.KeepAcrossScenes(root);
    root->AddComponent<Canvas>()->sortingOrder = kVideoSortingOrder;
    auto* host = root->AddComponent<AdHost>();
    // Ticks come from a host on the screen itself, not from the loader's, so they are tied to this
    // one showing.
    host->onUpdate = [this] { Tick(); };

    GameObject* back = GameObject::Create("Backdrop", &root->transform());
    auto* rt = back->AddComponent<RectTransform>();
    rt->SetAnchors({0, 0}, {1, 1});
    rt->SetSizeDelta({0, 0});
    auto* img = back->AddComponent<Image>();
    img->sprite = HouseAdArt::VideoBackdrop();
    img->raycastTarget = true;  // the game underneath gets no touches while the video plays

    GameObject* ball = Ui("Ball", &root->transform(), {0.5f, 0.5f}, {-340, 100}, {120, 120});
    ball->AddComponent<Image>()->sprite = HouseAdArt::Ball();

    GameObject* pill = Ui("Countdown", &root->transform(), {0, 1}, {210, -95}, {340, 96});
    auto* pillImage = pill->AddComponent<Image>();
    pillImage->sprite = HouseAdArt::Pill();
    pillImage->SetColor(Color{0, 0, 0, 0.55f});
    GameObject* count = Ui("Countdown Text", &pill->transform(), {0.5f, 0.5f}, {0, 0}, {300, 80});
    Text* countText = Label(count, "", 44, true, Color::White());

    GameObject* close = Ui("Close", &root->transform(), {1, 1}, {-95, -95}, {110, 110});
    auto* closeImage = close->AddComponent<Image>();
    closeImage->sprite = HouseAdArt::CloseButton();
    auto* closeButton = close->AddComponent<Button>();
    closeButton->SetTargetGraphic(closeImage);
    // Holds a Ref to this screen's host, so a click that arrives after the host is gone does
    // nothing.
    closeButton->AddListener([this, h = Ref<AdHost>(host)] {
        if (h) Close();
    });

    // The progress of the video along the lower edge.
    GameObject* track = Ui("Progress", &root->transform(), {0.5f, 0}, {0, 60}, {960, 16});
    track->AddComponent<Image>()->SetColor(Color{1, 1, 1, 0.2f});
    GameObject* fill = GameObject::Create("Progress Fill", &track->transform());
    auto* fillRect = fill->AddComponent<RectTransform>();
    fillRect->SetAnchors({0, 0}, {0, 1});
    // With the pivot on the left edge, the bar grows to the right as Tick widens it.
    fillRect->SetPivot({0, 0.5f});
    fillRect->SetSizeDelta({0, 0});
    fillRect->SetAnchoredPosition({0, 0});
    fill->AddComponent<Image>()->SetColor(Color::Rgb(255, 201, 74));

    GameObject* card = Ui("Reward Card", &root->transform(), {0.5f, 0.5f}, {0, -60}, {760, 520});
    card->AddComponent<Image>()->sprite = HouseAdArt::RewardCard();
    // Stays hidden until Tick finds that the full duration has passed.
    card->SetActive(false);

    screen_ = root;
    ball_ = ball;
    endCard_ = card;
    countdown_ = countText;
    progress_ = fillRect;
}

void RewardBasedVideoAd::Tick() {
    if (state_ != State::Showing || !screen_) return;
    if (!opened_) {
        opened_ = true;
        OnAdOpening.Raise(this);
        OnAdStarted.Raise(this);
        if (state_ != State::Showing) return;  // a handler closed it
    }
    World& w = screen_->world();
    // The lower limit keeps the duration above zero, as the progress width divides by it.
    const double duration = std::max(0.1, Settings::Get().Number("ads.video_seconds"));
    const double t = w.unscaledTime() - shownAt_;
    const double shown = std::min(t, duration);

    if (ball_) {
        // The ball hops down the backdrop's little board, bumper by bumper, into the cup.
        static constexpr float kPath[][2] = {
            {200, 860}, {690, 1090}, {390, 1240}, {780, 1360}, {540, 1580}};
        constexpr int kHops = 4;
        const double loop = std::fmod(shown, 2.5) / 2.5 * kHops;
        // The limit keeps i + 1 inside the table, which has one point more than there are hops.
        const int i = std::min(kHops - 1, static_cast<int>(loop));
        const float f = static_cast<float>(loop - i);
        const float x = kPath[i][0] + (kPath[i + 1][0] - kPath[i][0]) * f;
        // The last term lifts the ball by 90 at mid-hop and by nothing at either end. At 0.9375 s,
        // loop is 1.5, so i is 1 and f is 0.5: x is 540 and y is 1165 - 90 = 1075.
        const float y = kPath[i][1] + (kPath[i + 1][1] - kPath[i][1]) * f - 90 * 4 * f * (1 - f);
        // The backdrop is drawn y down from its top-left corner.
        ball_->transform().SetLocalPosition({x - Canvas::kWidth / 2, Canvas::kHeight / 2 - y, 0});
        // Two full turns for each 2.5 s run down the board.
        ball_->transform().SetLocalAngle(static_cast<float>(-360 * loop / kHops * 2));
    }
    // 960 is the width of the track: 5 s into a 15 s video the bar is 320 wide.
    if (progress_) progress_->SetSizeDelta({static_cast<float>(960 * shown / duration), 0});

    if (!rewarded_ && t >= duration) {
        // Set before the events are raised, so the reward is given once per showing.
        rewarded_ = true;
        endedAt_ = w.unscaledTime();
        if (countdown_) countdown_->text = "Reward earned";
        if (endCard_) endCard_->SetActive(true);
        if (ball_) ball_->SetActive(false);
        OnAdRewarded.Raise(this, {"", "reward", 1});
        OnAdCompleted.Raise(this);
        // Leaves at once, because a handler may have closed the screen; the end card's time is
        // checked from the next tick on.
        return;
    }
    if (rewarded_) {
        if (w.unscaledTime() - endedAt_ >= kEndCardSeconds) Close();
        return;
    }
    // Rounds up, so 10.8 s left reads 11 and zero is not shown early. The tiny subtraction stops a
    // rounding error just above 10 from reading 11.
    const int left = static_cast<int>(std::ceil(duration - t - 1e-6));
    if (countdown_) countdown_->text = "Reward in " + std::to_string(left) + " s";
}

void RewardBasedVideoAd::Close() {
    if (state_ != State::Showing) return;
    // Leaving Showing first makes a second Close() do nothing, and lets an OnAdClosed handler call
    // LoadAd, which refuses while a video shows.
    state_ = State::Empty;
    if (screen_) {
        World& w = screen_->world();
        // Restores the scale only if it is still 0, so a value set by other code during the video
        // is kept.
        if (paused_ && w.timeScale() == 0) w.SetTimeScale(savedTimeScale_);
        screen_->SetActive(false);
        w.Destroy(screen_.get());
    }
    screen_.reset();
    OnAdClosed.Raise(this);
}

}  // namespace zv
