/*
 * Paints the leaderboard window's pictures with cairo and registers each under its path.
 * RegisterLeaderboardArt pairs a path and a size with a painter, which gets the context, width and
 * height and keeps nothing between calls. The three rows, the three medals and the two windows
 * share one painter each, with small lambdas supplying the colours or the header height. Nothing
 * here runs by itself at start-up, so that function has to be called before the sprites are used;
 * later calls return at once.
 */
#include "game/art/LeaderboardArt.h"

#include <cmath>
#include <string>

#include "engine/render/Sprite.h"
#include "game/art/ArtKit.h"
#include "game/art/Palette.h"

namespace zv::art {

namespace {

// The window's tabs and buttons: rounder than the game's wide button.
constexpr PillLook kTabPill{0.06, 0.42, 5, 4, 6};

// A row: a rounded band in `base`, with a light disc where the place sits and a light frame
// behind the profile picture (their centres are where the rows put them).
void RowBackground(cairo_t* cr, double w, double h, Rgb base) {
    // The margin leaves room inside the sprite for the shadow. At 820 by 150 the band is 806 by
    // 136, so a radius of 34 rounds the corners without making a full pill.
    const double m = 7, r = 34;
    // A Shape retraces its path on each call. That is needed because cairo_fill and cairo_clip
    // both use up the current path, and the band serves for shadow, fill, clip, shade and rim.
    Shape band = [=](cairo_t* c) { RoundedRect(c, m, m, w - 2 * m, h - 2 * m, r); };
    SoftShadow(cr, band, 0, 4, 6, 0.45);
    band(cr);
    SourceLinear(cr, 0, m, 0, h - m,
                 {{0, Lighten(base, 0.22)}, {0.55, base}, {1, Darken(base, 0.22)}});
    cairo_fill(cr);
    cairo_save(cr);
    band(cr);
    cairo_clip(cr);
    RoundedRect(cr, m + 10, m + 6, w - 2 * m - 20, h * 0.36, r * 0.7);
    // The sheen fades out right at its lower edge: at height 150 the rectangle runs from y 13 to
    // 67, and the gradient also ends at 7 + 60 = 67.
    SourceLinear(cr, 0, m, 0, m + h * 0.4, {{0, {1, 1, 1}, 0.32}, {1, {1, 1, 1}, 0.02}});
    cairo_fill(cr);
    // A few faint stars at the free right end of the band.
    Rng rng(static_cast<uint32_t>(base.r * 1000 + base.g * 100 + base.b * 10) + 7);
    // The generator is seeded from the row's colour, so the star pattern goes with the colour. At
    // width 820 the stars keep to x 508 to 780, clear of the disc and the picture frame.
    for (int i = 0; i < 7; ++i)
        Twinkle(cr, rng.Range(w * 0.62, w - 40), rng.Range(28, h - 28), rng.Range(5, 11), {1, 1, 1},
                rng.Range(0.25, 0.55));
    cairo_restore(cr);
    InnerShadow(cr, band, 0, 4, 10, 0.3, Darken(base, 0.6));
    Rim(cr, band, 2.5, 0, m, 0, h - m, {1, 1, 1}, 0.6, {0, 0, 0}, 0.25);

    // The disc and frame sit at fixed distances from the left edge, whatever the width: x 28 to
    // 140 and 162 to 302. At height 150 the frame spans y 5 to 145, slightly more than the band's
    // 7 to 143, so it has to be drawn after the clip is dropped.
    const double cy = h / 2;
    Shape disc = [=](cairo_t* c) { Circle(c, 84, cy, 56); };
    disc(cr);
    SourceLinear(cr, 0, cy - 56, 0, cy + 56, {{0, {1, 1, 1}, 0.95}, {1, Hex(0xdfe2f4), 0.95}});
    cairo_fill(cr);
    InnerShadow(cr, disc, 0, 3, 6, 0.25);
    Shape frame = [=](cairo_t* c) { RoundedRect(c, 232 - 70, cy - 70, 140, 140, 22); };
    SoftShadow(cr, frame, 0, 3, 5, 0.4);
    frame(cr);
    SetColor(cr, {1, 1, 1}, 0.92);
    cairo_fill(cr);
    // This rectangle is inset by 6 on each side, and its radius is smaller by the same 6 (22 to
    // 16), which keeps the white border even round the corners.
    RoundedRect(cr, 232 - 64, cy - 64, 128, 128, 16);
    SetColor(cr, Darken(base, 0.35), 0.55);
    cairo_fill(cr);
}

void Hourglass(cairo_t* cr, double w, double h) {
    const double cx = w / 2, top = h * 0.1, bottom = h * 0.9, half = w * 0.3;
    // The outline goes down the left side, across the base and up the right; closing it draws the
    // flat top. In a 50-unit sprite the glass is 30 wide and narrows to 5 at the neck.
    Shape glass = [=](cairo_t* c) {
        cairo_move_to(c, cx - half, top + h * 0.06);
        cairo_curve_to(c, cx - half, h * 0.42, cx - w * 0.05, h * 0.44, cx - w * 0.05, h / 2);
        cairo_curve_to(c, cx - w * 0.05, h * 0.56, cx - half, h * 0.58, cx - half,
                       bottom - h * 0.06);
        cairo_line_to(c, cx + half, bottom - h * 0.06);
        cairo_curve_to(c, cx + half, h * 0.58, cx + w * 0.05, h * 0.56, cx + w * 0.05, h / 2);
        cairo_curve_to(c, cx + w * 0.05, h * 0.44, cx + half, h * 0.42, cx + half, top + h * 0.06);
        cairo_close_path(c);
    };
    SoftShadow(cr, glass, 0, h * 0.03, h * 0.05, 0.5);
    glass(cr);
    SetColor(cr, Hex(0xe8f4ff), 0.9);
    // Preserving the path lets the stroke below outline the same glass; a plain fill would leave
    // it nothing to draw.
    cairo_fill_preserve(cr);
    cairo_set_line_width(cr, w * 0.04);
    SetColor(cr, kInk, 0.8);
    cairo_stroke(cr);
    // Sand: a heap below, a little left above, and the thread between.
    cairo_move_to(cr, cx - half * 0.8, bottom - h * 0.08);
    cairo_curve_to(cr, cx - half * 0.5, h * 0.66, cx + half * 0.5, h * 0.66, cx + half * 0.8,
                   bottom - h * 0.08);
    cairo_close_path(cr);
    cairo_move_to(cr, cx - half * 0.55, h * 0.36);
    cairo_line_to(cr, cx + half * 0.55, h * 0.36);
    cairo_line_to(cr, cx, h * 0.47);
    cairo_close_path(cr);
    SourceLinear(cr, 0, h * 0.3, 0, bottom, {{0, Hex(0xffd86a)}, {1, Hex(0xf09a1a)}});
    cairo_fill(cr);
    // The thread overlaps the sand at both ends so no gap shows. At height 50 it runs from y 23 to
    // 36, while the upper wedge's tip is at 23.5 and the heap's crest at 35.
    cairo_rectangle(cr, cx - w * 0.012, h * 0.46, w * 0.024, h * 0.26);
    SetColor(cr, Hex(0xf0a020));
    cairo_fill(cr);
    // The wooden caps.
    for (double y : {top, bottom - h * 0.1}) {
        // Drawn last, the caps hide the flat ends of the glass: at height 50 they cover y 5 to 10
        // and 40 to 45, and the glass ends at 8 and 42.
        Shape cap = [=](cairo_t* c) {
            RoundedRect(c, cx - w * 0.4, y, w * 0.8, h * 0.1, h * 0.04);
        };
        cap(cr);
        SourceLinear(cr, 0, y, 0, y + h * 0.1, {{0, Hex(0xc07a3a)}, {1, Hex(0x7a4518)}});
        cairo_fill(cr);
    }
}

void Medal(cairo_t* cr, double w, double h, Rgb light, Rgb base, Rgb dark) {
    // The disc sits above the middle to leave room for the ribbon. At 128 units it ends near y 99
    // and the tails reach about 124.
    const double cx = w / 2, cy = h * 0.44, r = w * 0.33;
    // The ribbon's two tails behind the disc.
    for (int side : {-1, 1}) {
        const double x0 = cx + side * r * 0.25, x1 = cx + side * r * 0.95;
        cairo_move_to(cr, x0 - r * 0.3, cy);
        cairo_line_to(cr, x0 + r * 0.3, cy);
        cairo_line_to(cr, x1 + r * 0.28, h * 0.95);
        // This middle point is higher than its two neighbours, which cuts the notch into the
        // tail's end.
        cairo_line_to(cr, x1, h * 0.86);
        cairo_line_to(cr, x1 - r * 0.28, h * 0.97);
        cairo_close_path(cr);
        SourceLinear(
            cr, 0, cy, 0, h,
            {{0, side < 0 ? Hex(0x3f6cff) : kRed}, {1, side < 0 ? Hex(0x2440b0) : Hex(0xa8142a)}});
        cairo_fill(cr);
    }
    Shape disc = [=](cairo_t* c) { Circle(c, cx, cy, r); };
    SoftShadow(cr, disc, 0, r * 0.08, r * 0.12, 0.55);
    disc(cr);
    SourceLinear(cr, cx - r, cy - r, cx + r * 0.5, cy + r, {{0, light}, {0.5, base}, {1, dark}});
    cairo_fill(cr);
    Circle(cr, cx, cy, r * 0.78);
    // The ring runs from dark to light, against the disc's light to dark, so it looks like a
    // groove.
    SourceLinear(cr, 0, cy - r, 0, cy + r, {{0, dark}, {1, light}});
    cairo_set_line_width(cr, r * 0.07);
    cairo_stroke(cr);
    Shape star = [=](cairo_t* c) { Star(c, cx, cy + r * 0.04, r * 0.48, r * 0.22, 5, r * 0.05); };
    star(cr);
    SourceLinear(cr, 0, cy - r * 0.5, 0, cy + r * 0.5, {{0, Lighten(light, 0.5)}, {1, base}});
    cairo_fill_preserve(cr);
    cairo_set_line_width(cr, r * 0.04);
    SetColor(cr, dark);
    cairo_stroke(cr);
    Gloss(cr, cx - r * 0.15, cy - r * 0.5, r * 0.6, r * 0.3, 0.45, -0.3);
    Circle(cr, cx, cy, r);
    cairo_set_line_width(cr, r * 0.05);
    SetColor(cr, Darken(dark, 0.35));
    cairo_stroke(cr);
}

// A rounded window: a lit purple frame round a deep night-blue body, a warm header band.
void Window(cairo_t* cr, double w, double h, double band) {
    const double b = 38;  // the body's inset
    Shape body =
        FramedPanel(cr, w, h, {{0, Hex(0xb8acff)}, {0.5, Hex(0x7a68f0)}, {1, Hex(0x4a38b0)}},
                    {{0, Hex(0x342a86)}, {0.5, Hex(0x2a2178)}, {1, Hex(0x1e165a)}}, 10, 18, 0.7);
    cairo_save(cr);
    body(cr);
    cairo_clip(cr);
    Rng rng(29);
    for (int i = 0; i < 40; ++i) {
        // Specks start below the header: for the 980 by 1600 frame with a band of 170, y runs from
        // 208 to 1562. The fixed seed keeps the pattern independent of when it is drawn.
        double x = rng.Range(b, w - b), y = rng.Range(b + band, h - b);
        Circle(cr, x, y, rng.Range(1.2, 3.2));
        SetColor(cr, {1, 1, 1}, rng.Range(0.08, 0.3));
        cairo_fill(cr);
    }
    // A band of zero leaves out the header, and the specks then fill the body from its top.
    if (band > 0) {
        HeaderBand(cr, w, b, band);
    }
    cairo_restore(cr);
    InnerShadow(cr, body, -3, -6, 18, 0.35);
    Twinkle(cr, w - b - 30, b + band * 0.72, 14, {1, 1, 1}, 0.7);
    Twinkle(cr, b + 34, b + 30, 12, {1, 1, 1}, 0.6);
}

// A person's head and shoulders, white, around (cx, cy) at scale s.
void Person(cairo_t* cr, double cx, double cy, double s, Rgb shadow) {
    Icon(
        cr,
        [=](cairo_t* c) {
            // The head ends at cy - 0.04s and the shoulders begin at cy + 0.02s, so a thin gap of
            // 0.06s separates them at any scale.
            Circle(c, cx, cy - s * 0.28, s * 0.24);
            cairo_new_sub_path(c);
            cairo_move_to(c, cx - s * 0.46, cy + s * 0.46);
            cairo_curve_to(c, cx - s * 0.46, cy + s * 0.02, cx - s * 0.2, cy + s * 0.02, cx,
                           cy + s * 0.02);
            cairo_curve_to(c, cx + s * 0.2, cy + s * 0.02, cx + s * 0.46, cy + s * 0.02,
                           cx + s * 0.46, cy + s * 0.46);
            cairo_close_path(c);
        },
        shadow, s * 0.05);
}

void CloseButton(cairo_t* cr, double w, double h) {
    const Rgb base = kRed;
    const double r = RoundButton(cr, w, h, base);
    const double cx = w / 2, cy = h / 2 - std::min(w, h) * 0.035 / 2, a = r * 0.36, t = r * 0.12;
    Icon(
        cr,
        [=](cairo_t* c) {
            Capsule(c, cx - a, cy - a, cx + a, cy + a, t);
            // Dropping the current point keeps cairo from drawing a line between the bars, as it
            // does when an arc follows an open path.
            cairo_new_sub_path(c);
            Capsule(c, cx + a, cy - a, cx - a, cy + a, t);
        },
        Darken(base, 0.45), r * 0.05);
}

void Spinner(cairo_t* cr, double w, double h) {
    const double cx = w / 2, cy = h / 2, ring = w * 0.36;
    const int dots = 12;
    for (int i = 0; i < dots; ++i) {
        // The dots go clockwise from the top, with t rising from 1/12 to 1, so the first is the
        // smallest and faintest and the last the brightest. At width 200 the radius grows from
        // about 7.7 to 15. The 1.0 forces a fractional division, and adding it keeps t above zero.
        const double a = -kPi / 2 + i * kTwoPi / dots, t = (i + 1.0) / dots;
        const double x = cx + ring * std::cos(a), y = cy + ring * std::sin(a);
        const double r = w * (0.035 + 0.04 * t);
        Glow(cr, x, y, r * 2.2, Hex(0xffd86a), 0.35 * t);
        Circle(cr, x, y, r);
        SetColor(cr, Mix(Hex(0x9a8cff), Hex(0xfff2b0), t), 0.25 + 0.75 * t);
        cairo_fill(cr);
    }
}

void CodeBox(cairo_t* cr, double w, double h) {
    Shape box = [=](cairo_t* c) { RoundedRect(c, 8, 8, w - 16, h - 20, 36); };
    SoftShadow(cr, box, 0, 6, 10, 0.5);
    box(cr);
    SourceLinear(cr, 0, 8, 0, h, {{0, Hex(0xffffff)}, {1, Hex(0xe2e4f8)}});
    cairo_fill(cr);
    InnerShadow(cr, box, 0, 5, 12, 0.25);
    cairo_set_line_width(cr, 5);
    const double dash[] = {18, 12};
    cairo_set_dash(cr, dash, 2, 0);
    // The dashed line keeps 16 units inside the box on all four sides; the box's own height leaves
    // 12 units below it for the shadow.
    RoundedRect(cr, 24, 24, w - 48, h - 52, 24);
    SetColor(cr, Hex(0x7a68f0), 0.6);
    cairo_stroke(cr);
    // The dash pattern belongs to the context, so it is cleared here to keep later strokes solid.
    cairo_set_dash(cr, nullptr, 0, 0);
}

}  // namespace

void RegisterLeaderboardArt() {
    static bool registered = false;
    if (registered) return;
    registered = true;
    const float rowW = kLeaderboardRowWidth;
    Sprite::Register(
        "Sprites/Leaderboard/rowRed", {rowW, 150},
        [](cairo_t* cr, double w, double h) { RowBackground(cr, w, h, Hex(0xe8485e)); });
    Sprite::Register(
        "Sprites/Leaderboard/rowBlue", {rowW, 150},
        [](cairo_t* cr, double w, double h) { RowBackground(cr, w, h, Hex(0x4a74f0)); });
    Sprite::Register(
        "Sprites/Leaderboard/rowGreen", {rowW, 150},
        [](cairo_t* cr, double w, double h) { RowBackground(cr, w, h, Hex(0x2fc060)); });
    Sprite::Register("Sprites/Leaderboard/hourglass", {50, 50}, Hourglass);
    Sprite::Register("Sprites/Leaderboard/gold", {128, 128}, [](cairo_t* cr, double w, double h) {
        Medal(cr, w, h, Hex(0xfff0a0), kGold, Hex(0xc07a10));
    });
    Sprite::Register("Sprites/Leaderboard/silver", {128, 128}, [](cairo_t* cr, double w, double h) {
        Medal(cr, w, h, Hex(0xffffff), Hex(0xc8d0dc), Hex(0x7a8498));
    });
    Sprite::Register("Sprites/Leaderboard/bronze", {128, 128}, [](cairo_t* cr, double w, double h) {
        Medal(cr, w, h, Hex(0xffc890), Hex(0xe08a48), Hex(0x8a4a1a));
    });
    Sprite::Register("Sprites/Leaderboard/frame", {980, 1600},
                     [](cairo_t* cr, double w, double h) { Window(cr, w, h, 170); });
    Sprite::Register("Sprites/Leaderboard/panel", {900, 1180},
                     [](cairo_t* cr, double w, double h) { Window(cr, w, h, 150); });
    Sprite::Register("Sprites/Leaderboard/close", {130, 130}, CloseButton);
    Sprite::Register("Sprites/Leaderboard/tab", {390, 120}, [](cairo_t* cr, double w, double h) {
        PillButton(cr, w, h, kTeal, kTabPill);
    });
    Sprite::Register("Sprites/Leaderboard/signIn", {680, 150}, [](cairo_t* cr, double w, double h) {
        const Rgb base = Hex(0x3f6cf0);
        PillButton(cr, w, h, base, kTabPill);
        Person(cr, 80, h / 2 - 6, 62, Darken(base, 0.45));
    });
    Sprite::Register("Sprites/Leaderboard/invite", {rowW, 150},
                     [](cairo_t* cr, double w, double h) {
                         const Rgb base = Hex(0xffa024);
                         cairo_save(cr);
                         // The sprite is as wide as a row, but the button takes only the middle
                         // 72%: at 820 it is 590.4 wide with 114.8 free on either side. Positions
                         // up to the restore count from the button's corner, so the person at x 72
                         // lands at 186.8.
                         cairo_translate(cr, w * 0.14, 8);
                         PillButton(cr, w * 0.72, h - 16, base, kTabPill);
                         Person(cr, 72, (h - 16) / 2 - 6, 56, Darken(base, 0.45));
                         const double br = 17;
                         PlusBadge(cr, 102, (h - 16) / 2 - 26, br, br * 0.15, br * 0.2, br * 0.14);
                         cairo_restore(cr);
                     });
    Sprite::Register("Sprites/Leaderboard/cancel", {420, 130}, [](cairo_t* cr, double w, double h) {
        PillButton(cr, w, h, Hex(0xeb4f6a), kTabPill);
    });
    Sprite::Register("Sprites/Leaderboard/spinner", {200, 200}, Spinner);
    Sprite::Register("Sprites/Leaderboard/codeBox", {700, 220}, CodeBox);
}

}  // namespace zv::art
