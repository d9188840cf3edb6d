/*
 * Builds the objects and components that scenes are laid out with. Ui and Fill make the
 * rectangles, the Add functions put a component on an object that already exists, and MakeButton
 * chains them into a finished button. The returned pointers let the caller adjust what was made.
 */
#include "game/base/SceneKit.h"

#include "engine/anim/AnimationClip.h"
#include "engine/anim/Animator.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/base/ButtonScript.h"
#include "game/base/Constants.h"

namespace zv::kit {

GameObject* MainCamera(World& world, Color background) {
    GameObject* o = world.CreateObject("Main Camera");
    o->SetTag(Constants::MAIN_CAMERA_TAG);
    o->AddComponent<Camera>()->background = background;
    return o;
}

// Leaves the anchors at their defaults and sets only size and position; Fill is the one that
// changes anchors.
GameObject* Ui(const std::string& name, Transform* parent, Vec2 pos, Vec2 size) {
    GameObject* o = GameObject::Create(name, parent);
    auto* rt = o->AddComponent<RectTransform>();
    rt->SetSizeDelta(size);
    rt->SetAnchoredPosition(pos);
    return o;
}

GameObject* Fill(const std::string& name, Transform* parent) {
    GameObject* o = GameObject::Create(name, parent);
    auto* rt = o->AddComponent<RectTransform>();
    // Anchors at opposite corners with a zero size delta make the rect follow the parent's size.
    rt->SetAnchors({0, 0}, {1, 1});
    rt->SetSizeDelta({0, 0});
    rt->SetAnchoredPosition({0, 0});
    return o;
}

RectTransform* Rect(GameObject* obj) {
    return obj->GetComponent<RectTransform>();
}

Image* AddImage(GameObject* obj, const std::string& sprite, Color color) {
    auto* img = obj->AddComponent<Image>();
    if (!sprite.empty()) img->sprite = Sprite::Load(sprite);
    img->SetColor(color);
    return img;
}

Button* AddButton(GameObject* obj, const std::string& sprite, std::function<void()> onClick) {
    Image* img = obj->GetComponent<Image>();
    // An image already on the object is kept as the face, and `sprite` is then ignored.
    if (!img) img = AddImage(obj, sprite);
    auto* b = obj->AddComponent<Button>();
    b->SetTargetGraphic(img);
    if (onClick) b->AddListener(std::move(onClick));
    return b;
}

Text* AddText(GameObject* obj, const std::string& text, int size, bool bold, Color color,
              TextAnchor align) {
    auto* t = obj->AddComponent<Text>();
    t->text = text;
    t->fontSize = size;
    t->bold = bold;
    t->alignment = align;
    t->resizeTextForBestFit = true;
    // Best fit may shrink a label to half its size but not below 10: size 48 gives 24 to 48, size
    // 16 gives 10 to 16.
    t->resizeTextMinSize = std::max(10, size / 2);
    t->resizeTextMaxSize = size;
    t->SetColor(color);
    return t;
}

GameObject* MakeButton(const std::string& name, Transform* parent, Vec2 pos, Vec2 size,
                       const std::string& sprite, std::function<void()> onClick,
                       const std::string& caption, int captionSize) {
    GameObject* o = Ui(name, parent, pos, size);
    AddImage(o, sprite);
    // Finds the image added just above, so no second one is made.
    AddButton(o, sprite, std::move(onClick));
    if (!caption.empty()) {
        // The caption is a child stretched over the button, so it follows the button's size.
        GameObject* label = Fill(name + " Label", &o->transform());
        AddText(label, caption, captionSize, true, Color::White());
    }
    return o;
}

// The object must already have a Button, which is used unchecked. AddButton and MakeButton attach
// no sound; the ButtonScript added here does.
void OnClick(GameObject* button, std::function<void()> onClick) {
    button->GetComponent<Button>()->AddListener(std::move(onClick));
    button->AddComponent<ButtonScript>();
}

Animator* AddTransition(Transform* canvas) {
    GameObject* layer = Fill("Transition", canvas);
    AddImage(layer, "", Color::Rgb(12, 10, 30));
    auto* anim = layer->AddComponent<Animator>();
    AnimationClip open("open", 0.45f);
    open.Alpha("", {{0, 1}, {0.45f, 0}});
    AnimationClip close("end", 0.6f);
    close.Alpha("", {{0, 0}, {0.6f, 1}});
    anim->AddState("open", open);
    anim->AddState("end", close);
    // Leaving from any state lets the "end" trigger start the closing fade even while the opening
    // one still runs.
    anim->AddTransition(Animator::kAnyState, "end", "end");
    anim->SetEntryState("open");
    return anim;
}

}  // namespace zv::kit
