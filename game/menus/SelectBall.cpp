/*
 * Runs one entry of the ball shop: each frame it refreshes the price and star labels, decides
 * whether the entry can be pressed and moves its picture. scaleUp brings the picture to
 * targetPosition and enlarges it, then starts the spin and turns on the menu's buttons. scaleDown
 * takes it back, then restores list order, angle, sprite and scrolling. Each flag clears itself
 * once both position and size have arrived.
 */
#include "game/menus/SelectBall.h"

#include <cairo.h>

#include <cmath>

#include "engine/core/World.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"
#include "game/base/GamePrefs.h"
#include "game/menus/BallMenu.h"

namespace zv {

namespace {

const Color kRed = Color::Rgb(255, 70, 80);

void Show(const Ref<GameObject>& obj, bool on) {
    if (obj) obj->SetActive(on);
}

Text* LabelOf(const Ref<GameObject>& obj) {
    return obj ? obj->GetComponentInChildren<Text>(true) : nullptr;
}

// Moves the object's world position towards `to` by at most `step`; returns the distance left.
float MoveTowards(Transform& t, Vec2 to, float step) {
    Vec3 p = t.position();
    Vec2 d{to.x - p.x, to.y - p.y};
    float len = std::sqrt(d.x * d.x + d.y * d.y);
    // Snapping when the rest fits in one step prevents overshoot and keeps a zero length out of
    // the division below.
    if (len <= step || len == 0) {
        t.SetPosition({to.x, to.y, p.z});
        return 0;
    }
    // From (0, 0) towards (3, 4) with step 1 the length is 5, so the object lands on (0.6, 0.8)
    // and 4 is returned.
    t.SetPosition({p.x + d.x / len * step, p.y + d.y / len * step, p.z});
    return len - step;
}

}  // namespace

void SelectBall::UseBigPicture(bool on) {
    Image* img = ball ? ball->GetComponent<Image>() : nullptr;
    if (!img) return;
    if (!on) {
        if (listSprite_) img->sprite = listSprite_;
        return;
    }
    // Update calls this on every frame of the growth. Without this return the big picture would be
    // stored as listSprite_ and the small one could not be put back.
    if (img->sprite == bigSprite_ && bigSprite_) return;
    listSprite_ = img->sprite;
    // Made once and then reused; a sprite without a draw function keeps its small picture.
    if (!bigSprite_ && listSprite_ && listSprite_->draw()) {
        std::shared_ptr<Sprite> small = listSprite_;
        const Vec2 size = small->size();
        // The drawing holds its own reference to the small sprite. For a 64-unit picture drawn at
        // 576 the scale is 9, so the small drawing fills the larger area.
        bigSprite_ = Sprite::Create(size * 9.f, [small, size](cairo_t* cr, double w, double h) {
            cairo_scale(cr, w / size.x, h / size.y);
            small->draw()(cr, size.x, size.y);
        });
    }
    if (bigSprite_) img->sprite = bigSprite_;
}

void SelectBall::Start() {
    if (ball) scale = ball->transform().localScale();
    targetPosition = {0, 0};
    rotation = 0;
    // Kept so that the end of the shrink can put the entry back in its place among its siblings.
    siblinIndex = transform().GetSiblingIndex();
}

void SelectBall::Update() {
    BallMenu* menu = ballMenu ? ballMenu->GetComponent<BallMenu>() : nullptr;
    if (!menu) return;
    const float dt = gameObject()->world().deltaTime();

    if (Text* price = LabelOf(coinText)) {
        price->SetColor(menu->coins < cost ? kRed : Color::White());
        price->text = std::to_string(cost);
    }
    if (Text* gate = LabelOf(starText)) {
        gate->SetColor(menu->stars < starsRequired ? kRed : Color::White());
        gate->text = std::to_string(starsRequired);
    }

    Button* button = gameObject()->GetComponent<Button>();
    if (GamePrefs::GetInt("ball" + std::to_string(ballNumber) + "Unlocked") == 1) {
        Show(starText, false);
        Show(coinText, false);
        if (button) button->SetInteractable(true);
    } else {
        Show(starText, true);
        Show(coinText, true);
        // Both limits are inclusive: a ball at 300 coins and 10 stars opens to a player with
        // exactly that much.
        if (button) button->SetInteractable(menu->stars >= starsRequired && menu->coins >= cost);
    }

    if (!ball) return;
    Transform& pic = ball->transform();
    if (scaleUp) {
        Show(darkBackground, true);
        UseBigPicture(true);
        float left = MoveTowards(pic, targetPosition, 5 * dt);
        // Only x is tested, as y changes by the same amount. Growing from 1 to 5 at 5 a second
        // takes about 0.8 s.
        if (pic.localScale().x < 5) {
            scale.x += 5 * dt;
            scale.y += 5 * dt;
            pic.SetLocalScale(scale);
        }
        // Travel and growth end at different times, so the menu's buttons wait for both.
        if (left < 0.1f && pic.localScale().x >= 5) {
            menu->buttonsActive = true;
            rotating = true;
            scaleUp = false;
        }
    }
    if (scaleDown) {
        menu->buttonsActive = false;
        float left = MoveTowards(pic, initialPosition, 5 * dt);
        if (pic.localScale().x > 1) {
            scale.x -= 5 * dt;
            scale.y -= 5 * dt;
            pic.SetLocalScale(scale);
        }
        if (left < 0.1f && pic.localScale().x <= 1) {
            if (shine) {
                shine->SetActive(true);
                if (ParticleSystem* ps = shine->GetComponentInChildren<ParticleSystem>())
                    ps->Play();
            }
            transform().SetSiblingIndex(siblinIndex);
            rotating = false;
            pic.SetLocalAngle(rotation);
            Show(darkBackground, false);
            UseBigPicture(false);
            // The last shrink step can end a little below 1, so the size is taken afresh from the
            // entry's own scale.
            scale = transform().localScale();
            pic.SetLocalScale(scale);
            if (ScrollRect* scroll = gameObject()->GetComponentInParent<ScrollRect>())
                scroll->vertical = true;
            scaleDown = false;
        }
    }
    // The spin goes on during the shrink, until its final step clears the flag and resets the
    // angle.
    if (rotating) pic.SetLocalAngle(pic.localAngle() - 5);
}

}  // namespace zv
