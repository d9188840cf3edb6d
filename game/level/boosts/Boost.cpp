/*
 * Keeps the counts of the three boosts, spends them and carries out their effects. Start loads the
 * counts, and Update redraws the labels and runs the scroll that may come before a bowling ball.
 * The bowling ball and the bombs take over the attempt: they replace the ball in play, mark the
 * game as playing, freeze the bumpers, arm the spikes and remove the start mark. With no ball in
 * play, the bowling ball is only requested through calculatingScrollPosition, and Update spawns it
 * when the board's top is in view.
 */
#include "game/level/boosts/Boost.h"

#include <string>

#include "engine/audio/AudioSource.h"
#include "engine/core/World.h"
#include "engine/physics/CircleCollider2D.h"
#include "engine/physics/EdgeCollider2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"
#include "game/audio/SoundBank.h"
#include "game/base/Constants.h"
#include "game/base/GameEvents.h"
#include "game/base/GamePrefs.h"
#include "game/base/GameSounds.h"
#include "game/level/boosts/Bomb.h"
#include "game/level/boosts/BoostRect.h"
#include "game/level/boosts/BowlingBall.h"
#include "game/level/play/Bumper.h"
#include "game/level/play/Gameplay.h"
#include "game/level/play/Win.h"

namespace zv {

namespace {

// Twenty fuses at once: each voice is kept low so that together they hiss, not roar.
constexpr float kFuseVolume = 0.12f;

// A negative count is shown as 0.
std::string Count(int n) {
    return n > 0 ? std::to_string(n) : "0";
}

void SetLabel(const Ref<Text>& label, int n) {
    if (label) label->text = Count(n);
}

// Null both for an empty reference and for an object without a Gameplay, so callers need a single
// test.
Gameplay* ControllerOf(const Ref<GameObject>& obj) {
    return obj ? obj->GetComponent<Gameplay>() : nullptr;
}

void Show(const Ref<GameObject>& obj, bool on) {
    if (obj) obj->SetActive(on);
}

}  // namespace

void Boost::Start() {
    bombaScale = {0.5f, 0.5f, 0.5f};
    colliderOffsetPosition = {7, -7};
    bombSprite = Sprite::Load(Constants::BOMB_PATH);
    bowlingBallSprte = Sprite::Load(Constants::BOWLING_BALL_PATH);
    glassCount = GamePrefs::GetInt(Constants::GLASS_BOOST_COUNT);
    bowlingBallCount = GamePrefs::GetInt(Constants::BOWLING_BALL_BOOST_COUNT);
    bombCount = GamePrefs::GetInt(Constants::BOMB_BOOST_COUNT);
}

void Boost::Update() {
    // Summed again each frame, so code that spends a boost only has to change its count: 2, 1 and
    // 3 show as 6.
    totalBoost = glassCount + bowlingBallCount + bombCount;
    SetLabel(boostText, totalBoost);
    SetLabel(glassText, glassCount);
    SetLabel(bowlingBallText, bowlingBallCount);
    SetLabel(bombText, bombCount);

    if (!calculatingScrollPosition) return;
    // A replay during the scroll ends the attempt the bowling ball was meant for.
    if (Gameplay* g = ControllerOf(gameplay); g && !g->playing) {
        calculatingScrollPosition = false;
        return;
    }
    // The board moves down until the marker is no longer above kTopInView. With no marker there is
    // nothing to wait for, and the ball is dropped at the origin at once.
    if (top && top->transform().position().y > Gameplay::kTopInView) {
        // Steps from the position saved at the press rather than the board's present one, so any
        // other movement of the board during the scroll is overwritten.
        scrollPosition.y -= Gameplay::kScrollSpeed * gameObject()->world().deltaTime();
        if (scrollContainer) scrollContainer->transform().SetPosition(scrollPosition);
    } else {
        SpawnBowlingBall(top ? top->transform().position() : Vec3{});
        calculatingScrollPosition = false;
    }
}

void Boost::OpenBoostRect() {
    // The last value is 1 for opening; BoostRect::CloseRect announces the same kind with 0.
    AnnouncePlay({events::PlayAction::Kind::Drawer, {}, nullptr, 1});
    Show(openButton, false);
    Show(goButton, false);
    Show(halfLeft, true);
    // Activating the drawer runs BoostRect::OnEnable, which starts the slide from its narrow
    // width.
    Show(boostRect, true);
}

void Boost::BigWin() {
    if (glassCount <= 0) return;
    // The last value tells the boosts apart: 0 here, 1 for the bowling ball, 2 for the bombs.
    AnnouncePlay({events::PlayAction::Kind::Boost, {}, nullptr, 0});
    if (win)
        if (auto* goal = win->GetComponent<Win>()) goal->BigBoost();
    --glassCount;
    GamePrefs::SetInt(Constants::GLASS_BOOST_COUNT, glassCount);
    if (bigWinButton) bigWinButton->SetInteractable(false);
    CloseDrawer();
}

void Boost::CloseDrawer() {
    // Out of the way of what the boost does: a dimmed board hides the flight.
    if (boostRect && boostRect->activeSelf())
        if (auto* rect = boostRect->GetComponent<BoostRect>()) rect->CloseRect();
}

void Boost::CalculateBowlingBallPosition() {
    if (bowlingBallCount <= 0) return;
    AnnouncePlay({events::PlayAction::Kind::Boost, {}, nullptr, 1});
    Gameplay* g = ControllerOf(gameplay);
    // Must be set before CloseDrawer: CloseRect shows the go button again unless the game is
    // playing. It also keeps Update from dropping the scroll as belonging to an ended attempt.
    if (g) g->playing = true;
    Show(bumperButton, false);
    Show(goButton, false);
    if (bowlingBallButton) bowlingBallButton->SetInteractable(false);
    // A Go scroll under way is abandoned: no ball will be dropped by it.
    if (g) g->go = false;
    // Spent at the press, like the other boosts, even if the attempt ends before the board has
    // reached its top.
    --bowlingBallCount;
    GamePrefs::SetInt(Constants::BOWLING_BALL_BOOST_COUNT, bowlingBallCount);
    CloseDrawer();

    World& w = gameObject()->world();
    if (GameObject* ball = w.FindWithTag(Constants::BALL_TAG)) {
        // Spawned before the old ball is destroyed, while its position can still be read.
        SpawnBowlingBall(ball->transform().position());
        w.Destroy(ball);
        // The fire rode on the ball and goes with it; so does its crackle.
        GameSounds::Stop("fire");
    } else {
        // The scroll starts from wherever the board stands now; Update lowers this copy and
        // applies it frame by frame.
        if (scrollContainer) scrollPosition = scrollContainer->transform().position();
        calculatingScrollPosition = true;
    }
}

// Null without a scroll container; the new objects are then created with no parent.
Transform* Boost::Board() const {
    return scrollContainer ? &scrollContainer->transform() : nullptr;
}

void Boost::SpawnBowlingBall(Vec3 position) {
    World& w = gameObject()->world();
    Gameplay* g = ControllerOf(gameplay);
    // From here on the player can't drag the board up or down.
    if (g && g->scroll)
        if (auto* sr = g->scroll->GetComponent<ScrollRect>()) sr->vertical = false;

    GameObject* ball = w.CreateObject("Bowling Ball", Board());
    // Set as a world position after parenting, so the board's own scroll and scale don't shift the
    // ball.
    ball->transform().SetPosition(position);
    ball->AddComponent<CircleCollider2D>()->SetRadius(kBowlingBallRadius);
    auto* rb = ball->AddComponent<Rigidbody2D>();
    rb->SetMass(kBowlingBallMass);
    // Continuous detection keeps a fast ball from passing through thin colliders between two
    // physics steps.
    rb->SetCollisionDetectionMode(CollisionDetectionMode2D::Continuous);
    ball->SetTag(Constants::BOWLING_BALL_TAG);
    ball->transform().SetSiblingIndex(kBowlingBallDrawIndex);
    ball->AddComponent<Image>()->sprite = bowlingBallSprte;
    ball->AddComponent<BowlingBall>();

    FreezeBumpers();
    ArmSpikes();
    RemoveStartMark();
}

void Boost::SpawnBombs() {
    if (bombCount <= 0) return;
    AnnouncePlay({events::PlayAction::Kind::Boost, {}, nullptr, 2});
    World& w = gameObject()->world();
    // Used only if neither ball is found; without a top marker either, the bombs start at the
    // origin.
    Vec3 from = top ? top->transform().position() : Vec3{};
    if (GameObject* ball = w.FindWithTag(Constants::BALL_TAG)) {
        // Read before the ball is destroyed; every bomb starts from this one point.
        from = ball->transform().position();
        w.Destroy(ball);
        GameSounds::Stop("fire");
    } else if (GameObject* bowling = w.FindWithTag(Constants::BOWLING_BALL_TAG)) {
        from = bowling->transform().position();
        w.Destroy(bowling);
    }

    // The bombs begin stacked on the same spot and are spread by the random impulse in
    // Bomb::Start.
    for (int i = 0; i < kBombCount; ++i) {
        GameObject* bomb = w.CreateObject("Bomb", Board());
        bomb->transform().SetLocalScale(bombaScale);
        bomb->transform().SetPosition(from);
        bomb->AddComponent<Image>()->sprite = bombSprite;
        auto* circle = bomb->AddComponent<CircleCollider2D>();
        circle->SetRadius(kBombRadius);
        circle->SetOffset(colliderOffsetPosition);
        bomb->AddComponent<Rigidbody2D>()->SetCollisionDetectionMode(
            CollisionDetectionMode2D::Continuous);
        // Added after the Rigidbody2D, which Bomb::Start looks up in order to throw the bomb.
        bomb->AddComponent<Bomb>();
        bomb->SetTag(Constants::BOMB_TAG);
        bomb->transform().SetSiblingIndex(kBombDrawIndex);

        // The looping hiss sits on a child object, so it moves along with its bomb.
        GameObject* fuse = w.CreateObject("Fuse", &bomb->transform());
        auto* voice = fuse->AddComponent<AudioSource>();
        voice->SetClip(SoundBank::Get(Constants::BOMB_FUSE_PATH));
        voice->SetLoop(true);
        voice->SetVolume(kFuseVolume);
        voice->Play();
    }

    FreezeBumpers();
    ArmSpikes();
    Gameplay* g = ControllerOf(gameplay);
    // Set before CloseDrawer below, or closing the drawer would show the go button again.
    if (g) g->playing = true;
    RemoveStartMark();
    if (GameObject* fire = w.FindWithTag(Constants::FIRE_TAG)) w.Destroy(fire);
    Show(bumperButton, false);
    Show(goButton, false);
    --bombCount;
    GamePrefs::SetInt(Constants::BOMB_BOOST_COUNT, bombCount);
    if (bombButton) bombButton->SetInteractable(false);
    CloseDrawer();
}

void Boost::FreezeBumpers() {
    Gameplay* g = ControllerOf(gameplay);
    if (!g) return;
    // Rebuilt from the tagged objects each time, so a second boost in the attempt doesn't list a
    // bumper twice.
    g->bumpers.clear();
    for (GameObject* b : gameObject()->world().FindGameObjectsWithTag(Constants::BUMPER_TAG)) {
        g->bumpers.emplace_back(b);
        if (auto* bumper = b->GetComponent<Bumper>()) bumper->moving = false;
        // A kinematic body isn't pushed by what hits it, so bumpers hold their place under the
        // heavy ball or the bombs.
        if (auto* rb = b->GetComponent<Rigidbody2D>()) rb->SetKinematic(true);
    }
}

void Boost::ArmSpikes() {
    Gameplay* g = ControllerOf(gameplay);
    if (!g) return;
    // Only spikes that are active now get their edge collider switched on; empty entries and
    // hidden spikes are passed over.
    for (auto& s : g->spykes)
        if (s && s->activeSelf())
            if (auto* edge = s->GetComponent<EdgeCollider2D>()) edge->SetEnabled(true);
}

void Boost::RemoveStartMark() {
    World& w = gameObject()->world();
    GameObject* mark = w.FindWithTag(Constants::BALL_START_POS_TAG);
    // A second boost in the same attempt finds no mark and leaves startBallCount as it is, so one
    // mark isn't counted off twice.
    if (!mark) return;
    w.Destroy(mark);
    if (Gameplay* g = ControllerOf(gameplay)) --g->startBallCount;
}

}  // namespace zv
