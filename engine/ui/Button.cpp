/*
 * Holds a button's interactable and pressed flags and shows them as a tint and scale on its target
 * image. SetInteractable, SetPressed and OnEnable end in ApplyLook, where disabled comes before
 * pressed. OnDisable restores the plain look itself, since ApplyLook would dim a button that is
 * not interactable.
 */
#include "engine/ui/Button.h"

#include "engine/core/GameObject.h"
#include "engine/ui/Image.h"

namespace zv {

void Button::SetInteractable(bool on) {
    interactable_ = on;
    if (!on) pressed_ = false;
    ApplyLook();
}

void Button::BindKey(Key key, unsigned mods) {
    KeyChord chord{key, mods};
    if (!BoundTo(chord)) keys_.push_back(chord);
}

bool Button::BoundTo(KeyChord chord) const {
    for (const KeyChord& k : keys_)
        if (k == chord) return true;
    return false;
}

void Button::AddListener(std::function<void()> listener) {
    if (listener) listeners_.push_back(std::move(listener));
}

void Button::RemoveAllListeners() {
    listeners_.clear();
}

void Button::Click() {
    // A listener may add or remove listeners, or destroy this button's object.
    auto listeners = listeners_;
    for (auto& l : listeners)
        l();
}

Image* Button::targetGraphic() const {
    // Once a target has been set, even to null, the Image on this object is no longer used as a
    // fallback.
    if (targetSet_) return target_.get();
    return gameObject()->GetComponent<Image>();
}

void Button::SetTargetGraphic(Image* image) {
    // Runs before target_ changes, while targetGraphic() still gives the old image; otherwise that
    // image would keep its pressed or disabled tint.
    if (Image* old = targetGraphic(); old && old != image) old->SetStateLook(Color::White(), 1);
    target_ = image;
    targetSet_ = true;
    if (image) image->raycastTarget = true;
    ApplyLook();
}

void Button::SetPressed(bool on) {
    // A press on a disabled button counts as a release, so pressed_ is not set while interactable_
    // is false.
    if (on && !interactable_) on = false;
    if (on == pressed_) return;
    pressed_ = on;
    ApplyLook();
}

void Button::Awake() {
    if (Image* img = targetGraphic()) img->raycastTarget = true;
}

void Button::OnEnable() {
    pressed_ = false;
    ApplyLook();
}

void Button::OnDisable() {
    pressed_ = false;
    if (Image* img = targetGraphic()) img->SetStateLook(Color::White(), 1);
}

void Button::ApplyLook() {
    Image* img = targetGraphic();
    if (!img) return;
    if (!interactable_)
        img->SetStateLook(disabledTint, 1);
    else if (pressed_)
        img->SetStateLook(pressedTint, pressedScale);
    else
        img->SetStateLook(Color::White(), 1);
}

}  // namespace zv
