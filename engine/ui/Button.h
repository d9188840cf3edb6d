#pragma once
#include <functional>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/ui/Key.h"

namespace zv {

class Image;

/// A pressable control. The input router gives it the gestures that start on it: while the
/// pointer is held inside, its target image shows the pressed look (darker and slightly
/// smaller); releasing inside clicks it, which calls the listeners in the order they were
/// added. A button that is not interactable still stops the pointer but never clicks, and its
/// image is drawn dimmed.
///
/// Keys bound to a button press it as a tap at its centre would: the input router taps the
/// button when its key comes, provided the button is shown and interactable and a tap at its
/// centre would reach it (nothing drawn over it there, such as a panel's dark backdrop, and not
/// scrolled out of its view). Of several buttons bound to the same key that pass, the one drawn
/// last takes it.
class Button : public Component {
  public:
    bool interactable() const { return interactable_; }
    /// Makes the button pressable or not (a press under way is cancelled by the latter).
    void SetInteractable(bool on);

    /// Binds a key, with the modifiers that must be held with it (none by default).
    void BindKey(Key key, unsigned mods = KeyMod::None);
    /// Whether the chord is one of the keys bound to this button.
    bool BoundTo(KeyChord chord) const;
    const std::vector<KeyChord>& keys() const { return keys_; }

    void AddListener(std::function<void()> listener);
    void RemoveAllListeners();
    /// Calls the listeners now, whether or not the button is interactable: for code that
    /// presses a button itself, and for tests.
    void Click();

    /// The image that shows the button's state: the one set, else the Image on this object.
    Image* targetGraphic() const;
    void SetTargetGraphic(Image* image);

    /// Held down with the pointer inside (the input router sets this).
    bool pressed() const { return pressed_; }
    void SetPressed(bool on);

    Color pressedTint = {0.78f, 0.78f, 0.78f, 1.f};
    float pressedScale = 0.95f;
    Color disabledTint = {0.78f, 0.78f, 0.78f, 0.5f};

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

  private:
    void ApplyLook();

    bool interactable_ = true;
    bool pressed_ = false;
    std::vector<std::function<void()>> listeners_;
    std::vector<KeyChord> keys_;
    Ref<Image> target_;
    bool targetSet_ = false;
};

}  // namespace zv
