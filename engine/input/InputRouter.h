#pragma once
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/input/PointerEventData.h"
#include "engine/ui/Key.h"

namespace zv {

class Behaviour;
class Button;
class GameObject;
class ScrollRect;
class World;

/// Routes the pointer (the mouse in a window, injected events headless: the same path). Events
/// are queued and routed at the frame's Input phase, in order. A press goes to:
///  1. the topmost UI element under the pointer: among active objects with a Button or a
///     raycast-target Image whose rect holds the point, the one drawn last. The nearest Button
///     on it or above it gets the gesture (pressed look; a click on release inside); anything
///     else there just stops the pointer. Behaviours on that object get OnPointerDown, Drag
///     and Up as well. When the element lies in a scroll view (under its object or its
///     content), moving further than `dragThreshold` hands the gesture to the scroll view and
///     cancels the click, so that lists of buttons scroll;
///  2. else the topmost collider under the pointer that has behaviours on its object: they get
///     OnPointerDown, OnPointerDrag at each move and OnPointerUp at the release, wherever the
///     pointer has gone by then (the gesture is captured);
///  3. else the topmost scroll view whose viewport holds the pointer, which is dragged.
/// Objects that are hidden, destroyed or under a hidden parent get nothing, and a gesture
/// whose receiver goes away mid-way sends it nothing more.
///
/// A key press goes to the buttons bound to it (Button::BindKey): the topmost one that a press
/// at its centre would reach (shown, interactable, on the screen, nothing drawn over it there)
/// gets a tap at its centre, routed like the pointer's own, so a key does exactly what pressing
/// the button does. A key that comes while the pointer is held, or that no button takes, does
/// nothing.
///
/// The router is a service of its world (World::Service<InputRouter>()); it must not outlive
/// the world.
class InputRouter {
  public:
    explicit InputRouter(World& world);
    ~InputRouter();
    InputRouter(const InputRouter&) = delete;
    InputRouter& operator=(const InputRouter&) = delete;

    /// Screen points: the 1080 x 1920 reference screen, origin bottom-left, y up.
    void PointerDown(Vec2 screen);
    void PointerMove(Vec2 screen);
    void PointerUp(Vec2 screen);
    /// A key press (the window's, or injected headless), with the modifiers held.
    void KeyDown(Key key, unsigned mods = KeyMod::None);

    /// Routes the queued events now (the Input phase does this each frame).
    void Process();

    /// Screen units a press on a button in a scroll view may move before the view takes over.
    float dragThreshold = 20.f;

    /// Whether a gesture is under way (the pointer is held).
    bool pointerHeld() const { return held_; }
    /// The object the current gesture went to (null for a scroll view drag, or none).
    GameObject* pressedObject() const { return press_.get(); }

  private:
    enum class Kind { None, Ui, Collider, Scroll };
    enum class Type { Down, Move, Up, Key };
    struct Event {
        Type type;
        Vec2 screen;
        KeyChord chord;
    };

    void Down(Vec2 screen);
    void Move(Vec2 screen);
    void Up(Vec2 screen);
    void PressKey(KeyChord chord);
    bool PressUi(const PointerEventData& e);
    bool PressCollider(const PointerEventData& e);
    bool PressScroll(const PointerEventData& e);
    void HandOverToScroll(const PointerEventData& e);
    PointerEventData MakeEvent(Vec2 screen) const;
    // Calls `fn` on each live behaviour of the pressed object, stopping if it goes away.
    template <class Fn>
    void ToBehaviours(Fn fn);

    World& world_;
    int hook_ = 0;
    std::vector<Event> queue_;

    bool held_ = false;
    Kind kind_ = Kind::None;
    Ref<GameObject> press_;
    Ref<Button> button_;
    Ref<ScrollRect> scroll_;  // the scroll view dragged, or the one a UI press may go to
    bool scrolling_ = false;  // the scroll view has the drag
    Vec2 pressPosition_{};
    Vec2 lastPosition_{};
};

}  // namespace zv
