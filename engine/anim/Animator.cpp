/*
 * Runs a state machine of clips on one object and writes their values into it and the objects
 * below it. Step enters the entry state if none is current, fires the events at time zero, takes
 * at most one triggered transition, advances time_ through loops and next states, and lets Apply
 * write the pose. An event's operation can change the state or hide or destroy the object midway,
 * so FireEvents then returns false and Step stops advancing.
 */
#include "engine/anim/Animator.h"

#include <algorithm>
#include <cmath>

#include "engine/anim/Animators.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/render/Drawable.h"

namespace zv {

namespace {

// Frame times are float sixtieths, so a clip's time lands a hair before or after a key; events
// and clip ends within this much of the clock count as reached.
constexpr double kEps = 1e-5;
// A chain of empty states that lead to each other must not hang the frame.
constexpr int kMaxHops = 16;
// Loops that one Step plays with their events before fmod folds the remaining time. With a 0.01 s
// loop and a 60 s step, 1000 loops run and the other 50 s shrink to less than one loop, without
// events or a count in loops_.
constexpr long kMaxWraps = 1000;

void SetAlpha(GameObject* obj, float alpha, bool subtree) {
    for (Graphic* g : obj->GetComponents<Graphic>())
        if (g->alpha() != alpha) g->SetAlpha(alpha);
    if (subtree)
        for (Transform* child : obj->transform().children())
            SetAlpha(child->gameObject(), alpha, true);
}

}  // namespace

// ---------------------------------------------------------------- set-up

Animator& Animator::AddState(const std::string& name, std::shared_ptr<const AnimationClip> clip,
                             const std::string& next) {
    // Adding a name again replaces its clip and next in place, so the indexes in current_ and
    // entry_ stay right and a state being played keeps its time_.
    int i = FindState(name);
    if (i >= 0) {
        states_[i].clip = std::move(clip);
        states_[i].next = next;
        return *this;
    }
    states_.push_back({name, std::move(clip), next});
    if (entry_ < 0) entry_ = 0;
    return *this;
}

Animator& Animator::AddState(const std::string& name, AnimationClip clip, const std::string& next) {
    return AddState(name, std::make_shared<const AnimationClip>(std::move(clip)), next);
}

Animator& Animator::AddTransition(const std::string& from, const std::string& trigger,
                                  const std::string& to) {
    // The state names are looked up only when the transition is tried, so its states may be added
    // later.
    transitions_.push_back({from, trigger, to});
    return *this;
}

void Animator::SetEntryState(const std::string& name) {
    int i = ResolveState(name);
    if (i >= 0) entry_ = i;
}

int Animator::FindState(const std::string& name) const {
    for (size_t i = 0; i < states_.size(); ++i)
        if (states_[i].name == name) return static_cast<int>(i);
    return -1;
}

int Animator::ResolveState(const std::string& name) {
    int i = FindState(name);
    if (i < 0)
        WarnOnce("state:" + name, "Animator on \"" + (gameObject() ? gameObject()->name() : "") +
                                      "\" has no state \"" + name + "\"");
    return i;
}

void Animator::WarnOnce(const std::string& key, const std::string& line) {
    // A missing path is met again at every Apply, so the key lets its line through just once.
    if (warned_.insert(key).second) Log::Print(line);
}

// ---------------------------------------------------------------- control

void Animator::SetTrigger(const std::string& name) {
    triggers_.insert(name);
}

void Animator::ResetTrigger(const std::string& name) {
    triggers_.erase(name);
}

void Animator::Play(const std::string& state) {
    int i = ResolveState(state);
    if (i >= 0) Enter(i);
}

const std::string& Animator::currentState() const {
    static const std::string kNone;
    int i = current_ >= 0 ? current_ : entry_;
    return i >= 0 ? states_[i].name : kNone;
}

float Animator::ClipLength() const {
    if (current_ < 0 || !states_[current_].clip) return 0;
    return states_[current_].clip->length();
}

float Animator::normalizedTime() const {
    if (current_ < 0) return 0;
    float len = ClipLength();
    if (len <= 0) return 1;  // an empty state is over as soon as it is entered
    const AnimationClip& clip = *states_[current_].clip;
    double t = time_ / len;
    // Whole passes are counted in: 0.25 s into the third pass of a 0.5 s clip gives 2 + 0.5 = 2.5.
    if (clip.loop()) return static_cast<float>(loops_ + t);
    return static_cast<float>(std::clamp(t, 0.0, 1.0));
}

// ---------------------------------------------------------------- lifecycle

void Animator::Awake() {
    Animators::Of(gameObject()->world()).Add(this);
}

void Animator::OnEnable() {
    // Makes the next Step start from the entry state, even if Play chose another before this. The
    // new generation_ tells a FireEvents still running that the animator was turned off and on
    // under it.
    current_ = -1;
    enterPending_ = false;
    time_ = 0;
    loops_ = 0;
    ++generation_;
}

void Animator::OnDisable() {
    triggers_.clear();
}

// ---------------------------------------------------------------- stepping

void Animator::Enter(int state) {
    current_ = state;
    time_ = 0;
    loops_ = 0;
    // The events at time zero wait for Step, so Play never calls an operation from inside its
    // caller.
    enterPending_ = true;
    ++generation_;
}

bool Animator::TakeTransition() {
    if (triggers_.empty()) return false;
    for (auto it = triggers_.begin(); it != triggers_.end();) {
        // A trigger that no transition names is dropped, while one that only fits another state
        // stays set for later.
        bool named = std::any_of(transitions_.begin(), transitions_.end(),
                                 [&](const Transition& t) { return t.trigger == *it; });
        it = named ? std::next(it) : triggers_.erase(it);
    }
    const std::string& here = states_[current_].name;
    // The first match in the order added wins, so a kAnyState transition added early goes before a
    // more specific one.
    for (const Transition& t : transitions_) {
        if (!triggers_.count(t.trigger)) continue;
        if (t.from != kAnyState && t.from != here) continue;
        int to = ResolveState(t.to);
        if (to < 0) continue;
        triggers_.erase(t.trigger);
        Enter(to);
        return true;
    }
    return false;
}

bool Animator::FireEvents(double from, double to, bool atStart) {
    // Held here: an operation may replace this state's clip.
    std::shared_ptr<const AnimationClip> clip = states_[current_].clip;
    if (!clip) return true;
    unsigned generation = generation_;
    const std::vector<AnimationEvent>& events = clip->events();
    for (const AnimationEvent& e : events) {
        // Both borders are shifted by kEps, so an event between two steps fires once. For an event
        // at 0.3 and a step ending at 0.299995, 0.3 <= 0.300005 holds, and the next step, which
        // needs 0.3 > 0.300005, passes it over. Events within kEps of zero belong to the atStart
        // call.
        bool due = atStart ? e.time <= kEps : e.time > from + kEps && e.time <= to + kEps;
        if (!due) continue;
        CallEvent(e.operation);
        // generation_ also catches the same state being entered again, which comparing current_
        // would miss.
        if (generation_ != generation || !isActiveAndEnabled() || gameObject()->destroyed())
            return false;
    }
    return true;
}

void Animator::CallEvent(const std::string& operation) {
    for (Behaviour* b : gameObject()->GetComponents<Behaviour>())
        if (b->CallOperation(operation)) return;
    WarnOnce("op:" + operation, "Animator on \"" + gameObject()->name() +
                                    "\": no behaviour has the operation \"" + operation + "\"");
}

void Animator::Step(float dt) {
    if (states_.empty()) return;
    if (current_ < 0) Enter(entry_);
    // Stops the pass when an event changed the state or hid this animator; the pose of
    // whatever state it is in now is still written while it is shown.
    auto stop = [this] {
        if (isActiveAndEnabled() && !gameObject()->destroyed()) Apply();
    };
    auto startEvents = [this] {
        if (!enterPending_) return true;
        enterPending_ = false;
        return FireEvents(0, 0, true);
    };

    if (!startEvents()) return stop();
    if (TakeTransition() && !startEvents()) return stop();

    double left = dt * static_cast<double>(std::max(speed, 0.f));
    for (int hops = 0;;) {
        const State& state = states_[current_];
        double len = ClipLength();
        double to = time_ + left;
        // A loop no longer than kEps must not come in here: to + kEps >= len would hold even at to
        // = 0, and the wrapping would never end.
        if (state.clip && state.clip->loop() && len > kEps) {
            long wraps = 0;
            // With len 0.5, time_ 0.45 and left 0.1, to is 0.55: events up to 0.5 fire, to drops
            // to 0.05, the events at zero fire, and the call after the loop covers the last 0.05.
            while (to + kEps >= len) {
                if (!FireEvents(time_, len, false)) return stop();
                to -= len;
                time_ = 0;
                ++loops_;
                if (!FireEvents(0, 0, true)) return stop();
                if (++wraps >= kMaxWraps) to = std::fmod(std::max(to, 0.0), len);
            }
            if (!FireEvents(time_, to, false)) return stop();
            time_ = std::max(to, 0.0);
            break;
        }
        if (to + kEps < len) {
            if (!FireEvents(time_, to, false)) return stop();
            time_ = to;
            break;
        }
        // The clip ends within this step.
        if (!FireEvents(time_, len, false)) return stop();
        time_ = len;
        // Unused time carries over: a 0.5 s clip at 0.45 with left 0.1 hands 0.05 s to the next
        // state.
        left = std::max(to - len, 0.0);
        const std::string next = states_[current_].next;
        // Without a next state time_ rests at len, where later Steps find no further events. At
        // the hop limit the chain goes on in the next Step.
        if (next.empty() || hops++ >= kMaxHops) break;
        int n = ResolveState(next);
        if (n < 0) break;
        // The ended clip's last pose stays on what the next clip does not animate.
        Apply();
        Enter(n);
        if (!startEvents()) return stop();
    }
    Apply();
}

void Animator::Apply() {
    if (current_ < 0) return;
    std::shared_ptr<const AnimationClip> clip = states_[current_].clip;
    if (!clip) return;
    float t = static_cast<float>(time_);
    for (const AnimationTrack& track : clip->tracks()) {
        Transform* target = transform().Find(track.path);
        if (!target) {
            WarnOnce("path:" + clip->name() + ":" + track.path,
                     "Animator on \"" + gameObject()->name() + "\": clip \"" + clip->name() +
                         "\" has no object at \"" + track.path + "\"");
            continue;
        }
        float v = track.Sample(t);
        // Read anew for each track, because the one before may have written another axis, and an
        // older copy would undo it.
        Vec3 p = target->localPosition();
        Vec3 s = target->localScale();
        switch (track.property) {
            case AnimProperty::PositionX:
                if (p.x != v) target->SetLocalPosition({v, p.y, p.z});
                break;
            case AnimProperty::PositionY:
                if (p.y != v) target->SetLocalPosition({p.x, v, p.z});
                break;
            case AnimProperty::ScaleX:
                if (s.x != v) target->SetLocalScale({v, s.y, s.z});
                break;
            case AnimProperty::ScaleY:
                if (s.y != v) target->SetLocalScale({s.x, v, s.z});
                break;
            case AnimProperty::Angle:
                if (target->localAngle() != v) target->SetLocalAngle(v);
                break;
            case AnimProperty::Alpha:
                SetAlpha(target->gameObject(), v, track.subtree);
                break;
            case AnimProperty::Active:
                target->gameObject()->SetActive(v >= 0.5f);
                break;
        }
    }
}

}  // namespace zv
