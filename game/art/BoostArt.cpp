// The art of the level mechanisms and the boosts: the gear gate's toothed arm and the ring that
// shows how far it sweeps, the electric barrier's emitter posts, their charge glow and the
// faint line of an idle barrier, and the boost drawer with its three buttons (a wide cup, a
// bowling ball, a bomb), their count badges and the close tab.
#include <cmath>
#include <string>

#include "engine/render/Sprite.h"
#include "game/art/ArtKit.h"
#include "game/art/Palette.h"

namespace zv::art {

namespace {

// ---------------------------------------------------------------- gear gate

// A cog of `teeth` teeth around (cx, cy), the teeth from `inner` to `outer`.
void CogShape(cairo_t* cr, double cx, double cy, double inner, double outer, int teeth) {
    cairo_new_sub_path(cr);
    for (int i = 0; i < teeth; ++i) {
        const double a = i * kTwoPi / teeth, s = kTwoPi / teeth;
        const double pts[4][2] = {
            {inner, a}, {outer, a + s * 0.12}, {outer, a + s * 0.42}, {inner, a + s * 0.54}};
        for (int k = 0; k < 4; ++k) {
            const double x = cx + pts[k][0] * std::cos(pts[k][1]);
            const double y = cy + pts[k][0] * std::sin(pts[k][1]);
            if (i == 0 && k == 0)
                cairo_move_to(cr, x, y);
            else
                cairo_line_to(cr, x, y);
        }
    }
    cairo_close_path(cr);
}

// The arm of a gear gate: a cog at the box's centre (the pivot) with a striped steel bar
// reaching to the right edge. The bar is what closes the passage.
void GearArm(cairo_t* cr, double w, double h) {
    const double cx = w / 2, cy = h / 2;
    const double reach = w / 2 - 3, bar = h * 0.17;
    Shape arm = [=](cairo_t* c) { Capsule(c, cx, cy, cx + reach - bar, cy, bar); };
    Shape cog = [=](cairo_t* c) { CogShape(c, cx, cy, h * 0.36, h * 0.47, 12); };
    SoftShadow(cr, arm, 0, 3, 4, 0.5);
    SoftShadow(cr, cog, 0, 3, 4, 0.5);

    arm(cr);
    SourceLinear(cr, 0, cy - bar, 0, cy + bar,
                 {{0, kMachineSteelLight}, {0.45, kMachineSteel}, {1, kMachineSteelDark}});
    cairo_fill(cr);
    // Warning stripes along the bar: this is the part that sweeps.
    cairo_save(cr);
    arm(cr);
    cairo_clip(cr);
    for (double x = cx + h * 0.3; x < cx + reach + bar; x += bar * 1.6) {
        cairo_move_to(cr, x, cy + bar);
        cairo_line_to(cr, x + bar * 0.8, cy + bar);
        cairo_line_to(cr, x + bar * 1.6, cy - bar);
        cairo_line_to(cr, x + bar * 0.8, cy - bar);
        cairo_close_path(cr);
    }
    SetColor(cr, kWarningYellow, 0.9);
    cairo_fill(cr);
    cairo_restore(cr);
    InnerShadow(cr, arm, 1, 2, bar * 0.5, 0.35);
    arm(cr);
    cairo_set_line_width(cr, 2);
    SetColor(cr, kSteelInk);
    cairo_stroke(cr);

    cog(cr);
    SourceRadial(cr, cx - h * 0.12, cy - h * 0.14, 0, cx, cy, h * 0.47,
                 {{0, kMachineSteelLight}, {0.55, kMachineSteel}, {1, kMachineSteelDark}});
    cairo_fill_preserve(cr);
    cairo_set_line_width(cr, 2);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    SetColor(cr, kSteelInk);
    cairo_stroke(cr);
    // The hub: an orange boss with its axle.
    Circle(cr, cx, cy, h * 0.2);
    SourceRadial(cr, cx - h * 0.06, cy - h * 0.07, 0, cx, cy, h * 0.2,
                 {{0, Hex(0xffd28a)}, {0.6, Hex(0xff8a1c)}, {1, Hex(0xc2500a)}});
    cairo_fill_preserve(cr);
    SetColor(cr, kSteelInk);
    cairo_set_line_width(cr, 1.6);
    cairo_stroke(cr);
    Circle(cr, cx, cy, h * 0.07);
    SetColor(cr, kSteelInk);
    cairo_fill(cr);
    Gloss(cr, cx - h * 0.05, cy - h * 0.1, h * 0.12, h * 0.06, 0.6);
}

// The reach of a gear arm: a faint disc with a dashed rim, drawn behind the gear so that a
// player sees the whole circle the bar can sweep.
void GearSweep(cairo_t* cr, double w, double h) {
    const double cx = w / 2, cy = h / 2, r = w / 2 - 3;
    Circle(cr, cx, cy, r);
    SourceRadial(
        cr, cx, cy, r * 0.3, cx, cy, r,
        {{0, kWarningYellow, 0.0}, {0.8, kWarningYellow, 0.07}, {1, kWarningYellow, 0.16}});
    cairo_fill(cr);
    const double dashes[] = {10, 8};
    cairo_set_dash(cr, dashes, 2, 0);
    Circle(cr, cx, cy, r - 1);
    cairo_set_line_width(cr, 3);
    SetColor(cr, kWarningYellow, 0.55);
    cairo_stroke(cr);
    cairo_set_dash(cr, nullptr, 0, 0);
    (void)h;
}

// ---------------------------------------------------------------- electric barrier

// An emitter post: a steel ring with copper windings round a glass orb, round so that it reads
// the same at any angle of the barrier.
void TeslaPost(cairo_t* cr, double w, double h) {
    const double cx = w / 2, cy = h / 2, r = w / 2 - 5;
    Shape ring = [=](cairo_t* c) { Circle(c, cx, cy, r); };
    SoftShadow(cr, ring, 0, 3, 4, 0.55);
    ring(cr);
    SourceLinear(cr, cx - r, cy - r, cx + r, cy + r,
                 {{0, kMachineSteelLight}, {0.5, kMachineSteel}, {1, kMachineSteelDark}});
    cairo_fill(cr);
    // Copper windings.
    Circle(cr, cx, cy, r * 0.78);
    SourceRadial(cr, cx, cy, r * 0.4, cx, cy, r * 0.78,
                 {{0, Hex(0x8a3d0c)}, {0.5, Hex(0xe0803a)}, {1, Hex(0x7a3308)}});
    cairo_fill(cr);
    for (int i = 0; i < 18; ++i) {
        const double a = i * kTwoPi / 18;
        cairo_move_to(cr, cx + r * 0.5 * std::cos(a), cy + r * 0.5 * std::sin(a));
        cairo_line_to(cr, cx + r * 0.76 * std::cos(a), cy + r * 0.76 * std::sin(a));
    }
    cairo_set_line_width(cr, 1.4);
    SetColor(cr, Hex(0x4a1e04), 0.7);
    cairo_stroke(cr);
    // The glass orb where the arc springs from.
    Circle(cr, cx, cy, r * 0.46);
    SourceRadial(cr, cx - r * 0.12, cy - r * 0.14, 0, cx, cy, r * 0.46,
                 {{0, Hex(0xffffff)}, {0.35, Hex(0xb8f6ff)}, {1, Hex(0x1f7ea8)}});
    cairo_fill(cr);
    Gloss(cr, cx - r * 0.12, cy - r * 0.2, r * 0.22, r * 0.12, 0.8);
    ring(cr);
    cairo_set_line_width(cr, 2);
    SetColor(cr, kSteelInk);
    cairo_stroke(cr);
    (void)h;
}

// The charge glow over a post: electric blue, fading out, with a few sparks.
void TeslaGlow(cairo_t* cr, double w, double h) {
    const double cx = w / 2, cy = h / 2, r = w / 2;
    Glow(cr, cx, cy, r, kElectric, 0.9);
    Glow(cr, cx, cy, r * 0.45, Hex(0xe8fcff), 0.9);
    Rng rng(17);
    for (int i = 0; i < 6; ++i) {
        const double a = rng.Range(0, kTwoPi), d = rng.Range(r * 0.35, r * 0.7);
        Twinkle(cr, cx + d * std::cos(a), cy + d * std::sin(a), rng.Range(5, 9), {1, 1, 1}, 0.9);
    }
    (void)h;
}

// One tile of the idle barrier's line: a short dash, so that a tiled line reads as dotted.
void TeslaIdle(cairo_t* cr, double w, double h) {
    Capsule(cr, w * 0.2, h / 2, w * 0.8, h / 2, h * 0.22);
    SetColor(cr, kElectric, 0.55);
    cairo_fill(cr);
}

// ---------------------------------------------------------------- boost drawer

void BoostButton(const std::string& path, Rgb base,
                 std::function<void(cairo_t*, double, double, double)> icon) {
    Sprite::Register(path, {170, 170}, [=](cairo_t* cr, double w, double h) {
        const double r = RoundButton(cr, w, h, base);
        const double drop = std::min(w, h) * 0.035;
        icon(cr, w / 2, h / 2 - drop / 2 - r * 0.015, r);
    });
}

// A cup stretched three times as wide as usual, with arrows pushing its sides out.
void WideCupIcon(cairo_t* cr, double cx, double cy, double r) {
    Shape cup = [=](cairo_t* c) {
        const double top = cy - r * 0.22, bot = cy + r * 0.34, hw = r * 0.62, bw = r * 0.42;
        cairo_move_to(c, cx - hw, top);
        cairo_curve_to(c, cx - hw, bot - r * 0.05, cx - bw, bot, cx, bot);
        cairo_curve_to(c, cx + bw, bot, cx + hw, bot - r * 0.05, cx + hw, top);
        cairo_close_path(c);
    };
    Icon(cr, cup, Hex(0x0a4a3a));
    Ellipse(cr, cx, cy - r * 0.22, r * 0.62, r * 0.09);
    SetColor(cr, Hex(0x1b8a6c));
    cairo_fill(cr);
    for (int side = -1; side <= 1; side += 2) {
        const double x = cx + side * r * 0.72, y = cy - r * 0.5;
        Shape arrow = [=](cairo_t* c) {
            RoundedPolygon(c,
                           {x - side * r * 0.2, y - r * 0.06, x, y - r * 0.06, x, y - r * 0.15,
                            x + side * r * 0.17, y, x, y + r * 0.15, x, y + r * 0.06,
                            x - side * r * 0.2, y + r * 0.06},
                           r * 0.02);
        };
        Icon(cr, arrow, Hex(0x0a4a3a), 3);
    }
}

void BowlingIcon(cairo_t* cr, double cx, double cy, double r) {
    const double br = r * 0.56;
    SoftShadow(
        cr, [=](cairo_t* c) { Circle(c, cx, cy + 3, br); }, 0, 0, 4, 0.5);
    Circle(cr, cx, cy, br);
    SourceRadial(cr, cx - br * 0.35, cy - br * 0.4, 0, cx, cy, br,
                 {{0, Hex(0x8a78ff)}, {0.5, Hex(0x3a2aa0)}, {1, Hex(0x140a40)}});
    cairo_fill(cr);
    const double holes[][3] = {{-0.1, -0.42, 0.13}, {0.22, -0.3, 0.13}, {0.02, -0.02, 0.15}};
    for (auto& hl : holes) {
        Circle(cr, cx + hl[0] * br, cy + hl[1] * br, hl[2] * br);
        SetColor(cr, Hex(0x05020f));
        cairo_fill(cr);
    }
    Gloss(cr, cx - br * 0.36, cy - br * 0.5, br * 0.34, br * 0.2, 0.6, -0.6);
    Circle(cr, cx, cy, br);
    cairo_set_line_width(cr, 3);
    SetColor(cr, {1, 1, 1}, 0.9);
    cairo_stroke(cr);
}

void BombIcon(cairo_t* cr, double cx, double cy, double r) {
    const double br = r * 0.46, bx = cx - r * 0.06, by = cy + r * 0.1;
    SoftShadow(
        cr, [=](cairo_t* c) { Circle(c, bx, by + 3, br); }, 0, 0, 4, 0.5);
    Circle(cr, bx, by, br);
    SourceRadial(cr, bx - br * 0.35, by - br * 0.4, 0, bx, by, br,
                 {{0, Hex(0x6a7090)}, {0.45, Hex(0x2a2d42)}, {1, Hex(0x0c0d16)}});
    cairo_fill(cr);
    Gloss(cr, bx - br * 0.38, by - br * 0.45, br * 0.32, br * 0.18, 0.6, -0.7);
    Circle(cr, bx, by, br);
    cairo_set_line_width(cr, 3);
    SetColor(cr, {1, 1, 1}, 0.9);
    cairo_stroke(cr);
    // The cap and the burning fuse.
    cairo_save(cr);
    cairo_translate(cr, bx + br * 0.62, by - br * 0.72);
    cairo_rotate(cr, kPi / 4);
    RoundedRect(cr, -r * 0.09, -r * 0.08, r * 0.18, r * 0.14, 2);
    SetColor(cr, kMachineSteelLight);
    cairo_fill(cr);
    cairo_restore(cr);
    const double fx = cx + r * 0.5, fy = cy - r * 0.55;
    cairo_move_to(cr, bx + br * 0.75, by - br * 0.85);
    cairo_curve_to(cr, bx + br * 0.95, by - br * 1.2, fx - r * 0.1, fy + r * 0.05, fx, fy);
    cairo_set_line_width(cr, r * 0.06);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    SetColor(cr, Hex(0xf4d9a6));
    cairo_stroke(cr);
    Glow(cr, fx, fy, r * 0.22, Hex(0xffb02e), 0.95);
    Twinkle(cr, fx, fy, r * 0.16, Hex(0xfff8d0), 1);
}

// The count on a boost button: a gold disc with a dark rim (the digits are a label over it).
void CountBadge(cairo_t* cr, double w, double h) {
    const double cx = w / 2, cy = h / 2 - 1.5, r = w / 2 - 4;
    SoftShadow(
        cr, [=](cairo_t* c) { Circle(c, cx, cy + 2, r); }, 0, 0, 3, 0.5);
    Circle(cr, cx, cy, r);
    SetColor(cr, Hex(0x2a1a5a));
    cairo_fill(cr);
    const double fr = r - 5;
    Circle(cr, cx, cy, fr);
    SourceLinear(cr, 0, cy - fr, 0, cy + fr,
                 {{0, Hex(0xfff0a0)}, {0.5, Hex(0xffb81e)}, {1, Hex(0xe07a0a)}});
    cairo_fill(cr);
    Gloss(cr, cx, cy - fr * 0.5, fr * 0.68, fr * 0.36, 0.5);
    (void)h;
}

// The drawer: a glass panel with its rounded side to the right, where it slides out from.
void Drawer(cairo_t* cr, double w, double h) {
    const double r = 46;
    Shape panel = [=](cairo_t* c) {
        cairo_new_sub_path(c);
        cairo_move_to(c, 0, 6);
        cairo_arc(c, w - r - 6, r + 6, r, -kPi / 2, 0);
        cairo_arc(c, w - r - 6, h - r - 10, r, 0, kPi / 2);
        cairo_line_to(c, 0, h - 10);
        cairo_close_path(c);
    };
    SoftShadow(cr, panel, 2, 5, 8, 0.6);
    panel(cr);
    SourceLinear(cr, 0, 0, w, 0,
                 {{0, Hex(0x2a1a6a), 0.95}, {0.7, Hex(0x4a2ea0), 0.95}, {1, Hex(0x6a46d0), 0.95}});
    cairo_fill(cr);
    InnerShadow(cr, panel, 2, 4, 14, 0.4);
    Rim(cr, panel, 3, 0, 0, w, h, Hex(0xc8b4ff), 0.8, {0, 0, 0}, 0.3);
}

// The close tab: a small violet disc with a chevron pointing back into the wall.
void CloseTab(cairo_t* cr, double w, double h) {
    const double r = RoundButton(cr, w, h, Hex(0x7a4ee0));
    const double cx = w / 2 - r * 0.06, cy = h / 2 - 2;
    Shape chevron = [=](cairo_t* c) {
        RoundedPolygon(
            c,
            {cx + r * 0.22, cy - r * 0.5, cx + r * 0.4, cy - r * 0.32, cx, cy, cx + r * 0.4,
             cy + r * 0.32, cx + r * 0.22, cy + r * 0.5, cx - r * 0.28, cy},
            r * 0.05);
    };
    Icon(cr, chevron, Hex(0x2a1a5a));
}

}  // namespace

void RegisterBoostArt() {
    Sprite::Register("Sprites/Level/gearArm", {200, 96}, GearArm);
    Sprite::Register("Sprites/Level/gearSweep", {200, 200}, GearSweep);
    Sprite::Register("Sprites/Level/teslaPost", {84, 84}, TeslaPost);
    Sprite::Register("Sprites/Level/teslaGlow", {180, 180}, TeslaGlow);
    Sprite::Register("Sprites/Level/teslaIdle", {40, 16}, TeslaIdle);
    BoostButton("Sprites/UI/boostBigWin", Hex(0x1bc08e), WideCupIcon);
    BoostButton("Sprites/UI/boostBowlingBall", kBlue, BowlingIcon);
    BoostButton("Sprites/UI/boostBomb", kRed, BombIcon);
    Sprite::Register("Sprites/UI/boostBadge", {80, 80}, CountBadge);
    Sprite::Register("Sprites/UI/boostDrawer", {320, 620}, Drawer);
    Sprite::Register("Sprites/UI/boostClose", {90, 90}, CloseTab);
}

namespace {
// The sprite registry is a function-local static, so it is ready whenever this runs.
const bool kRegistered = (RegisterBoostArt(), true);
}  // namespace

}  // namespace zv::art
