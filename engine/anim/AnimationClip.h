#pragma once
#include <string>
#include <vector>

#include "engine/core/Math.h"

namespace zv {

/// What an animation track writes on its target object.
enum class AnimProperty {
    PositionX,  ///< Transform local position x
    PositionY,  ///< Transform local position y
    ScaleX,     ///< Transform local scale x
    ScaleY,     ///< Transform local scale y
    Angle,      ///< Transform local angle in degrees
    Alpha,      ///< alpha of the Graphic components on the target (or on its whole subtree)
    Active      ///< SetActive(value >= 0.5); always stepped
};

/// How a track moves from one keyframe to the next.
enum class Ease {
    Linear,     ///< straight line between the two values
    EaseInOut,  ///< smoothstep: slow out of a key, fast in the middle, slow into the next
    Step        ///< holds each key's value until the next key
};

struct Keyframe {
    float time = 0;
    float value = 0;
};

/// A keyframe of a two-component property (position, scale).
struct Keyframe2 {
    float time = 0;
    Vec2 value;
};

/// One animated value of one object, found by a slash-separated path from the animator's object
/// ("" is the animator's own object).
struct AnimationTrack {
    std::string path;
    AnimProperty property = AnimProperty::PositionX;
    Ease ease = Ease::Linear;
    /// Alpha only: fade every Graphic in the target's subtree, not just the target's own.
    bool subtree = false;
    std::vector<Keyframe> keys;  ///< sorted by time

    /// The value at `time`: the first key's value before it, the last key's after it.
    float Sample(float time) const;
};

/// A named operation called on the animator's own object when the clip's time passes `time`.
struct AnimationEvent {
    float time = 0;
    std::string operation;
};

/// A clip: tracks and events over a length of time, played once or looped by an Animator.
/// Scenes build them in code:
///
///     AnimationClip pop("Pop", 0.5f);
///     pop.Scale("", {{0, {0, 0}}, {0.3f, {1.2f, 1.2f}}, {0.5f, {1, 1}}}, Ease::EaseInOut)
///        .Alpha("Glow", {{0, 0}, {0.5f, 1}})
///        .Event(0.5f, "StarTwo");
class AnimationClip {
  public:
    /// A clip of `length` seconds; with length 0 the clip lasts until its last key or event.
    explicit AnimationClip(std::string name = "", float length = 0, bool loop = false);

    const std::string& name() const { return name_; }
    /// Seconds: the length given, or else the time of the last key or event.
    float length() const { return length_ > 0 ? length_ : contentEnd_; }
    void SetLength(float seconds) { length_ = seconds > 0 ? seconds : 0; }
    bool loop() const { return loop_; }
    void SetLoop(bool loop) { loop_ = loop; }

    /// Local position x and y of the object at `path` (its z is left alone).
    AnimationClip& Position(const std::string& path, const std::vector<Keyframe2>& keys,
                            Ease ease = Ease::Linear);
    /// Local scale x and y of the object at `path`.
    AnimationClip& Scale(const std::string& path, const std::vector<Keyframe2>& keys,
                         Ease ease = Ease::Linear);
    /// Local angle (degrees) of the object at `path`.
    AnimationClip& Angle(const std::string& path, std::vector<Keyframe> keys,
                         Ease ease = Ease::Linear);
    /// Alpha of the Graphics on the object at `path`, or of all Graphics below it too.
    AnimationClip& Alpha(const std::string& path, std::vector<Keyframe> keys,
                         Ease ease = Ease::Linear, bool subtree = false);
    /// Shows (value 1) or hides (value 0) the object at `path`; keys are held, never blended.
    AnimationClip& Active(const std::string& path, std::vector<Keyframe> keys);
    /// Any single property.
    AnimationClip& Track(const std::string& path, AnimProperty property, std::vector<Keyframe> keys,
                         Ease ease = Ease::Linear, bool subtree = false);
    /// Calls `operation` on the animator's own behaviours when the clip's time reaches `time`.
    AnimationClip& Event(float time, std::string operation);

    const std::vector<AnimationTrack>& tracks() const { return tracks_; }
    /// Sorted by time; events at the same time keep the order they were added in.
    const std::vector<AnimationEvent>& events() const { return events_; }

  private:
    std::string name_;
    float length_ = 0;
    float contentEnd_ = 0;
    bool loop_ = false;
    std::vector<AnimationTrack> tracks_;
    std::vector<AnimationEvent> events_;
};

}  // namespace zv
