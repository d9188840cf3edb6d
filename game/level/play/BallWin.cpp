/*
 * Moves and grows the picture frame by frame from the state that OnEnable resets, then turns it
 * and shows the panel objects. The panel waits for full scale, not for arrival at the target.
 */
#include "game/level/play/BallWin.h"

#include "engine/core/World.h"

namespace zv {

namespace {

constexpr float kFullScale = 4.f;
constexpr float kGrowth = 3.f;         // scale per second
constexpr float kSpinPerFrame = -5.f;  // degrees

void Show(const Ref<GameObject>& obj) {
    if (obj) obj->SetActive(true);
}

}  // namespace

void BallWin::OnEnable() {
    scale = {1, 1, 1};
    transform().SetLocalRotation(Quaternion{0, 0, 0, 0});
    transform().SetLocalScale(scale);
}

void BallWin::Update() {
    Transform& t = transform();
    step = speed * gameObject()->world().deltaTime();
    Vec3 p = t.position();
    Vec2 to = targetPosition.xy() - p.xy();
    float distance = to.Length();
    // Landing exactly on the target avoids overshooting it: at speed 4 and a 0.02 s frame, the
    // last 0.08 units are covered at once.
    if (distance <= step || distance == 0) {
        p.x = targetPosition.x;
        p.y = targetPosition.y;
    } else {
        Vec2 move = to * (step / distance);
        p.x += move.x;
        p.y += move.y;
    }
    t.SetPosition(p);

    if (t.localScale().x < kFullScale) {
        scale.x += kGrowth * gameObject()->world().deltaTime();
        scale.y += kGrowth * gameObject()->world().deltaTime();
        t.SetLocalScale(scale);
    } else {
        // Applied per frame without the frame time, so 60 frames a second give 300 degrees a
        // second.
        t.SetLocalAngle(t.localAngle() + kSpinPerFrame);
        Show(darkBackground);
        Show(portrait);
        Show(stars);
        Show(time);
    }
}

}  // namespace zv
