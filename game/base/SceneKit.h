#pragma once
#include <functional>
#include <memory>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/render/TextStyle.h"

namespace zv {

class Button;
class Image;
class Text;
class RectTransform;
class Animator;
class World;

/// Small helpers the scene builders share to lay out UI in canvas units (1080 x 1920, origin at
/// the centre, y up).
namespace kit {

// The interface's colours.
inline constexpr Color kNightSky = Color::Rgb(22, 20, 48);     ///< behind every scene
inline constexpr Color kGold = Color::Rgb(255, 214, 90);       ///< titles, totals, prices
inline constexpr Color kPaleGold = Color::Rgb(255, 230, 120);  ///< clocks, times, amounts
inline constexpr Color kPaleBlue = Color::Rgb(200, 205, 255);  ///< hints under a title
inline constexpr Color kMistBlue = Color::Rgb(190, 200, 255);  ///< captions and subtitles
/// The dark layer laid under a panel, `alpha` opaque.
constexpr Color Dim(float alpha) {
    return {0.03f, 0.02f, 0.08f, alpha};
}

/// The scene's main camera in `world`, tagged as such, over `background`.
GameObject* MainCamera(World& world, Color background = kNightSky);

/// A UI object anchored at the centre of its parent at `pos` with `size`.
GameObject* Ui(const std::string& name, Transform* parent, Vec2 pos, Vec2 size);
/// A UI object stretched over its whole parent.
GameObject* Fill(const std::string& name, Transform* parent);
RectTransform* Rect(GameObject* obj);
/// An image over the object's rect; a null sprite draws a plain colour.
Image* AddImage(GameObject* obj, const std::string& sprite, Color color = Color::White());
/// A button with the sprite as its face; `onClick` runs on release inside.
Button* AddButton(GameObject* obj, const std::string& sprite, std::function<void()> onClick);
/// A label filling the object's rect.
Text* AddText(GameObject* obj, const std::string& text, int size, bool bold = true,
              Color color = Color::White(), TextAnchor align = TextAnchor::MiddleCenter);
/// A button object with an image and an optional caption.
GameObject* MakeButton(const std::string& name, Transform* parent, Vec2 pos, Vec2 size,
                       const std::string& sprite, std::function<void()> onClick,
                       const std::string& caption = "", int captionSize = 48);
/// Makes the button on `button` run `onClick` when clicked, and play the button sound.
void OnClick(GameObject* button, std::function<void()> onClick);
/// A click handler that calls `op` on `target` through a handle: nothing once the target is
/// gone (a click may come in the frame it is destroyed).
template <class T>
std::function<void()> Call(T* target, void (T::*op)()) {
    return [r = Ref<T>(target), op] {
        if (r) (r.get()->*op)();
    };
}
/// The screen-leaving transition: a dark layer that fades out when the scene opens and in on
/// trigger "end".
Animator* AddTransition(Transform* canvas);

}  // namespace kit
}  // namespace zv
