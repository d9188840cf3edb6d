/*
 * Runs a level attempt from the opening scroll to the way out. Awake picks the sprites, Start
 * gathers the tagged obstacles and puts up the start mark, and from then on Update acts on flags:
 * `starting` plays the preview and holds the buttons back, `go` scrolls the board and then drops
 * the ball, `lose` keeps the lost panel up. CalculateScroll sets `go`, ReplayLevel undoes what
 * CalculateScroll and Go did, and the routines at the end change the scene after a transition.
 * Both automatic scrolls work through scrollPosition, which has to match the board before either
 * begins.
 */
#include "game/level/play/Gameplay.h"

#include <algorithm>
#include <charconv>

#include "engine/anim/Animator.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/physics/CircleCollider2D.h"
#include "engine/physics/EdgeCollider2D.h"
#include "engine/physics/PhysicsMaterial2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"
#include "game/ads/AdManager.h"
#include "game/base/Constants.h"
#include "game/base/GameEvents.h"
#include "game/base/GamePrefs.h"
#include "game/level/play/Ball.h"
#include "game/level/play/BallLight.h"
#include "game/level/play/Bumper.h"
#include "game/level/play/Win.h"
#include "game/level/play/WinStars.h"

namespace zv {

namespace {

constexpr float kBallRadius = 50.f;    // canvas units
constexpr float kBumperRadius = 50.f;  // canvas units
constexpr int kBallDrawIndex = 2;      // among the canvas's children
constexpr int kBumperDrawIndex = 6;    // among the board's children
const Vec3 kBumperButtonOffset{-1.5f, 2.0f, 0};
constexpr int kLastLevel = 50;

void SetVerticalScrolling(const Ref<GameObject>& scroll, bool on) {
    if (!scroll) return;
    if (auto* sr = scroll->GetComponent<ScrollRect>()) sr->vertical = on;
}

void SetSpikeColliders(const std::vector<Ref<GameObject>>& spykes, bool on) {
    for (auto& s : spykes)
        if (s)
            if (auto* edge = s->GetComponent<EdgeCollider2D>()) edge->SetEnabled(on);
}

void SetPressable(const Ref<Button>& b, bool on) {
    if (b) b->SetInteractable(on);
}

Image* AddImage(GameObject* obj, std::shared_ptr<Sprite> sprite) {
    auto* img = obj->AddComponent<Image>();
    img->sprite = std::move(sprite);
    return img;
}

}  // namespace

void Gameplay::Show(const Ref<GameObject>& obj, bool on) {
    if (obj) obj->SetActive(on);
}

void Gameplay::Awake() {
    ballShadowSprite = Sprite::Load(Constants::BALL_SHADOW_PATH);
    bumperSprite = Sprite::Load(Constants::BUMPER_SPRITE);
    defaultBallSprite = Sprite::Load(Constants::STAR_BALL_PATH);
    // An empty choice is the usual case (nothing bought yet) and is not worth a log line; a
    // path with no sprite behind it is logged by the loader.
    const std::string selected = GamePrefs::GetString(Constants::SELECTED_BALL_SPRITE);
    selecetedBallSprite = selected.empty() ? nullptr : Sprite::Load(selected);
    // The default also steps in when the chosen path gave no sprite. The start mark, the ball and
    // the win picture all use this one.
    ballSprite = selecetedBallSprite ? selecetedBallSprite : defaultBallSprite;
}

void Gameplay::Start() {
    World& w = gameObject()->world();
    spykes.clear();
    for (GameObject* s : w.FindGameObjectsWithTag(Constants::SPYKE_TAG))
        spykes.emplace_back(s);
    // Gathered once at the start and kept, so that ReplayLevel can show a saw again after it was
    // hidden during an attempt.
    saws.clear();
    for (GameObject* s : w.FindGameObjectsWithTag(Constants::SAW_TAG))
        saws.emplace_back(s);
    BallStartPosition();
    if (scrollContainer) scrollPosition = scrollContainer->transform().position();
}

void Gameplay::Update() {
    World& w = gameObject()->world();

    // Two marks stand when a replay adds one while the earlier one was never dropped. A surplus
    // mark goes each frame, so a count of 2 is back at 1 after this.
    if (startBallCount > 1) {
        w.Destroy(w.FindWithTag(Constants::BALL_START_POS_TAG));
        --startBallCount;
    }

    if (bumperButton)
        if (auto* b = bumperButton->GetComponent<Button>()) b->SetInteractable(bumperText != 0);
    if (text) text->text = std::to_string(bumperText);

    // Repeated every frame while `lose` is set, so the video button appears as soon as an ad has
    // loaded, even after the panel opened.
    if (lose) {
        Show(darkBackground, true);
        Show(portrait, true);
        Show(replayButton, true);
        Show(menuButton, true);
        // An unset hintsLeft counts as no hints left, which keeps the video button hidden even
        // with an ad ready.
        const bool helpFinished = !(hintsLeft && hintsLeft());
        AdManager* ads = AdManager::instance.get();
        Show(watchVideo, !helpFinished && ads && ads->IsRewardedVideoLoaded());
    }

    // Without a top marker the drop happens at once. Otherwise a marker at y 17.5 has 10 units to
    // come down to 7.5, about one second at kScrollSpeed.
    const bool topInView = !top || top->transform().position().y <= kTopInView;
    if (go) {
        if (!topInView) {
            ScrollStep();
        } else {
            // Clearing `go` right after the call keeps the next frame from dropping a second ball.
            Go();
            go = false;
        }
    }
    if (starting) {
        // The rest is used up before the first step; with previewRest 0 the board moves at once. A
        // board whose marker is already in view goes straight to showing the buttons.
        if (top && top->transform().position().y > kTopInView) {
            if (rested_ < previewRest)
                rested_ += w.deltaTime();
            else
                ScrollStep();
            Show(boostButton, false);
            Show(goButton, false);
            Show(bumperButton, false);
        } else {
            Show(boostButton, true);
            Show(goButton, true);
            Show(bumperButton, true);
            starting = false;
        }
    }
}

void Gameplay::ScrollStep() {
    if (!scrollContainer) return;
    // Scaled by frame time: 0.02 s moves the board 0.2 units. The kept position is written whole,
    // so a move made by anything else during the scroll is overwritten.
    scrollPosition.y -= kScrollSpeed * gameObject()->world().deltaTime();
    scrollContainer->transform().SetPosition(scrollPosition);
}

// Prepares the drop and returns; Update scrolls on the following frames and calls Go once the top
// marker is in view.
void Gameplay::CalculateScroll() {
    AnnouncePlay({events::PlayAction::Kind::Go});
    playing = true;
    SetVerticalScrolling(scroll, false);
    // Read again because the player may have scrolled the board since the preview; with the old
    // value the first step would make it jump.
    if (scrollContainer) scrollPosition = scrollContainer->transform().position();
    Show(bumperButton, false);
    Show(goButton, false);
    // Rebuilt from the tag because SpawnBumper does not add to this list, and ReplayLevel needs it
    // to release the bumpers.
    bumpers.clear();
    for (GameObject* b : gameObject()->world().FindGameObjectsWithTag(Constants::BUMPER_TAG)) {
        bumpers.emplace_back(b);
        if (auto* bumper = b->GetComponent<Bumper>()) bumper->moving = false;
        if (auto* rb = b->GetComponent<Rigidbody2D>()) rb->SetKinematic(true);
    }
    go = true;
}

void Gameplay::Go() {
    SetSpikeColliders(spykes, true);
    SpawnBall(top ? top->transform().position() : Vec3{}, ballShadowSprite);
    World& w = gameObject()->world();
    w.Destroy(w.FindWithTag(Constants::BALL_START_POS_TAG));
    // The count has to fall with the mark. Left at 1, it would reach 2 at the next replay, and
    // Update would destroy the only mark standing.
    --startBallCount;
}

void Gameplay::BallStartPosition() {
    if (!top) return;
    World& w = gameObject()->world();
    GameObject* mark = w.CreateObject("BallStartPosition", &top->transform());
    AddImage(mark, ballSprite);
    mark->SetTag(Constants::BALL_START_POS_TAG);
    GameObject* shadow = w.CreateObject("Shadow", &mark->transform());
    AddImage(shadow, ballShadowSprite);
    ++startBallCount;
}

void Gameplay::SpawnBall(Vec3 /*position*/, std::shared_ptr<Sprite> shadowSprite) {
    World& w = gameObject()->world();
    // Placed under the canvas and not under the board, so scrolling the board does not carry the
    // ball; ScreenChange::Rise moves the two separately.
    GameObject* ball = w.CreateObject("Ball", canvas ? &canvas->transform() : nullptr);
    if (top) ball->transform().SetPosition(top->transform().position());

    auto* collider = ball->AddComponent<CircleCollider2D>();
    collider->SetRadius(kBallRadius);
    collider->SetSharedMaterial(bounce);
    ball->AddComponent<Rigidbody2D>();

    auto* behaviour = ball->AddComponent<Ball>();
    behaviour->left = left;
    behaviour->right = right;
    ball->SetTag(Constants::BALL_TAG);
    ball->transform().SetSiblingIndex(kBallDrawIndex);

    GameObject* picture = w.CreateObject("BallSprite", &ball->transform());
    AddImage(picture, ballSprite);
    GameObject* shadow = w.CreateObject("BallShadow", &picture->transform());
    AddImage(shadow, std::move(shadowSprite));
    shadow->AddComponent<BallLight>();

    SpawnFire();
}

void Gameplay::SpawnFire() {
    // Under the canvas, so that the effect takes canvas units like the ball it rides on.
    gameObject()->world().Instantiate(Constants::FIRE_PREFAB_PATH,
                                      canvas ? &canvas->transform() : nullptr);
}

void Gameplay::SpawnBumper() {
    // With the button at (3, -8) the bumper appears at (1.5, -6), up and to the left. Without a
    // button the offset counts from the origin.
    Vec3 at = bumperButton ? bumperButton->transform().position() : Vec3{};
    SpawnBumper(at + kBumperButtonOffset);
}

void Gameplay::SpawnBumper(Vec3 position) {
    AnnouncePlay({events::PlayAction::Kind::Place, position.xy()});
    --bumperText;
    World& w = gameObject()->world();
    GameObject* obj =
        w.CreateObject("Bumper", scrollContainer ? &scrollContainer->transform() : nullptr);
    obj->transform().SetPosition(position);
    AddImage(obj, bumperSprite);

    obj->AddComponent<CircleCollider2D>()->SetRadius(kBumperRadius);
    auto* rb = obj->AddComponent<Rigidbody2D>();
    // With no gravity and some damping the bumper hangs where it is put, and a push dies away
    // instead of carrying it off.
    rb->SetGravityScale(0);
    rb->SetDrag(1);
    rb->SetAngularDrag(1);
    rb->SetCollisionDetectionMode(CollisionDetectionMode2D::Continuous);

    auto* bumper = obj->AddComponent<Bumper>();
    if (bumperButton)
        if (auto* rt = bumperButton->GetComponent<RectTransform>()) {
            // Takes the highest of the button's corners as its upper edge: corners at y -9 and -7
            // give -7. Without a RectTransform the bumper keeps its own dragFloorY.
            float top = -1e9f;
            for (Vec2 c : rt->WorldCorners())
                top = std::max(top, c.y);
            bumper->dragFloorY = top;
        }
    obj->SetTag(Constants::BUMPER_TAG);
    obj->transform().SetSiblingIndex(kBumperDrawIndex);
    ++bumperCount;
}

void Gameplay::SpawnWinBall() {
    if (!winBall) return;
    if (auto* img = winBall->GetComponent<Image>()) img->sprite = ballSprite;
    winBall->SetActive(true);
    winBall->transform().SetPosition(winBallPosition);
}

void Gameplay::ReplayLevel() {
    AnnouncePlay({events::PlayAction::Kind::Retry});
    World& w = gameObject()->world();
    playing = false;
    SetVerticalScrolling(scroll, true);

    bombs.clear();
    for (GameObject* b : w.FindGameObjectsWithTag(Constants::BOMB_TAG))
        bombs.emplace_back(b);

    Win* goal = win ? win->GetComponent<Win>() : nullptr;
    if (goal) {
        goal->big = false;
        goal->RestePosition();
    }

    SetPressable(bigWinButton, true);
    SetPressable(bowlingBallButton, true);
    SetPressable(bombButton, true);

    if (GameObject* bowling = w.FindWithTag(Constants::BOWLING_BALL_TAG)) w.Destroy(bowling);
    for (auto& b : bombs)
        if (b) w.Destroy(b.get());

    SetSpikeColliders(spykes, false);

    if (lose) {
        // Undoes the freeze made by CalculateScroll. The loop ends at the smaller of the counter
        // and the list's size, and empty references are skipped.
        for (int i = 0; i < bumperCount && i < static_cast<int>(bumpers.size()); ++i) {
            GameObject* b = bumpers[static_cast<size_t>(i)].get();
            if (!b) continue;
            if (auto* bumper = b->GetComponent<Bumper>()) bumper->moving = true;
            if (auto* rb = b->GetComponent<Rigidbody2D>()) rb->SetKinematic(false);
        }
        // While this is set, Update shows the panel again every frame and would cancel the hiding
        // at the end of this method.
        lose = false;
    } else {
        // The reload waits 1.5 seconds first, so the in-place reset below still runs and is what
        // the player sees until the scene changes.
        StartRoutine(Reload());
    }

    for (auto& s : saws)
        Show(s, true);

    BallStartPosition();

    Show(goButton, true);
    Show(boostButton, true);
    Show(fastReplay, true);

    if (GameObject* fire = w.FindWithTag(Constants::FIRE_TAG)) w.Destroy(fire);

    // Left on, the edge that closed the goal behind the last ball would keep the next one out.
    if (lockBall)
        if (auto* edge = lockBall->GetComponent<EdgeCollider2D>()) edge->SetEnabled(false);

    if (goal) goal->fireworcksActive = false;

    Show(winBall, false);
    Show(winStars, false);
    Show(bumperButton, true);
    Show(darkBackground, false);
    Show(portrait, false);
    Show(menuButton, false);
    Show(watchVideo, false);
    Show(replayButton, false);
}

void Gameplay::FastReplay() {
    StartRoutine(Reload());
}

void Gameplay::NextLevel(const std::string& nextLevel) {
    StartRoutine(LeaveForNextLevel(nextLevel));
}

void Gameplay::MainMenu() {
    StartRoutine(LeaveForMenu());
}

Routine Gameplay::Reload() {
    if (loadingAnimation) loadingAnimation->SetTrigger("end");
    co_await WaitForSeconds(1.5f);
    World& w = gameObject()->world();
    w.LoadScene(w.activeSceneName());
}

// Takes the text by value because the routine outlives the call to NextLevel; a reference could
// dangle across the wait.
Routine Gameplay::LeaveForNextLevel(std::string nextLevel) {
    if (winStars)
        if (auto* ws = winStars->GetComponent<WinStars>()) ws->UpdateAwsPlayerInfo();
    if (loadingAnimation) loadingAnimation->SetTrigger("end");
    co_await WaitForSeconds(1.5f);
    int n = 0;
    const char* first = nextLevel.data();
    const char* last = first + nextLevel.size();
    auto [end, ec] = std::from_chars(first, last, n);
    World& w = gameObject()->world();
    // Parsing stops at the first character that does not fit a number, so the check on `end`
    // rejects "12a" instead of taking it as 12. "12" loads Level12, "50" still loads, and "51"
    // goes to the menu.
    if (ec != std::errc() || end != last) {
        Log::Print("Next level \"" + nextLevel + "\" is not a level number; going to the menu");
        w.LoadScene(Constants::MAIN_MENU_SCENE);
    } else if (n <= kLastLevel) {
        w.LoadScene("Level" + nextLevel);
    } else {
        w.LoadScene(Constants::MAIN_MENU_SCENE);
    }
}

Routine Gameplay::LeaveForMenu() {
    if (winStars)
        if (auto* ws = winStars->GetComponent<WinStars>()) ws->UpdateAwsPlayerInfo();
    if (loadingAnimation) loadingAnimation->SetTrigger("end");
    co_await WaitForSeconds(1.5f);
    gameObject()->world().LoadScene(Constants::MAIN_MENU_SCENE);
}

}  // namespace zv
