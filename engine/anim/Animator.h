#pragma once
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/anim/AnimationClip.h"
#include "engine/core/Component.h"

namespace zv {

class Animators;

/// Which clock drives an animator.
enum class AnimatorUpdateMode {
    Normal,       ///< game time: frozen while the time scale is 0
    UnscaledTime  ///< real time: menus that animate while the game is paused
};

/// Plays clips on its object and the objects below it through a small state machine: named
/// states that each play a clip, a state to go to when a clip ends, and transitions fired by
/// named triggers. Advanced once per frame in the animation phase (after the routines), by the
/// world's Animators system, which the first animator installs.
///
/// Each step, in order: the events at time 0 of a newly entered state fire; the first
/// transition whose trigger is set (and whose source is the current state or any state) is
/// taken, consuming its trigger, and the new state is entered; time advances by the frame's
/// delta x speed, firing every event passed on the way (once per loop for a looping clip, and
/// through any states a long step crosses); then the current clip's tracks are written to
/// their targets. A property with a track in the current clip is therefore set by the animation
/// every frame, whatever code wrote to it.
///
/// When the animator's object is hidden (or the animator disabled) it does not advance, its
/// triggers are dropped, and when it is shown again it starts over in its entry state.
class Animator : public Component {
  public:
    /// Use as the source of a transition that may be taken from every state.
    static constexpr const char* kAnyState = "*";

    /// Multiplies the clock; negative values count as 0.
    float speed = 1;
    AnimatorUpdateMode updateMode = AnimatorUpdateMode::Normal;

    /// Adds a state playing `clip` (none: an empty clip of length 0). When a clip that does
    /// not loop ends, the animator goes to `next`, or holds the clip's last frame when `next`
    /// is empty. The first state added is the entry state.
    Animator& AddState(const std::string& name, std::shared_ptr<const AnimationClip> clip,
                       const std::string& next = "");
    Animator& AddState(const std::string& name, AnimationClip clip, const std::string& next = "");
    /// Goes from `from` (or from any state, with kAnyState) to `to` when `trigger` is set.
    /// Transitions are tried in the order they were added.
    Animator& AddTransition(const std::string& from, const std::string& trigger,
                            const std::string& to);
    /// The state entered when the animator starts and each time it is shown again.
    void SetEntryState(const std::string& name);

    /// Sets a trigger; the next step's first transition that uses it consumes it. A trigger
    /// that no transition names is dropped at that step. A trigger waits while no transition
    /// from the current state uses it.
    void SetTrigger(const std::string& name);
    void ResetTrigger(const std::string& name);
    bool IsTriggerSet(const std::string& name) const { return triggers_.count(name) > 0; }

    /// Enters `state` at time 0 now; its time-0 events fire at the next step. An unknown name
    /// logs a line and changes nothing.
    void Play(const std::string& state);
    bool HasState(const std::string& name) const { return FindState(name) >= 0; }

    /// The current state's name (the entry state until the first step; "" with no states).
    const std::string& currentState() const;
    /// Seconds since the current state was entered, within the current loop.
    float stateTime() const { return static_cast<float>(time_); }
    /// Progress through the current clip: from 0 to 1 for a clip played once (1 while it holds
    /// its last frame); for a looping clip, loops completed plus the fraction of this one.
    float normalizedTime() const;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

  private:
    friend class Animators;
    struct State {
        std::string name;
        std::shared_ptr<const AnimationClip> clip;
        std::string next;
    };
    struct Transition {
        std::string from, trigger, to;
    };

    /// Advances by `dt` seconds of this animator's clock (before speed).
    void Step(float dt);
    int FindState(const std::string& name) const;
    int ResolveState(const std::string& name);  // logs an unknown name once
    void Enter(int state);
    bool TakeTransition();
    /// Fires the events in (from, to] of the current clip, or those at time 0 when `atStart`.
    /// False when an operation changed the state, or hid or disabled this animator.
    bool FireEvents(double from, double to, bool atStart);
    void CallEvent(const std::string& operation);
    void Apply();
    void WarnOnce(const std::string& key, const std::string& line);
    float ClipLength() const;

    std::vector<State> states_;
    std::vector<Transition> transitions_;
    std::set<std::string> triggers_;
    std::set<std::string> warned_;
    int entry_ = -1;
    int current_ = -1;  // -1: the entry state is entered at the next step
    bool enterPending_ = false;
    double time_ = 0;
    long loops_ = 0;
    unsigned generation_ = 0;  // grows with every entry into a state
};

}  // namespace zv
