// The art of the level select and the ball shop: level discs, the trail between them, coins,
// the scroll arrows, the shop's cards and the glow on the chosen skin.
#include <cmath>
#include <string>

#include "engine/render/Sprite.h"
#include "game/art/ArtKit.h"
#include "game/art/Palette.h"

namespace zv::art {

namespace {

// An arrow pointing up (dir -1) or down (dir 1) on screen.
void ArrowIcon(cairo_t* cr, double cx, double cy, double r, Rgb base, double dir) {
    Icon(
        cr,
        [=](cairo_t* c) {
            // Multiplying the vertical offsets by dir flips the head. With cy 0 and r 100, an up
            // arrow has its tip at -50 and its base at 5; a down arrow has them at 50 and -5.
            double tip = cy + dir * r * 0.5, back = cy - dir * r * 0.05;
            RoundedPolygon(c, {cx, tip, cx + r * 0.48, back, cx - r * 0.48, back}, r * 0.1);
            cairo_new_sub_path(c);
            // A rectangle is placed by its top edge, which is the head's base for an up arrow and
            // the tail's end for a down arrow; min takes whichever is higher on screen. The extra
            // unit makes the shaft overlap the head.
            RoundedRect(c, cx - r * 0.16, std::min(back, cy - dir * r * 0.5) - 1, r * 0.32,
                        r * 0.55 + 2, r * 0.06);
        },
        Darken(base, 0.45), r * 0.05);
}

void BackIcon(cairo_t* cr, double cx, double cy, double r, Rgb base) {
    Icon(
        cr,
        [=](cairo_t* c) {
            RoundedPolygon(
                c, {cx - r * 0.5, cy, cx - r * 0.02, cy - r * 0.44, cx - r * 0.02, cy + r * 0.44},
                r * 0.08);
            cairo_new_sub_path(c);
            // The shaft starts 0.08r inside the head, where the head is still taller than the
            // shaft, so its rounded left corners stay hidden.
            RoundedRect(c, cx - r * 0.1, cy - r * 0.15, r * 0.56, r * 0.3, r * 0.08);
        },
        Darken(base, 0.45), r * 0.05);
}

void CloseIcon(cairo_t* cr, double cx, double cy, double r, Rgb base) {
    Icon(
        cr,
        [=](cairo_t* c) {
            // Both the close and the cancel button use this cross, so a change here shows on both.
            double a = r * 0.34, t = r * 0.12;
            Capsule(c, cx - a, cy - a, cx + a, cy + a, t);
            cairo_new_sub_path(c);
            Capsule(c, cx + a, cy - a, cx - a, cy + a, t);
        },
        Darken(base, 0.45), r * 0.05);
}

void CheckIcon(cairo_t* cr, double cx, double cy, double r, Rgb base) {
    Icon(
        cr,
        [=](cairo_t* c) {
            double t = r * 0.12;
            // The two strokes share the point (cx - 0.1r, cy + 0.32r); move it in both calls or
            // the tick comes apart.
            Capsule(c, cx - r * 0.4, cy + r * 0.02, cx - r * 0.1, cy + r * 0.32, t);
            cairo_new_sub_path(c);
            Capsule(c, cx - r * 0.1, cy + r * 0.32, cx + r * 0.44, cy - r * 0.3, t);
        },
        Darken(base, 0.45), r * 0.05);
}

void GiftIcon(cairo_t* cr, double cx, double cy, double r, Rgb base) {
    Icon(
        cr,
        [=](cairo_t* c) {
            RoundedRect(c, cx - r * 0.42, cy - r * 0.12, r * 0.84, r * 0.56, r * 0.06);
            cairo_new_sub_path(c);
            RoundedRect(c, cx - r * 0.5, cy - r * 0.32, r * 1.0, r * 0.18, r * 0.05);
            cairo_new_sub_path(c);
            // Each loop's centre is as far from the middle as the loop is wide to one side, 0.17r,
            // so the two just touch at cx.
            Ellipse(c, cx - r * 0.17, cy - r * 0.44, r * 0.17, r * 0.1);
            cairo_new_sub_path(c);
            Ellipse(c, cx + r * 0.17, cy - r * 0.44, r * 0.17, r * 0.1);
        },
        Darken(base, 0.45), r * 0.05);
    // The ribbon across the box.
    SetColor(cr, Darken(base, 0.1));
    // The ribbon has a colour of its own and so is painted after the icon. It runs from the lid's
    // top at -0.32r to the box's bottom at 0.44r, which gives the height of 0.76r.
    cairo_rectangle(cr, cx - r * 0.07, cy - r * 0.32, r * 0.14, r * 0.76);
    cairo_fill(cr);
}

// A level disc: a glossy face with a thick bright rim, the number drawn over it by a label.
void LevelDisc(cairo_t* cr, double w, double h, Rgb base, bool locked) {
    double r = RoundButton(cr, w, h, base);
    double cx = w / 2, cy = h / 2 - std::min(w, h) * 0.0175;
    // A locked disc is a dull slate with a darker ring, so the open ones stand out.
    if (locked) {
        // The ring's stroke covers 0.90r to 0.96r, just inside the edge of the radius that
        // RoundButton returned.
        Circle(cr, cx, cy, r * 0.93);
        cairo_set_line_width(cr, r * 0.06);
        SetColor(cr, Darken(base, 0.35), 0.6);
        cairo_stroke(cr);
    }
}

// The reward art has its own Coin with other colours and sizes. Both are in unnamed namespaces, so
// they do not clash, and a change to one leaves the other as it is.
void Coin(cairo_t* cr, double w, double h) {
    double cx = w / 2, cy = h / 2, r = std::min(w, h) / 2 - 4;
    SoftShadow(
        cr, [=](cairo_t* c) { Circle(c, cx, cy + 2, r); }, 0, 0, 3, 0.45);
    Circle(cr, cx, cy, r);
    SourceLinear(cr, 0, cy - r, 0, cy + r, {{0, Hex(0xfff0a0)}, {0.5, kGold}, {1, Hex(0xc07a10)}});
    cairo_fill(cr);
    Circle(cr, cx, cy, r * 0.74);
    // The inner disc is shaded dark to light, the reverse of the rim, so the face looks sunk.
    SourceLinear(cr, 0, cy - r, 0, cy + r, {{0, Hex(0xd89420)}, {1, Hex(0xffe070)}});
    cairo_fill(cr);
    Star(cr, cx, cy, r * 0.48, r * 0.22, 5, r * 0.04);
    SetColor(cr, Hex(0xfff6c8));
    cairo_fill(cr);
    Gloss(cr, cx - r * 0.2, cy - r * 0.45, r * 0.5, r * 0.25, 0.5, -0.4);
}

void PathDot(cairo_t* cr, double w, double h) {
    double cx = w / 2, cy = h / 2, r = std::min(w, h) / 2 - 3;
    // In a 36-unit sprite r is 15: the glow's radius of 18 just reaches the edge and the solid
    // dot's radius is 9.
    Glow(cr, cx, cy, r + 3, Hex(0xb8c0ff), 0.35);
    Circle(cr, cx, cy, r * 0.6);
    SetColor(cr, Hex(0xe8ecff), 0.85);
    cairo_fill(cr);
}

// A shop card: a translucent rounded glass panel, so the glow behind a chosen skin shows.
void Card(cairo_t* cr, double w, double h) {
    const double m = 8, r = 42;
    Shape frame = [=](cairo_t* c) { RoundedRect(c, m, m, w - 2 * m, h - 2 * m, r); };
    frame(cr);
    // The alpha stays between 0.5 and 0.6 all the way down, which lets a glow drawn behind the
    // card come through.
    SourceLinear(cr, 0, m, 0, h - m,
                 {{0, Hex(0x6a5ae0), 0.55}, {0.6, Hex(0x3a2e8e), 0.5}, {1, Hex(0x221a60), 0.6}});
    cairo_fill(cr);
    Rim(cr, frame, 4, 0, m, 0, h, {1, 1, 1}, 0.55, {0, 0, 0}, 0.25);
    Twinkle(cr, w - m - 34, m + 34, 12, {1, 1, 1}, 0.6);
}

// Soft rays and a warm halo: drawn behind the chosen skin.
void ShineRays(cairo_t* cr, double w, double h) {
    double cx = w / 2, cy = h / 2, r = std::min(w, h) / 2;
    const int rays = 14;
    for (int i = 0; i < rays; ++i) {
        // Each ray reaches 22% of the spacing to either side of its angle, so it fills 44%: with
        // 14 rays that is about 11 degrees of light and 14 of gap.
        double a = i * kTwoPi / rays, da = kTwoPi / rays * 0.22;
        // Starting at the centre makes cairo join it to the arc, which gives a wedge. The wedges
        // gather in one path and are filled together below.
        cairo_move_to(cr, cx, cy);
        cairo_arc(cr, cx, cy, r, a - da, a + da);
        cairo_close_path(cr);
    }
    // The last stop is fully transparent at r, so the rays fade out instead of ending in a hard
    // arc.
    SourceRadial(cr, cx, cy, 0, cx, cy, r,
                 {{0, Hex(0xfff2a0), 0.85}, {0.45, Hex(0xffd060), 0.45}, {1, Hex(0xffb040), 0}});
    cairo_fill(cr);
    Glow(cr, cx, cy, r * 0.62, Hex(0xfff0b0), 0.8);
}

void Banner(cairo_t* cr, double w, double h) {
    double r = h / 2 - 4;
    // At height 110 the banner spans y 4 to 102, leaving 8 units below for the shadow, which is
    // shifted down by 5.
    Shape s = [=](cairo_t* c) { RoundedRect(c, 4, 4, w - 8, h - 12, r); };
    SoftShadow(cr, s, 0, 5, 8, 0.5);
    s(cr);
    SourceLinear(cr, 0, 4, 0, h, {{0, Hex(0x4a3ca8), 0.92}, {1, Hex(0x261c70), 0.92}});
    cairo_fill(cr);
    Rim(cr, s, 3, 0, 4, 0, h, {1, 1, 1}, 0.6, {0, 0, 0}, 0.3);
}

// This needs no guard against a second call, as its one caller is the initialiser of kRegistered
// below.
void RegisterMenuArtNow() {
    Sprite::Register("Sprites/Menu/levelLocked", {200, 200},
                     [](cairo_t* cr, double w, double h) { LevelDisc(cr, w, h, kSlate, true); });
    Sprite::Register("Sprites/Menu/levelOpen", {200, 200},
                     [](cairo_t* cr, double w, double h) { LevelDisc(cr, w, h, kGreen, false); });
    Sprite::Register("Sprites/Menu/coin", {100, 100}, Coin);
    Sprite::Register("Sprites/Menu/pathDot", {36, 36}, PathDot);
    Sprite::Register("Sprites/Menu/card", {320, 360}, Card);
    Sprite::Register("Sprites/Menu/shine", {420, 420}, ShineRays);
    Sprite::Register("Sprites/Menu/banner", {600, 110}, Banner);
    IconButton("Sprites/Menu/arrowUp", 150, kOrange,
               [](cairo_t* cr, double cx, double cy, double r, Rgb b) {
                   ArrowIcon(cr, cx, cy, r, b, -1);
               });
    IconButton(
        "Sprites/Menu/arrowDown", 150, kOrange,
        [](cairo_t* cr, double cx, double cy, double r, Rgb b) { ArrowIcon(cr, cx, cy, r, b, 1); });
    IconButton("Sprites/Menu/back", 150, kBlue, BackIcon);
    IconButton("Sprites/Menu/close", 130, kRed, CloseIcon);
    IconButton("Sprites/Menu/ok", 200, kGreen, CheckIcon);
    IconButton("Sprites/Menu/cancel", 200, kRed, CloseIcon);
    IconButton("Sprites/Menu/gift", 150, kPink, GiftIcon);
    // The shop button passes no icon painter, so IconButton has to go on accepting null.
    IconButton("Sprites/Menu/shop", 170, kPurple, nullptr);
}

// The comma operator runs the registration and then yields true. The value itself is not used; the
// constant is there for its initialiser, which runs at start-up when this object file is linked
// in.
const bool kRegistered = (RegisterMenuArtNow(), true);

}  // namespace

}  // namespace zv::art
