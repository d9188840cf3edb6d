// The replay's buttons: "watch" (a small screen with a play mark), the speed button's
// fast-forward face and the leave cross, and the strip the replay's controls sit on.
#include <cmath>

#include "engine/render/Sprite.h"
#include "game/art/ArtKit.h"

namespace zv::art {

namespace {

const Rgb kViolet = Hex(0x7b4df0);
const Rgb kSlate = Hex(0x3a3f8f);
const Rgb kRose = Hex(0xe8475e);

void Round(const std::string& path, double size, Rgb base,
           std::function<void(cairo_t*, double, double, double, Rgb)> icon) {
    Sprite::Register(path, {static_cast<float>(size), static_cast<float>(size)},
                     [=](cairo_t* cr, double w, double h) {
                         const double r = RoundButton(cr, w, h, base);
                         const double drop = std::min(w, h) * 0.035;
                         icon(cr, w / 2, h / 2 - drop / 2 - r * 0.015, r, base);
                     });
}

// A small screen with a play mark on it: watch the run again.
void WatchIcon(cairo_t* cr, double cx, double cy, double r, Rgb base) {
    Icon(
        cr,
        [=](cairo_t* c) {
            const double w = r * 1.05, h = r * 0.78, t = r * 0.1;
            const double x = cx - w / 2, y = cy - h / 2 - r * 0.06;
            // The frame, cut by the screen inside it (even-odd).
            cairo_set_fill_rule(c, CAIRO_FILL_RULE_EVEN_ODD);
            RoundedRect(c, x, y, w, h, r * 0.12);
            cairo_new_sub_path(c);
            RoundedRect(c, x + t, y + t, w - 2 * t, h - 2 * t, r * 0.05);
            // The play mark on the screen.
            cairo_new_sub_path(c);
            RoundedPolygon(c,
                           {cx - r * 0.14, cy - r * 0.25, cx + r * 0.22, cy - r * 0.06,
                            cx - r * 0.14, cy + r * 0.13},
                           r * 0.05);
            // The stand.
            cairo_new_sub_path(c);
            RoundedRect(c, cx - r * 0.28, y + h + r * 0.08, r * 0.56, r * 0.1, r * 0.05);
        },
        Darken(base, 0.45), r * 0.05);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
}

// Two forward triangles: faster.
void SpeedIcon(cairo_t* cr, double cx, double cy, double r, Rgb base) {
    Icon(
        cr,
        [=](cairo_t* c) {
            for (int k = 0; k < 2; ++k) {
                const double x = cx - r * 0.42 + k * r * 0.4;
                cairo_new_sub_path(c);
                RoundedPolygon(c, {x, cy - r * 0.36, x + r * 0.42, cy, x, cy + r * 0.36}, r * 0.06);
            }
        },
        Darken(base, 0.45), r * 0.05);
}

void LeaveIcon(cairo_t* cr, double cx, double cy, double r, Rgb base) {
    Icon(
        cr,
        [=](cairo_t* c) {
            const double a = r * 0.3, t = r * 0.11;
            Capsule(c, cx - a, cy - a, cx + a, cy + a, t);
            cairo_new_sub_path(c);
            Capsule(c, cx + a, cy - a, cx - a, cy + a, t);
        },
        Darken(base, 0.45), r * 0.05);
}

// The dark rounded strip under the replay's controls.
void Strip(cairo_t* cr, double w, double h) {
    const double r = h / 2;
    SoftShadow(
        cr, [=](cairo_t* c) { RoundedRect(c, 4, 4, w - 8, h - 8, r - 4); }, 0, 3, 6, 0.5);
    RoundedRect(cr, 4, 4, w - 8, h - 8, r - 4);
    SourceLinear(cr, 0, 0, 0, h, {{0, Hex(0x2a2368), 0.92}, {1, Hex(0x140f3a), 0.92}});
    cairo_fill_preserve(cr);
    cairo_set_line_width(cr, 4);
    SetColor(cr, Hex(0x9d8cff), 0.8);
    cairo_stroke(cr);
}

void RegisterReplayArt() {
    Round("Sprites/UI/watch", 200, kViolet, WatchIcon);
    Round("Sprites/UI/replaySpeed", 130, kSlate, SpeedIcon);
    Round("Sprites/UI/replayLeave", 130, kRose, LeaveIcon);
    Sprite::Register("Sprites/UI/replayStrip", {560, 130}, Strip);
}

const bool kRegistered = (RegisterReplayArt(), true);

}  // namespace

}  // namespace zv::art
