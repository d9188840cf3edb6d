/*
 * Turns queued pointer and key events into presses, drags, clicks and scrolling. Calls from
 * outside only fill a queue, which a hook empties in the world's Input phase. A press is offered
 * to the UI, then to colliders, then to scroll views, and the first taker fixes kind_ for the
 * whole gesture. Moves and the release then go to the remembered press_, button_ and scroll_,
 * which are weak references checked before use because handlers may remove objects. There is one
 * gesture at a time, and a key shortcut is played as a tap on its button.
 */
#include "engine/input/InputRouter.h"

#include "engine/render/ClipRegion.h"

#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/Camera.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"

namespace zv {

namespace {

bool Alive(const Component* c) {
    // Accepts null, so the result of a Ref whose target is gone can be passed straight in.
    return c && c->isActiveAndEnabled() && !c->gameObject()->destroyed();
}

template <class T>
T* FirstAlive(const GameObject* obj) {
    for (T* c : obj->GetComponents<T>())
        if (Alive(c)) return c;
    return nullptr;
}

Image* RaycastImage(const GameObject* obj) {
    for (Image* img : obj->GetComponents<Image>())
        if (img->raycastTarget && Alive(img)) return img;
    return nullptr;
}

// Active objects in draw order: roots in order, each object before its children.
void Collect(Transform& t, std::vector<GameObject*>& out) {
    GameObject* obj = t.gameObject();
    // An inactive or destroyed object hides its whole subtree, so the walk stops here.
    if (!obj->activeInHierarchy() || obj->destroyed()) return;
    out.push_back(obj);
    for (Transform* child : t.children())
        Collect(*child, out);
}

std::vector<GameObject*> DrawOrder(World& world) {
    std::vector<GameObject*> out;
    for (Transform* root : world.roots())
        Collect(*root, out);
    return out;
}

// Whether a point is inside every clip region above the object: what a viewport hides
// cannot be pressed.
bool Unclipped(GameObject* obj, Vec2 world) {
    // The walk starts at the object itself, so a clip region on it counts as well as those above.
    for (Transform* t = &obj->transform(); t; t = t->parent())
        for (const auto& c : t->gameObject()->components())
            if (auto* clip = dynamic_cast<ClipRegion*>(c.get()); clip && clip->isActiveAndEnabled())
                if (!clip->WorldClipRect().Contains(world)) return false;
    return true;
}

// An object's pointer area in its local space: its RectTransform rect, else the rect of its
// image; empty when it has neither.
Rect PointerArea(GameObject* obj) {
    if (auto* rt = obj->GetComponent<RectTransform>()) {
        // Layout runs first so that the rect reflects the current layout.
        rt->Layout();
        return rt->rect();
    }
    if (Image* img = obj->GetComponent<Image>()) return img->LocalRect();
    return {};
}

// Whether a world point lies on an object's pointer area.
bool Hits(GameObject* obj, Vec2 world) {
    // The clip test uses world coordinates, while the area test below converts the point into the
    // object's local space. An empty area cannot be hit.
    if (!Unclipped(obj, world)) return false;
    Rect area = PointerArea(obj);
    return area.width > 0 && area.height > 0 &&
           area.Contains(obj->transform().InverseTransformPoint(world));
}

// The UI element a press at a world point lands on: the topmost object, in draw order, with a
// button or a raycast-target image whose area holds the point.
GameObject* UiHit(const std::vector<GameObject*>& order, Vec2 world) {
    GameObject* hit = nullptr;
    // Later objects are drawn over earlier ones, so the loop runs to the end and the last match
    // wins.
    for (GameObject* obj : order)
        if ((FirstAlive<Button>(obj) || RaycastImage(obj)) && Hits(obj, world)) hit = obj;
    return hit;
}

// The button that gets a press landing on `hit`: the nearest one on it or above it.
Button* ButtonOf(GameObject* hit) {
    for (Transform* t = hit ? &hit->transform() : nullptr; t; t = t->parent())
        if (Button* b = FirstAlive<Button>(t->gameObject())) return b;
    return nullptr;
}

}  // namespace

InputRouter::InputRouter(World& world) : world_(world) {
    // The hook captures this, so the destructor has to remove it before the router goes away.
    hook_ = world_.AddHook(Phase::Input, [this] { Process(); });
    world_.SetService<InputRouter>(this);
}

InputRouter::~InputRouter() {
    world_.RemoveHook(hook_);
    // The service is cleared only if it is still this router, so one registered later is left in
    // place.
    if (world_.Service<InputRouter>() == this) world_.SetService<InputRouter>(nullptr);
}

void InputRouter::PointerDown(Vec2 screen) {
    queue_.push_back({Type::Down, screen});
}

void InputRouter::PointerMove(Vec2 screen) {
    queue_.push_back({Type::Move, screen});
}

void InputRouter::PointerUp(Vec2 screen) {
    queue_.push_back({Type::Up, screen});
}

void InputRouter::KeyDown(Key key, unsigned mods) {
    queue_.push_back({Type::Key, {}, {key, mods}});
}

void InputRouter::Process() {
    // Events that behaviours inject while these are routed wait for the next frame.
    std::vector<Event> events;
    events.swap(queue_);
    for (const Event& ev : events) {
        switch (ev.type) {
            case Type::Down:
                Down(ev.screen);
                break;
            case Type::Move:
                Move(ev.screen);
                break;
            case Type::Up:
                Up(ev.screen);
                break;
            case Type::Key:
                PressKey(ev.chord);
                break;
        }
    }
}

PointerEventData InputRouter::MakeEvent(Vec2 screen) const {
    PointerEventData e;
    e.position = screen;
    // delta is measured from lastPosition_, so callers build the event before updating that field:
    // from (100, 50) to (104, 50) gives (4, 0).
    e.pressPosition = pressPosition_;
    e.delta = screen - lastPosition_;
    e.worldPosition = Vec3(Canvas::ScreenToWorld(screen));
    e.pointerPress = press_.get();
    return e;
}

template <class Fn>
void InputRouter::ToBehaviours(Fn fn) {
    GameObject* obj = press_.get();
    if (!obj || obj->destroyed() || !obj->activeInHierarchy()) return;
    // A handler may destroy a component that is still to be called. The references are gathered
    // first and each is checked again just before its turn.
    std::vector<Ref<Behaviour>> receivers;
    for (Behaviour* b : obj->GetComponents<Behaviour>())
        receivers.emplace_back(b);
    for (auto& r : receivers) {
        Behaviour* b = r.get();
        if (Alive(b)) fn(*b);
    }
}

void InputRouter::Down(Vec2 screen) {
    // Closing the old gesture first gives its receivers their OnPointerUp before the state is
    // overwritten.
    if (held_) Up(lastPosition_);  // the release of the last gesture never came
    RectTransform::LayoutAll(world_);
    // Both positions are set before MakeEvent, so a press has a delta of zero.
    pressPosition_ = lastPosition_ = screen;
    held_ = true;
    scrolling_ = false;
    press_.reset();
    button_.reset();
    scroll_.reset();
    PointerEventData e = MakeEvent(screen);
    // Short-circuit evaluation sets the priority: each function returns true once it has taken the
    // press, and the later ones are not tried.
    if (PressUi(e) || PressCollider(e) || PressScroll(e)) return;
    held_ = false;
    kind_ = Kind::None;
}

void InputRouter::PressKey(KeyChord chord) {
    // One pointer: while it holds a gesture, no press of a button could start either.
    if (held_) return;
    RectTransform::LayoutAll(world_);
    const std::vector<GameObject*> order = DrawOrder(world_);
    Vec2 tap{};
    bool found = false;
    // There is no early exit: if several buttons are bound to the chord, the one drawn last gets
    // the tap.
    for (GameObject* obj : order) {
        Button* b = FirstAlive<Button>(obj);
        if (!b || !b->interactable() || !b->BoundTo(chord)) continue;
        Rect area = PointerArea(obj);
        if (area.width <= 0 || area.height <= 0) continue;
        Vec2 centre = obj->transform().TransformPoint(area.center());
        Vec2 screen = Canvas::WorldToScreen(centre);
        // A button whose centre lies off the screen could not be tapped there, so its key does
        // nothing either.
        if (screen.x < 0 || screen.y < 0 || screen.x > Camera::kScreenWidth ||
            screen.y > Camera::kScreenHeight)
            continue;
        // Runs the same hit test as a real press at the button's centre and demands that it leads
        // back to this button, so a dialog drawn over it also blocks its key.
        if (ButtonOf(UiHit(order, centre)) != b) continue;  // covered there, or clipped away
        tap = screen;
        found = true;
    }
    if (!found) return;
    // Going through Down and Up gives handlers the same sequence as a real tap, including the
    // checks before Click.
    Down(tap);
    Up(tap);
}

bool InputRouter::PressUi(const PointerEventData& pressEvent) {
    Vec2 at = pressEvent.worldPosition.xy();
    GameObject* hit = UiHit(DrawOrder(world_), at);
    if (!hit) return false;

    kind_ = Kind::Ui;
    // press_ is the object actually hit, for example a label's image, while button_ may sit on one
    // of its ancestors. Pointer events go to the former, the click to the latter.
    press_ = hit;
    std::vector<ScrollRect*> views;
    for (ScrollRect* s : world_.FindObjectsOfType<ScrollRect>())
        if (Alive(s)) views.push_back(s);
    Button* button = nullptr;
    ScrollRect* view = nullptr;
    // One walk upwards finds the nearest button and the nearest scroll view. A view also counts
    // when the walk passes its content object, so the ScrollRect need not be an ancestor itself.
    for (Transform* t = &hit->transform(); t && !(button && view); t = t->parent()) {
        GameObject* obj = t->gameObject();
        if (!button) button = FirstAlive<Button>(obj);
        if (!view) view = FirstAlive<ScrollRect>(obj);
        for (ScrollRect* s : views)
            if (!view && s->content() == t) view = s;
    }
    button_ = button;
    scroll_ = view;
    if (view) view->StopMovement();  // a press stops a gliding list
    if (button) button->SetPressed(true);

    // pressEvent was made while press_ was still empty, so the copy has to be given the pressed
    // object.
    PointerEventData e = pressEvent;
    e.pointerPress = hit;
    ToBehaviours([&](Behaviour& b) { b.OnPointerDown(e); });
    return true;
}

bool InputRouter::PressCollider(const PointerEventData& pressEvent) {
    auto* physics = world_.Service<PhysicsWorld>();
    if (!physics) return false;
    Vec2 at = pressEvent.worldPosition.xy();
    std::vector<GameObject*> candidates;
    for (Collider2D* c : physics->OverlapPoint(at)) {
        if (!Alive(c)) continue;
        // Colliders with nobody to tell (walls, the board) let the press through.
        GameObject* obj = c->gameObject();
        if (FirstAlive<Behaviour>(obj) && Unclipped(obj, at)) candidates.push_back(obj);
    }
    if (candidates.empty()) return false;
    GameObject* top = nullptr;
    // The overlap result is not relied on for order: the candidate that comes last in draw order
    // is the topmost. One missing from that order is not chosen.
    for (GameObject* obj : DrawOrder(world_))
        for (GameObject* c : candidates)
            if (c == obj) top = obj;
    if (!top) return false;

    kind_ = Kind::Collider;
    press_ = top;
    PointerEventData e = pressEvent;
    e.pointerPress = top;
    ToBehaviours([&](Behaviour& b) { b.OnPointerDown(e); });
    return true;
}

bool InputRouter::PressScroll(const PointerEventData& pressEvent) {
    ScrollRect* top = nullptr;
    for (GameObject* obj : DrawOrder(world_))
        if (ScrollRect* s = FirstAlive<ScrollRect>(obj);
            s && s->ViewportContainsScreenPoint(pressEvent.position))
            top = s;
    if (!top) return false;
    kind_ = Kind::Scroll;
    scroll_ = top;
    // With no button or pressed object competing for the gesture, dragging starts at once, without
    // the threshold used in Move. press_ stays empty.
    scrolling_ = true;
    PointerEventData e = pressEvent;
    e.pointerPress = top->gameObject();
    top->OnBeginDrag(e);
    return true;
}

void InputRouter::HandOverToScroll(const PointerEventData& e) {
    scrolling_ = true;
    // The button is released visibly and forgotten, but kind_ stays Ui and press_ is kept, so the
    // pressed object still gets its OnPointerUp at the end.
    if (Button* b = button_.get()) b->SetPressed(false);
    button_.reset();  // no click from this gesture any more
    ScrollRect* view = scroll_.get();
    if (!Alive(view)) return;
    // The drag starts where the press did, so the content stays under the finger.
    PointerEventData start = e;
    start.position = pressPosition_;
    start.delta = {};
    start.worldPosition = Vec3(Canvas::ScreenToWorld(pressPosition_));
    // With a press at x 100 and the pointer now at 112, the drag begins at 100 with no delta, then
    // the current event brings it to 112.
    view->OnBeginDrag(start);
    view->OnDrag(e);
}

void InputRouter::Move(Vec2 screen) {
    if (!held_) return;
    PointerEventData e = MakeEvent(screen);
    lastPosition_ = screen;
    switch (kind_) {
        case Kind::Ui: {
            if (scrolling_) {
                if (ScrollRect* view = scroll_.get(); Alive(view)) view->OnDrag(e);
                return;
            }
            // The distance is the straight line from the press point, not the path travelled, and
            // must exceed the threshold. Without a scroll view, the gesture stays with the button
            // and behaviours.
            if (scroll_ && (screen - pressPosition_).Length() > dragThreshold) {
                HandOverToScroll(e);
                return;
            }
            // The pressed state follows the pointer: sliding off the button releases it, sliding
            // back presses it again. Up reads this state to decide on a click.
            if (Button* b = button_.get())
                b->SetPressed(Alive(b) && Hits(b->gameObject(), e.worldPosition.xy()));
            ToBehaviours([&](Behaviour& b) { b.OnPointerDrag(e); });
            break;
        }
        case Kind::Collider:
            ToBehaviours([&](Behaviour& b) { b.OnPointerDrag(e); });
            break;
        case Kind::Scroll:
            if (ScrollRect* view = scroll_.get(); Alive(view)) view->OnDrag(e);
            break;
        case Kind::None:
            break;
    }
}

void InputRouter::Up(Vec2 screen) {
    if (!held_) return;
    PointerEventData e = MakeEvent(screen);
    lastPosition_ = screen;
    // The gesture is closed before any handler runs, but press_ is kept until the end because
    // ToBehaviours sends through it.
    held_ = false;
    Kind kind = kind_;
    kind_ = Kind::None;
    ScrollRect* view = scroll_.get();
    if (scrolling_ && Alive(view)) view->OnEndDrag(e);

    if (kind == Kind::Ui || kind == Kind::Collider) {
        Ref<Button> button = button_;
        bool click = false;
        if (Button* b = button.get()) {
            // The click is decided before the up handlers run and before SetPressed(false) wipes
            // the state it depends on. A collider press has no button_, so it gives no click.
            click = Alive(b) && b->interactable() && b->pressed() &&
                    Hits(b->gameObject(), e.worldPosition.xy());
            b->SetPressed(false);
        }
        ToBehaviours([&](Behaviour& b) { b.OnPointerUp(e); });
        // The up handlers may have hidden or removed the button.
        if (Button* b = button.get(); click && Alive(b)) b->Click();
    }
    press_.reset();
    button_.reset();
    scroll_.reset();
    scrolling_ = false;
}

}  // namespace zv
