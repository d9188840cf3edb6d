#include "game/level/replay/ReplayRecorder.h"

#include <algorithm>

#include "engine/core/World.h"
#include "engine/input/PointerEventData.h"
#include "engine/render/Camera.h"
#include "engine/ui/ScrollRect.h"
#include "game/base/Constants.h"
#include "game/base/GameEvents.h"
#include "game/level/play/Gameplay.h"

namespace zv {

namespace {

using Step = ReplayRecord::Step;

/// `bumper`'s place among the bumpers on the board, in the order they were put there; -1 when
/// it is not one of them.
int BumperIndex(World& w, const GameObject* bumper) {
    int i = 0;
    for (GameObject* b : w.FindGameObjectsWithTag(Constants::BUMPER_TAG)) {
        if (b->destroyed()) continue;
        if (b == bumper) return i;
        ++i;
    }
    return -1;
}

}  // namespace

int ReplayRecorder::frame() const {
    const long now = gameObject()->world().frameCount();
    return static_cast<int>((now == lastEnded_ ? now + 1 : now) - loadFrame_);
}

void ReplayRecorder::Awake() {
    World& w = gameObject()->world();
    loadFrame_ = lastEnded_ = w.frameCount();
    watch_.emplace(camera.get());
    hooks_.push_back(w.AddHook(Phase::Network, [this] {
        // The game's speed for this frame (the clock scaled it at the frame's start).
        const float s = gameObject()->world().timeScale();
        if (s != scale_) {
            scale_ = s;
            ReplayRecord::Action a;
            a.step = Step::TimeScale;
            a.value = s;
            Add(a);
        }
    }));
    // Registered after the physics world's own hook, so this runs once the step is over.
    hooks_.push_back(
        w.AddHook(Phase::Physics, [this] { physicsDone_ = gameObject()->world().frameCount(); }));
    hooks_.push_back(w.AddHook(Phase::EndOfFrame, [this] {
        // A banner shown or hidden this frame moved the game below it: where the next touches
        // land and the controls stand. Played back from the same frame's input on.
        Camera* cam = Camera::main();
        const float inset = cam ? cam->topInset : 0;
        if (inset != inset_) {
            inset_ = inset;
            ReplayRecord::Action a;
            a.step = Step::Inset;
            a.value = inset;
            Add(a);
        }
        lastEnded_ = gameObject()->world().frameCount();
    }));

    GameEvent<events::PlayAction>::Listen(this, [this](const events::PlayAction& a) { Heard(a); });

    Gameplay* g = camera ? camera->GetComponent<Gameplay>() : nullptr;
    if (g && g->scroll) scroll_ = g->scroll->GetComponent<ScrollRect>();
    if (ScrollRect* sr = scroll_.get()) {
        sr->onDragStep = [self = Ref<ReplayRecorder>(this)](ScrollRect::DragStep step,
                                                            const PointerEventData& e) {
            if (!self) return;
            ReplayRecord::Action a;
            a.step = step == ScrollRect::DragStep::Begin  ? Step::ScrollBegin
                     : step == ScrollRect::DragStep::Move ? Step::ScrollDrag
                                                          : Step::ScrollEnd;
            if (a.step != Step::ScrollEnd) a.point = e.position;
            self->Add(a);
        };
    }
}

void ReplayRecorder::OnDestroy() {
    World& w = gameObject()->world();
    for (int h : hooks_)
        w.RemoveHook(h);
    hooks_.clear();
    if (ScrollRect* sr = scroll_.get()) sr->onDragStep = nullptr;
}

void ReplayRecorder::Heard(const events::PlayAction& e) {
    if (e.scripted) return;
    using Kind = events::PlayAction::Kind;
    ReplayRecord::Action a;
    switch (e.kind) {
        case Kind::Place:
            a.step = Step::Place;
            a.point = e.point;
            break;
        case Kind::Press:
        case Kind::Drag:
        case Kind::Release:
            a.step = e.kind == Kind::Press  ? Step::Press
                     : e.kind == Kind::Drag ? Step::Drag
                                            : Step::Release;
            a.bumper = BumperIndex(gameObject()->world(), e.bumper);
            if (a.bumper < 0) return;
            if (e.kind != Kind::Release) a.point = e.point;
            break;
        case Kind::Go:
            a.step = Step::Go;
            break;
        case Kind::Retry:
            a.step = Step::Retry;
            break;
        case Kind::Boost:
            a.step = Step::Boost;
            a.which = e.which;
            break;
        case Kind::Drawer:
            a.step = Step::Drawer;
            a.which = e.which;
            break;
        case Kind::Hint:
            a.step = Step::Hint;
            break;
        case Kind::ClockPenalty:
            a.step = Step::Clock;
            a.value = e.seconds;
            break;
    }
    Add(a);
}

void ReplayRecorder::Add(ReplayRecord::Action a) {
    if (full_) return;
    World& w = gameObject()->world();
    const long now = w.frameCount();
    a.frame = frame();
    // An inset is taken up from its frame's input on, whenever in the frame it changed.
    a.late = a.step != Step::Inset && now != lastEnded_ && physicsDone_ == now;
    if (a.frame > ReplayRecord::kMaxFrames) {
        full_ = true;
        return;
    }
    // Of a bumper's moves within one frame only the last counts: the body takes the bumper's
    // pose once, at the step.
    if (a.step == Step::Drag && !record.actions.empty()) {
        ReplayRecord::Action& before = record.actions.back();
        if (before.step == Step::Drag && before.bumper == a.bumper && before.frame == a.frame &&
            before.late == a.late) {
            before.point = a.point;
            return;
        }
    }
    record.actions.push_back(a);
}

void ReplayRecorder::Update() {
    if (!watch_) return;
    const int f = frame();
    std::optional<ReplayRecord::Outcome> o = watch_->Step(f);
    if (!o || full_) return;
    ReplayRecord done = record;
    done.outcome = *o;
    last_ = done;
    if (onRecord) onRecord(done);
}

}  // namespace zv
