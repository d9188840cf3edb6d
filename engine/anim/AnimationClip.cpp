/*
 * Builds animation clips through chained calls and works out a track's value at a given time.
 * Position, Scale, Angle, Alpha and Active all end in Track, which sorts the keys by time, and
 * Sample's search relies on that order. Track and Event also push contentEnd_ forward, so a clip
 * without a length of its own lasts as long as its content.
 */
#include "engine/anim/AnimationClip.h"

#include <algorithm>

namespace zv {

float AnimationTrack::Sample(float time) const {
    if (keys.empty()) return 0;
    if (time <= keys.front().time) return keys.front().value;
    // Equality counts as past the end, so the search below cannot return end() and *next is valid.
    if (time >= keys.back().time) return keys.back().value;
    // The first key after `time`; the one before it exists because time > keys.front().time.
    auto next = std::upper_bound(keys.begin(), keys.end(), time,
                                 [](float t, const Keyframe& k) { return t < k.time; });
    const Keyframe& a = *(next - 1);
    const Keyframe& b = *next;
    // Active is held even when Track was given another ease, since on and off have no value
    // between them.
    if (ease == Ease::Step || property == AnimProperty::Active) return a.value;
    // a.time <= time < b.time holds here even when keys share a time, so the divisor is above zero
    // and u stays below 1. Keys at 0 and 0.5 sampled at 0.125 give u = 0.25, which EaseInOut turns
    // into 0.0625 * 2.5 = 0.15625.
    float u = (time - a.time) / (b.time - a.time);
    if (ease == Ease::EaseInOut) u = u * u * (3 - 2 * u);
    return Lerp(a.value, b.value, u);
}

AnimationClip::AnimationClip(std::string name, float length, bool loop)
    : name_(std::move(name)), length_(length > 0 ? length : 0), loop_(loop) {}

AnimationClip& AnimationClip::Position(const std::string& path, const std::vector<Keyframe2>& keys,
                                       Ease ease) {
    std::vector<Keyframe> xs, ys;
    for (const Keyframe2& k : keys) {
        xs.push_back({k.time, k.value.x});
        ys.push_back({k.time, k.value.y});
    }
    Track(path, AnimProperty::PositionX, std::move(xs), ease);
    return Track(path, AnimProperty::PositionY, std::move(ys), ease);
}

AnimationClip& AnimationClip::Scale(const std::string& path, const std::vector<Keyframe2>& keys,
                                    Ease ease) {
    std::vector<Keyframe> xs, ys;
    for (const Keyframe2& k : keys) {
        xs.push_back({k.time, k.value.x});
        ys.push_back({k.time, k.value.y});
    }
    Track(path, AnimProperty::ScaleX, std::move(xs), ease);
    return Track(path, AnimProperty::ScaleY, std::move(ys), ease);
}

AnimationClip& AnimationClip::Angle(const std::string& path, std::vector<Keyframe> keys,
                                    Ease ease) {
    return Track(path, AnimProperty::Angle, std::move(keys), ease);
}

AnimationClip& AnimationClip::Alpha(const std::string& path, std::vector<Keyframe> keys, Ease ease,
                                    bool subtree) {
    return Track(path, AnimProperty::Alpha, std::move(keys), ease, subtree);
}

AnimationClip& AnimationClip::Active(const std::string& path, std::vector<Keyframe> keys) {
    return Track(path, AnimProperty::Active, std::move(keys), Ease::Step);
}

AnimationClip& AnimationClip::Track(const std::string& path, AnimProperty property,
                                    std::vector<Keyframe> keys, Ease ease, bool subtree) {
    if (keys.empty()) return *this;
    // Stable, so keys at one time keep the order given: in the middle of a track, the value jumps
    // there to the last of them.
    std::stable_sort(keys.begin(), keys.end(),
                     [](const Keyframe& a, const Keyframe& b) { return a.time < b.time; });
    // Read before the move below empties keys.
    contentEnd_ = std::max(contentEnd_, keys.back().time);
    tracks_.push_back({path, property, ease, subtree, std::move(keys)});
    return *this;
}

AnimationClip& AnimationClip::Event(float time, std::string operation) {
    if (time < 0) time = 0;
    AnimationEvent e{time, std::move(operation)};
    auto pos = std::upper_bound(
        events_.begin(), events_.end(), e,
        [](const AnimationEvent& a, const AnimationEvent& b) { return a.time < b.time; });
    events_.insert(pos, std::move(e));
    contentEnd_ = std::max(contentEnd_, time);
    return *this;
}

}  // namespace zv
