/*
 * Plays a recorded attempt back by feeding its actions to the live level in the frames and phases
 * they were recorded in. Awake hooks into the world's phases: input and late hooks apply the
 * actions, and an end-of-frame hook sets the time scale for the coming frame. Update watches for
 * the attempt's end, and Matches and Verdict compare that outcome with the recorded one. Both
 * cursors over the actions only move forward, so the record must be sorted by frame and stay
 * unchanged during playback.
 */
#include "game/level/replay/ReplayPlayer.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/input/PointerEventData.h"
#include "engine/render/Camera.h"
#include "engine/ui/ScrollRect.h"
#include "game/ads/AdManager.h"
#include "game/base/Constants.h"
#include "game/level/boosts/Boost.h"
#include "game/level/boosts/BoostRect.h"
#include "game/level/hints/Level.h"
#include "game/level/play/Bumper.h"
#include "game/level/play/Gameplay.h"
#include "game/level/play/Timer.h"
#include "game/level/play/Win.h"

namespace zv {

namespace {

using Step = ReplayRecord::Step;

template <class T>
T* On(const Ref<GameObject>& obj) {
    return obj ? obj->GetComponent<T>() : nullptr;
}

// Stricter than ==, which takes 0.0 and -0.0 as equal; it also finds a NaN equal to itself when
// the bits agree.
bool SameBits(float a, float b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

std::string Where(Vec2 p) {
    char text[64];
    // Nine significant digits are enough to tell any two different floats apart, so positions that
    // fail SameBits do not print alike.
    std::snprintf(text, sizeof text, "(%.9g, %.9g)", p.x, p.y);
    return text;
}

// Indexed by the numeric value of the step, so the order must follow the Step enum and a new step
// needs its name here.
const char* kStepNames[] = {"place",      "press",     "drag",  "release",   "scroll",
                            "scrollDrag", "scrollEnd", "go",    "retry",     "boost",
                            "drawer",     "hint",      "clock", "timeScale", "inset"};

}  // namespace

// Counts from the frame in which Awake ran, so that frame is 0 however long the world has been
// running.
int ReplayPlayer::frame() const {
    return static_cast<int>(gameObject()->world().frameCount() - loadFrame_);
}

// Needs `camera` and `record` to be set already: the watch is built on the first, and the first
// time scale comes from the second.
void ReplayPlayer::Awake() {
    World& w = gameObject()->world();
    loadFrame_ = w.frameCount();
    watch_.emplace(camera.get());
    // The scene's first frame runs at the speed the record's first frame did, and the game is
    // drawn as it was then: without a banner's inset until the record says otherwise.
    SetScaleFor(1);
    HoldInset(0);
    // After the input router: the replay's presses come where the player's did.
    hooks_.push_back(w.AddHook(Phase::Input, [this] { ApplyUntil(false); }));
    // After the updates, the scroll view's glide and the particles: where an advert's reward
    // arrived.
    hooks_.push_back(w.AddHook(Phase::Late, [this] { ApplyUntil(true); }));
    // The next frame's speed is the one its clock reads at its start.
    hooks_.push_back(w.AddHook(Phase::EndOfFrame, [this] {
        // Once the replay is over the scale is no longer forced, so other code can change it.
        if (!over_) SetScaleFor(frame() + 1);
    }));
}

// Sets the inset on the camera as well as holding it in the advert manager, so the current view
// changes at once.
void ReplayPlayer::HoldInset(float inset) {
    AdManager::HoldTopInset(inset);
    if (Camera* cam = Camera::main()) cam->topInset = inset;
}

void ReplayPlayer::OnDestroy() {
    AdManager::HoldTopInset(std::nullopt);
    World& w = gameObject()->world();
    // The hooks capture `this`, so they must not outlive the player.
    for (int h : hooks_)
        w.RemoveHook(h);
    hooks_.clear();
}

void ReplayPlayer::SetScaleFor(int f) {
    // The speed the record ran at in frame `f`, set whatever else changed it meanwhile.
    for (; scaleNext_ < record.actions.size() && record.actions[scaleNext_].frame <= f;
         ++scaleNext_)
        if (record.actions[scaleNext_].step == Step::TimeScale)
            scale_ = record.actions[scaleNext_].value;
    gameObject()->world().SetTimeScale(scale_);
}

void ReplayPlayer::ApplyUntil(bool late) {
    const int f = frame();
    while (next_ < record.actions.size()) {
        const ReplayRecord::Action& a = record.actions[next_];
        // A late action of the current frame waits for the late call, and holds back those
        // recorded after it, so the order is kept. With a late action in frame 12, the input call
        // of frame 12 stops there and the late call goes on. Actions from earlier frames are
        // applied in either call.
        if (a.frame > f || (a.frame == f && a.late && !late)) break;
        ++next_;
        Apply(a);
    }
}

void ReplayPlayer::Diverged(const ReplayRecord::Action& a, const std::string& why) {
    // Only the first mismatch is kept, since later ones may simply follow from it.
    if (!divergence_.empty()) return;
    divergence_ = std::string("the ") + kStepNames[static_cast<int>(a.step)] + " at frame " +
                  std::to_string(a.frame) + " " + why;
    Log::Print("Replay of level " + std::to_string(record.level) + ": " + divergence_);
}

void ReplayPlayer::Apply(const ReplayRecord::Action& a) {
    World& w = gameObject()->world();
    Gameplay* g = On<Gameplay>(camera);
    if (!g) return;
    PointerEventData e;
    e.position = e.pressPosition = a.point;
    auto bumper = [&]() -> Bumper* {
        int i = 0;
        for (GameObject* b : w.FindGameObjectsWithTag(Constants::BUMPER_TAG)) {
            if (b->destroyed()) continue;
            // The recorded index counts only bumpers that are not destroyed, in the order the
            // world lists them. With the second of three destroyed, index 1 means the third.
            if (i++ == a.bumper) return b->GetComponent<Bumper>();
        }
        Diverged(a, "found no bumper " + std::to_string(a.bumper));
        return nullptr;
    };
    ScrollRect* scroll = On<ScrollRect>(g->scroll);
    Boost* boost = w.FindObjectOfType<Boost>();
    switch (a.step) {
        case Step::Place:
            g->SpawnBumper({a.point.x, a.point.y, 0});
            break;
        case Step::Press:
            if (Bumper* b = bumper()) b->PressAt(a.point);
            break;
        case Step::Drag:
            if (Bumper* b = bumper()) b->DragTo(a.point);
            break;
        case Step::Release:
            if (Bumper* b = bumper()) b->OnPointerUp(e);
            break;
        case Step::ScrollBegin:
            if (scroll) scroll->OnBeginDrag(e);
            break;
        case Step::ScrollDrag:
            if (scroll) scroll->OnDrag(e);
            break;
        case Step::ScrollEnd:
            if (scroll) scroll->OnEndDrag(e);
            break;
        case Step::Go:
            g->CalculateScroll();
            break;
        case Step::Retry:
            g->ReplayLevel();
            break;
        case Step::Boost:
            if (!boost) {
                Diverged(a, "found no boosts");
                break;
            }
            // The player had one, or the boost would not have been used; the count spent here
            // is the scratch layer's, not the player's.
            if (a.which == 0) {
                // Raised to 1 only if the count is lower, so a boost the record used is not
                // refused for want of stock.
                boost->glassCount = std::max(boost->glassCount, 1);
                boost->BigWin();
            } else if (a.which == 1) {
                boost->bowlingBallCount = std::max(boost->bowlingBallCount, 1);
                boost->CalculateBowlingBallPosition();
            } else {
                boost->bombCount = std::max(boost->bombCount, 1);
                boost->SpawnBombs();
            }
            break;
        case Step::Drawer:
            if (!boost) break;
            // Any value but 0 opens the drawer; 0 closes it.
            if (a.which != 0) {
                boost->OpenBoostRect();
            } else if (BoostRect* rect = On<BoostRect>(boost->boostRect)) {
                rect->CloseRect();
            }
            break;
        case Step::Hint:
            if (Level* level = On<Level>(g->level))
                level->Reward();
            else
                Diverged(a, "found no hints");
            break;
        case Step::Clock: {
            Win* win = On<Win>(g->win);
            // The value is an amount to add to the running time, not a time to set.
            if (Timer* timer = win ? On<Timer>(win->timer) : nullptr) timer->time += a.value;
            break;
        }
        case Step::TimeScale:
            break;  // set at the end of the frame before
        case Step::Inset:
            HoldInset(a.value);
            break;
    }
}

void ReplayPlayer::Update() {
    if (!watch_ || over_) return;
    const int f = frame();
    // Step runs every frame, even after the result is in, but only the attempt with the recorded
    // number counts. For a record of attempt 3, the ends of attempts 1 and 2 are passed over and
    // playback goes on.
    if (std::optional<ReplayRecord::Outcome> o = watch_->Step(f);
        o && !result_ && o->attempt == record.outcome.attempt) {
        result_ = o;
        endFrame_ = f;
    }
    // The scene runs on for kTail frames after the end. If the expected end never comes, playback
    // stops once it is more than kGrace frames past the recorded one, so a diverged replay cannot
    // run forever.
    const bool tailDone = result_ && f >= endFrame_ + kTail;
    const bool gaveUp = !result_ && f > record.outcome.frame + kGrace;
    if (tailDone || gaveUp) {
        // Set before the callback, so the verdict is logged and `onOver` called just once.
        over_ = true;
        Log::Print("Replay " + Verdict());
        if (onOver) onOver();
    }
}

// False until the attempt has ended. The attempt number needs no check, as Update accepts no
// other. Positions must agree bit for bit, so the slightest drift in the simulation counts as a
// mismatch.
bool ReplayPlayer::Matches() const {
    if (!result_) return false;
    const ReplayRecord::Outcome& r = record.outcome;
    const ReplayRecord::Outcome& o = *result_;
    return r.won == o.won && r.frame == o.frame && r.time == o.time && r.stars == o.stars &&
           r.by == o.by && SameBits(r.at.x, o.at.x) && SameBits(r.at.y, o.at.y) &&
           r.bodies == o.bodies;
}

std::string ReplayPlayer::Verdict() const {
    const ReplayRecord::Outcome& r = record.outcome;
    std::string line = "level " + std::to_string(record.level) + ": ";
    if (!result_) {
        line += "the record " + ReplayRecord::Describe(r) + "; the replay had not ended by frame " +
                std::to_string(frame());
    } else {
        const ReplayRecord::Outcome& o = *result_;
        // The tests run from coarse to fine and the first difference names the verdict: result,
        // frame, time and stars, then what ended the attempt, then where, then the other bodies.
        // Each later text can thus take the earlier parts as equal.
        if (o.won != r.won || o.frame != r.frame || o.time != r.time || o.stars != r.stars) {
            line += "the record " + ReplayRecord::Describe(r) + ", the replay " +
                    ReplayRecord::Describe(o);
        } else if (o.by != r.by) {
            line += ReplayRecord::Describe(r) + " by the " + r.by + " in the record, by the " +
                    o.by + " in the replay";
        } else if (!SameBits(o.at.x, r.at.x) || !SameBits(o.at.y, r.at.y)) {
            line += ReplayRecord::Describe(r) + ", but the " + r.by + " ended at " + Where(r.at) +
                    " in the record and at " + Where(o.at) + " in the replay";
        } else if (o.bodies != r.bodies) {
            line += ReplayRecord::Describe(r) + " with the " + r.by +
                    " where it was, but the other bodies ended elsewhere";
        } else {
            line += ReplayRecord::Describe(r) + ", as recorded";
        }
    }
    if (!divergence_.empty()) line += "; " + divergence_;
    // A different version or a changed level file is mentioned even when the outcome agrees;
    // neither affects Matches.
    if (record.version != ZORVANE_VERSION)
        line += "; recorded by version " + record.version + ", this is " + ZORVANE_VERSION;
    const std::string digest = ReplayRecord::LevelFileDigest(record.level);
    if (digest != record.levelFile)
        line += "; level " + std::to_string(record.level) + "'s file has changed since";
    return line;
}

}  // namespace zv
