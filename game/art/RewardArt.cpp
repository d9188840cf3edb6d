// The daily reward table (its panel, day cards, claimed marks, total slots) and the prizes
// that fly or pop out of it and of the gift box: coins, the big-win glass and the gift itself.
#include <cmath>

#include "engine/render/Sprite.h"
#include "game/art/ArtKit.h"
#include "game/art/Palette.h"

namespace zv::art {

namespace {

void TablePanel(cairo_t* cr, double w, double h) {
    const double band = 200, b = 38;  // the title band's height, the body's inset
    Shape body = FramedPanel(
        cr, w, h, {{0, Hex(0xffe38a)}, {0.4, Hex(0xffb83a)}, {1, Hex(0xd8741a)}},
        {{0, Hex(0x3a2e8e)}, {0.5, Hex(0x2c237a)}, {1, Hex(0x1e1658)}}, 10, 16, 0.7, 0.9);
    // The clip holds from here to the restore. It keeps the header, glow and small stars inside
    // the body's rounded outline and off the gold frame.
    cairo_save(cr);
    body(cr);
    cairo_clip(cr);
    // The title band, a warm sunrise over the night-blue body.
    HeaderBand(cr, w, b, band);
    // The glow's radius is 0.6 of the width, 576 on a 960-unit panel, so it reaches past both
    // sides and relies on the clip.
    Glow(cr, w / 2, h * 0.55, w * 0.6, Hex(0x6a5ae0), 0.22);
    Rng rng(7);
    for (int i = 0; i < 26; ++i) {
        // Stars start 40 units below the title band: at 960 by 1580 they fall in x 38 to 922 and y
        // 278 to 1542.
        double x = rng.Range(b, w - b), y = rng.Range(b + band + 40, h - b);
        Twinkle(cr, x, y, rng.Range(3, 8), {1, 1, 1}, rng.Range(0.15, 0.4));
    }
    cairo_restore(cr);
    InnerShadow(cr, body, -3, -6, 18, 0.35);
    Twinkle(cr, w - b - 44, b + 40, 20, {1, 1, 1}, 0.85);
    Twinkle(cr, b + 48, b + band - 44, 13, {1, 1, 1}, 0.6);
}

// A day card: a light face with a coloured tab across its top for the day's name.
void DayCard(cairo_t* cr, double w, double h, Rgb tab, Rgb face) {
    const double m = 8, r = 34, tabH = 58;
    // The extra 6 taken off the height makes room for the shadow: at height 270 the card spans y 8
    // to 256, with 14 units left below against 8 above.
    Shape card = [=](cairo_t* c) { RoundedRect(c, m, m, w - 2 * m, h - 2 * m - 6, r); };
    SoftShadow(cr, card, 0, 6, 9, 0.6);
    card(cr);
    SourceLinear(cr, 0, m, 0, h - m,
                 {{0, Lighten(face, 0.35)}, {0.6, face}, {1, Darken(face, 0.2)}});
    cairo_fill(cr);
    cairo_save(cr);
    card(cr);
    cairo_clip(cr);
    // The tab is a plain rectangle from the sprite's top edge; the clip to the card gives it its
    // rounded upper corners. Its height is fixed, so wide and narrow cards have matching tabs.
    cairo_rectangle(cr, 0, 0, w, m + tabH);
    SourceLinear(cr, 0, m, 0, m + tabH, {{0, Lighten(tab, 0.3)}, {1, Darken(tab, 0.12)}});
    cairo_fill(cr);
    cairo_rectangle(cr, 0, m + tabH, w, 4);
    SetColor(cr, Darken(tab, 0.45), 0.6);
    cairo_fill(cr);
    // The glow sits near the middle of the face under the tab, at y 168 for a height of 270. On
    // the 790-unit card its radius is about 332, far taller than the card, and the clip cuts it.
    Glow(cr, w / 2, m + tabH + (h - tabH) * 0.48, w * 0.42, {1, 1, 1}, 0.35);
    cairo_restore(cr);
    InnerShadow(cr, card, 0, 5, 10, 0.3, Darken(face, 0.6));
    Rim(cr, card, 3, 0, m, 0, h, {1, 1, 1}, 0.85, {0, 0, 0}, 0.2);
    card(cr);
    cairo_set_line_width(cr, 2.5);
    SetColor(cr, Darken(face, 0.55), 0.8);
    cairo_stroke(cr);
}

// The claimed mark: a green disc with a white tick.
void Check(cairo_t* cr, double w, double h) {
    double cx = w / 2, cy = h / 2 - 2, r = w / 2 - 8;
    SoftShadow(
        cr, [=](cairo_t* c) { Circle(c, cx, cy + 3, r); }, 0, 0, 5, 0.55);
    Circle(cr, cx, cy, r);
    SetColor(cr, {1, 1, 1});
    cairo_fill(cr);
    // The green disc is 6 units smaller than the white one beneath, which leaves a white border.
    // At 120 units the radii are 46 and 52.
    double fr = r - 6;
    Circle(cr, cx, cy, fr);
    SourceLinear(cr, 0, cy - fr, 0, cy + fr,
                 {{0, Lighten(kGreen, 0.35)}, {0.5, kGreen}, {1, Darken(kGreen, 0.3)}});
    cairo_fill(cr);
    Gloss(cr, cx, cy - fr * 0.5, fr * 0.7, fr * 0.38, 0.45);
    Icon(
        cr,
        [=](cairo_t* c) {
            double t = fr * 0.13;
            // The first stroke ends where the second begins, at (cx - 0.13fr, cy + 0.36fr), so
            // both calls must keep that point in common.
            Capsule(c, cx - fr * 0.46, cy + fr * 0.02, cx - fr * 0.13, cy + fr * 0.36, t);
            Capsule(c, cx - fr * 0.13, cy + fr * 0.36, cx + fr * 0.5, cy - fr * 0.34, t);
        },
        Darken(kGreen, 0.5), 3);
}

// A gold coin with a star struck into its face.
void Coin(cairo_t* cr, double w, double h) {
    double cx = w / 2, cy = h / 2 - 2, r = std::min(w, h) / 2 - 7;
    SoftShadow(
        cr, [=](cairo_t* c) { Circle(c, cx, cy + 3, r); }, 0, 0, 5, 0.5);
    Circle(cr, cx, cy, r);
    SourceLinear(cr, 0, cy - r, 0, cy + r, {{0, Hex(0xffe066)}, {1, kPrizeGoldDeep}});
    cairo_fill(cr);
    // The face takes 0.8 of the radius; the rest shows as the rim. At 120 units that is 42.4 out
    // of 53.
    double fr = r * 0.8;
    Circle(cr, cx, cy, fr);
    SourceLinear(cr, cx - fr, cy - fr, cx + fr, cy + fr,
                 {{0, Hex(0xfff2a0)}, {0.5, kPrizeGold}, {1, Hex(0xf29a10)}});
    cairo_fill(cr);
    Shape star = [=](cairo_t* c) {
        Star(c, cx, cy + fr * 0.04, fr * 0.62, fr * 0.3, 5, fr * 0.06);
    };
    cairo_save(cr);
    // A dark star is drawn first, shifted right and down, and shows as a thin shadow beside the
    // bright one. The restore undoes the shift before the second star.
    cairo_translate(cr, 1.5, 2);
    star(cr);
    SetColor(cr, Hex(0xa85a00), 0.55);
    cairo_fill(cr);
    cairo_restore(cr);
    star(cr);
    SourceLinear(cr, 0, cy - fr, 0, cy + fr, {{0, Hex(0xfffbe0)}, {1, Hex(0xffcf3a)}});
    cairo_fill(cr);
    cairo_save(cr);
    Circle(cr, cx, cy, r);
    cairo_clip(cr);
    Gloss(cr, cx - r * 0.15, cy - r * 0.5, r * 0.65, r * 0.35, 0.45, -0.3);
    cairo_restore(cr);
    // The outline waits until the clip is gone: a stroke lies half outside its path, so clipping
    // to the same circle would cut its width from 3 to 1.5.
    Circle(cr, cx, cy, r);
    cairo_set_line_width(cr, 3);
    SetColor(cr, Hex(0x9a4a00));
    cairo_stroke(cr);
    Twinkle(cr, cx + r * 0.55, cy - r * 0.55, r * 0.28, {1, 1, 1}, 0.9);
}

// The big-win boost: a tall sparkling glass of gold.
void GlassBoost(cairo_t* cr, double w, double h) {
    // The glass narrows downwards: at 100 by 140 it is 80 wide at the top and 56 at the base.
    double cx = w / 2, top = h * 0.08, bottom = h * 0.9, tw = w * 0.4, bw = w * 0.28;
    Shape glass = [=](cairo_t* c) {
        RoundedPolygon(c, {cx - tw, top, cx + tw, top, cx + bw, bottom, cx - bw, bottom}, 12);
    };
    SoftShadow(cr, glass, 0, 5, 8, 0.5);
    glass(cr);
    SourceLinear(cr, cx - tw, 0, cx + tw, 0,
                 {{0, Hex(0xbfe9ff), 0.9}, {0.5, Hex(0xeefaff), 0.95}, {1, Hex(0x8fc8ef), 0.9}});
    cairo_fill(cr);
    // The gold drink fills it two thirds up.
    cairo_save(cr);
    glass(cr);
    cairo_clip(cr);
    // The level is measured from the top, so a larger factor means less drink. At height 140 the
    // glass spans y 11.2 to 126 and the drink starts at about 45.6.
    double level = top + (bottom - top) * 0.3;
    cairo_rectangle(cr, 0, level, w, h);
    SourceLinear(cr, 0, level, 0, bottom, {{0, Hex(0xffe066)}, {1, Hex(0xf08a00)}});
    cairo_fill(cr);
    // The surface is as wide as the glass's mouth, 40 to each side at width 100, while the glass
    // is only about 36 there; the clip trims the ends.
    Ellipse(cr, cx, level, tw, 6);
    SetColor(cr, Hex(0xfff4b0));
    cairo_fill(cr);
    Rng rng(3);
    // The commas make the circle, its colour and its fill one statement, so all three repeat
    // without braces. With semicolons instead, only the circle would be in the loop.
    for (int i = 0; i < 7; ++i)
        Circle(cr, rng.Range(cx - bw, cx + bw), rng.Range(level + 14, bottom - 10),
               rng.Range(3, 6)),
            SetColor(cr, {1, 1, 1}, 0.55), cairo_fill(cr);
    cairo_rectangle(cr, cx - tw * 0.62, top, tw * 0.22, bottom - top);
    SetColor(cr, {1, 1, 1}, 0.45);
    cairo_fill(cr);
    cairo_restore(cr);
    glass(cr);
    cairo_set_line_width(cr, 4);
    SetColor(cr, Hex(0x2a5a8a));
    cairo_stroke(cr);
    Star(cr, cx, level + (bottom - level) * 0.48, w * 0.16, w * 0.075, 5, 2);
    SetColor(cr, {1, 1, 1}, 0.95);
    cairo_fill(cr);
    Twinkle(cr, cx + tw * 0.9, top + 6, w * 0.14, {1, 1, 1}, 0.95);
}

// A gift box: a red box, a gold ribbon both ways and a bow on its lid.
void GiftBox(cairo_t* cr, double w, double h) {
    const Rgb red = Hex(0xf0384a);
    // Lid and box are stacked from shared measures: at 420 units the lid spans y 151.2 to 214.2
    // and the box goes on to 378. The box is narrower than the lid by 16.8 on each side.
    double x = w * 0.13, bw = w * 0.74, lidY = h * 0.36, lidH = h * 0.15, boxY = lidY + lidH;
    double boxH = h * 0.9 - boxY, in = w * 0.04;
    // The box starts 4 units above the lid's lower edge, and the lid is painted over it later, so
    // no seam shows between them.
    Shape box = [=](cairo_t* c) { RoundedRect(c, x + in, boxY - 4, bw - 2 * in, boxH, 18); };
    Shape lid = [=](cairo_t* c) { RoundedRect(c, x, lidY, bw, lidH, 16); };
    // One outline round both parts casts a single shadow, so the lid throws none on the box.
    SoftShadow(
        cr, [=](cairo_t* c) { RoundedRect(c, x, lidY, bw, boxY + boxH - lidY, 20); }, 0, 10, 16,
        0.4);
    box(cr);
    SourceLinear(cr, x, 0, x + bw, 0, {{0, Lighten(red, 0.2)}, {0.6, red}, {1, Darken(red, 0.35)}});
    cairo_fill(cr);
    InnerShadow(cr, box, 0, 8, 20, 0.35, Darken(red, 0.7));
    lid(cr);
    SourceLinear(cr, 0, lidY, 0, lidY + lidH, {{0, Lighten(red, 0.35)}, {1, Darken(red, 0.15)}});
    cairo_fill(cr);
    // The ribbons.
    double rw = bw * 0.17;
    // This paints at once on the current context, under whatever clip is set. Both calls use the
    // same centre and width, so the band on the lid lines up with the one on the box.
    auto ribbon = [&](double rx, double ry, double rwid, double rhei) {
        cairo_rectangle(cr, rx, ry, rwid, rhei);
        SourceLinear(cr, rx, 0, rx + rwid, 0,
                     {{0, Hex(0xfff2a0)}, {0.5, kRibbon}, {1, Hex(0xe09a10)}});
        cairo_fill(cr);
    };
    cairo_save(cr);
    box(cr);
    cairo_clip(cr);
    ribbon(w / 2 - rw / 2, boxY - 4, rw, boxH);
    cairo_restore(cr);
    // The lid needs a save and clip of its own, because cairo can only narrow a clip, and the
    // box's would hide most of the lid.
    cairo_save(cr);
    lid(cr);
    cairo_clip(cr);
    ribbon(w / 2 - rw / 2, lidY, rw, lidH);
    cairo_rectangle(cr, x, lidY + lidH - 6, bw, 6);
    SetColor(cr, Darken(red, 0.55), 0.5);
    cairo_fill(cr);
    Gloss(cr, w * 0.38, lidY + lidH * 0.3, bw * 0.3, lidH * 0.3, 0.5);
    cairo_restore(cr);
    Rim(cr, lid, 3, 0, lidY, 0, lidY + lidH, {1, 1, 1}, 0.7, {0, 0, 0}, 0.2);
    // The bow: two loops and two tails over the lid's middle.
    double bx = w / 2, by = lidY + 4;
    Shape loops = [=](cairo_t* c) {
        cairo_new_sub_path(c);
        cairo_move_to(c, bx, by);
        // Each loop is a single curve that starts and ends at the knot; its two control points
        // pull it out to a teardrop. The second loop mirrors the first about bx.
        cairo_curve_to(c, bx - w * 0.34, by - h * 0.34, bx - w * 0.36, by + h * 0.02, bx, by);
        cairo_close_path(c);
        cairo_new_sub_path(c);
        cairo_move_to(c, bx, by);
        cairo_curve_to(c, bx + w * 0.34, by - h * 0.34, bx + w * 0.36, by + h * 0.02, bx, by);
        cairo_close_path(c);
    };
    SoftShadow(cr, loops, 0, 4, 6, 0.4);
    loops(cr);
    SourceLinear(cr, 0, by - h * 0.25, 0, by,
                 {{0, Hex(0xfff2a0)}, {0.6, kRibbon}, {1, Hex(0xd88a00)}});
    cairo_fill(cr);
    loops(cr);
    cairo_set_line_width(cr, 3);
    SetColor(cr, Hex(0xa86000));
    cairo_stroke(cr);
    // The knot is painted last to cover the point where the loops meet. Its outline uses the line
    // width of 3 still set from the loops.
    Circle(cr, bx, by, w * 0.055);
    SourceLinear(cr, 0, by - 20, 0, by + 20, {{0, Hex(0xfff2a0)}, {1, Hex(0xe09a10)}});
    cairo_fill_preserve(cr);
    SetColor(cr, Hex(0xa86000));
    cairo_stroke(cr);
    Twinkle(cr, x + bw * 0.92, lidY - 6, w * 0.06, {1, 1, 1}, 0.95);
    Twinkle(cr, x + 20, boxY + boxH * 0.75, w * 0.035, {1, 1, 1}, 0.7);
}

// A dark slot for a total or the countdown, pressed into the panel.
void Slot(cairo_t* cr, double w, double h) {
    // The radius is half of the slot's inner height, 41 of 82 at height 90, so the ends are full
    // half circles.
    double r = (h - 8) / 2;
    Shape slot = [=](cairo_t* c) { RoundedRect(c, 4, 4, w - 8, h - 8, r); };
    slot(cr);
    SetColor(cr, Hex(0x120c38), 0.85);
    cairo_fill(cr);
    InnerShadow(cr, slot, -3, -5, 12, 0.8, Hex(0x05020f));
    slot(cr);
    cairo_set_line_width(cr, 3);
    // The edge is darker at the top and lighter at the bottom, the reverse of a raised button,
    // which makes the slot look pressed in.
    SourceLinear(cr, 0, 4, 0, h - 4, {{0, Hex(0x4a3ea0), 0.9}, {1, Hex(0xa898ff), 0.9}});
    cairo_stroke(cr);
}

// The round stage the gift stands on: the result panel's night blue with a glowing rim, so
// that whatever the panel shows in its middle stays behind the gift.
void GiftPlate(cairo_t* cr, double w, double h) {
    // The 22 units kept free hold the glow: at 560 the plate's radius is 258 and the glow's 278,
    // which ends 2 units before the sprite's edge.
    double cx = w / 2, cy = h / 2, r = std::min(w, h) / 2 - 22;
    Glow(cr, cx, cy, r + 20, Hex(0xb8acff), 0.55);
    Circle(cr, cx, cy, r);
    // The inner circle sits 0.2r above the centre, so the lightest blue is in the upper part and
    // the plate seems lit from above.
    SourceRadial(cr, cx, cy - r * 0.2, r * 0.1, cx, cy, r,
                 {{0, Hex(0x4a3cae)}, {0.7, Hex(0x2c237a)}, {1, Hex(0x221a60)}});
    cairo_fill(cr);
    Shape disc = [=](cairo_t* c) { Circle(c, cx, cy, r); };
    InnerShadow(cr, disc, 0, 6, 16, 0.45);
    Circle(cr, cx, cy, r);
    cairo_set_line_width(cr, 5);
    SourceLinear(cr, 0, cy - r, 0, cy + r, {{0, Hex(0xfff2a0)}, {1, Hex(0xe09a10)}});
    cairo_stroke(cr);
}

void RegisterRewardArt() {
    Sprite::Register("Sprites/Reward/table", {960, 1580}, TablePanel);
    // The three day cards share one painter, which takes the tab's colour first and then the
    // face's.
    Sprite::Register("Sprites/Reward/day", {250, 270}, [](cairo_t* cr, double w, double h) {
        DayCard(cr, w, h, kIndigo, Hex(0xd8d2ff));
    });
    Sprite::Register("Sprites/Reward/dayBoost", {250, 270}, [](cairo_t* cr, double w, double h) {
        DayCard(cr, w, h, kTeal, Hex(0xc8f4ef));
    });
    Sprite::Register("Sprites/Reward/dayGrand", {790, 270}, [](cairo_t* cr, double w, double h) {
        DayCard(cr, w, h, kPink, Hex(0xffe6a0));
    });
    Sprite::Register("Sprites/Reward/claimed", {120, 120}, Check);
    Sprite::Register("Sprites/Reward/coin", {120, 120}, Coin);
    Sprite::Register("Sprites/Reward/glass", {100, 140}, GlassBoost);
    Sprite::Register("Sprites/Reward/gift", {420, 420}, GiftBox);
    Sprite::Register("Sprites/Reward/giftPlate", {560, 560}, GiftPlate);
    Sprite::Register("Sprites/Reward/slot", {260, 90}, Slot);
}

// The sprite registry is a function-local static, so it is ready whenever this runs.
const bool kRegistered = (RegisterRewardArt(), true);

}  // namespace
}  // namespace zv::art
