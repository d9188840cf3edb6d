// The board: the night-sky backdrop, walls and blocks, the hazards (spikes, the spiked wheel,
// the saw), the goal cup with its glass front and lids, and the drop and re-entry markers.
#include <cmath>
#include <string>

#include "engine/render/Sprite.h"
#include "game/art/ArtKit.h"
#include "game/art/Palette.h"

namespace zv::art {

namespace {

// ---------------------------------------------------------------- backdrop

void Backdrop(cairo_t* cr, double w, double h) {
    // This opaque gradient covers the whole canvas and has to come first: everything after it is
    // blended on top, so a later full fill would hide the clouds, stars and hills.
    cairo_rectangle(cr, 0, 0, w, h);
    SourceLinear(cr, 0, 0, 0, h,
                 {{0, Hex(0x0d1034)},
                  {0.35, Hex(0x1b1850)},
                  {0.7, Hex(0x2e1f66)},
                  {0.9, Hex(0x442a7a)},
                  {1, Hex(0x3a2470)}});
    cairo_fill(cr);
    // Faint nebulae.
    const double clouds[][5] = {{0.18, 0.28, 0.42, 0x5a58d8, 0.13},
                                {0.85, 0.52, 0.38, 0xc45ab8, 0.08},
                                {0.45, 0.1, 0.3, 0x3a8ad8, 0.09},
                                {0.3, 0.72, 0.35, 0x8a4ad0, 0.1},
                                {0.8, 0.15, 0.22, 0x7a6af0, 0.07}};
    // Each row holds centre x, centre y and radius as fractions of the canvas, then colour and
    // alpha. The radius is a fraction of the width and is widened by 1.3: on a 1080-wide canvas
    // the first cloud gets 0.42 * 1080 * 1.3, about 590. The colour sits in a double array, which
    // holds a 24-bit integer exactly, so the cast back loses nothing.
    for (auto& c : clouds)
        Glow(cr, c[0] * w, c[1] * h, c[2] * w * 1.3, Hex(static_cast<uint32_t>(c[3])), c[4]);
    // Stars, denser towards the top.
    Rng rng(1080);
    // The stars and the twinkles below share one generator with a constant seed. Adding, removing
    // or reordering a draw here shifts the values all later draws receive, and so moves the rest
    // of the sky.
    for (int i = 0; i < 190; ++i) {
        // An exponent above 1 pulls values between 0 and 1 towards 0, the top of the canvas. A
        // draw of 0.5 becomes about 0.41, which on a 1920-high canvas puts the star near y = 671
        // instead of 826.
        double x = rng.Range(0, w), y = h * 0.86 * std::pow(rng.Next(), 1.3);
        double r = rng.Range(1.2, 3.2);
        Circle(cr, x, y, r);
        // When i is a multiple of 7 the remainder is zero and the star is pale blue; that gives 28
        // blue stars out of 190, the rest white.
        SetColor(cr, i % 7 ? Rgb{1, 1, 1} : Hex(0xbfd8ff), rng.Range(0.25, 0.75));
        cairo_fill(cr);
    }
    // Twinkle centres keep 40 units from the top and sides and stay in the upper 70% of the
    // height, well above the hills, which are painted later and would cover them.
    for (int i = 0; i < 14; ++i) {
        double x = rng.Range(40, w - 40), y = rng.Range(40, h * 0.7);
        Twinkle(cr, x, y, rng.Range(10, 20), {1, 1, 1}, rng.Range(0.35, 0.6));
    }
    // Soft hills along the bottom: a far and a near range, each with a moonlit crest.
    auto hills = [&](double base, double amp, double phase, Rgb top, Rgb bottom, double rimAlpha) {
        // The silhouette closes 10 units outside the canvas at the sides and bottom, so the rim
        // light drawn along this outline shows on the crest and not along the canvas edges. It
        // takes the context as a parameter because Rim replays the same outline that is filled
        // here.
        auto trace = [&](cairo_t* c) {
            cairo_move_to(c, -10, h + 10);
            // With w = 1080 the samples run from -10 to 1082 in steps of 12. The last one is
            // already past the right edge, so the steep drop to the bottom corner stays out of
            // sight; check this again if the step or the width changes.
            for (double x = -10; x <= w + 10; x += 12) {
                // The weights 0.55 and 0.45 add up to 1, so the crest never leaves base plus or
                // minus amp. For the far range at h = 1920 that is 1632 to about 1747, and the
                // fill gradient starts at the highest possible crest.
                double y = base - amp * (0.55 * std::sin(x / w * 5.2 + phase) +
                                         0.45 * std::sin(x / w * 9.1 + phase * 2.3));
                cairo_line_to(c, x, y);
            }
            cairo_line_to(c, w + 10, h + 10);
            cairo_close_path(c);
        };
        trace(cr);
        SourceLinear(cr, 0, base - amp, 0, h, {{0, top}, {1, bottom}});
        cairo_fill(cr);
        // The dark side of the rim is given zero alpha, so only the light along the crest is
        // visible.
        Rim(cr, trace, 5, 0, base - amp * 2, 0, base + amp * 2, Hex(0xb9a4ff), rimAlpha, {0, 0, 0},
            0);
    };
    // The far range goes first because the near one overlaps its lower part.
    hills(h * 0.88, h * 0.03, 0.4, Hex(0x3b2a78), Hex(0x2a1d5c), 0.35);
    hills(h * 0.94, h * 0.025, 2.1, Hex(0x2a1d60), Hex(0x1a1240), 0.3);
}

// ---------------------------------------------------------------- walls and blocks

// Draws `piece` at x offsets of one period either side too, clipped to the tile, so the tile's
// left and right edges continue each other exactly.
template <typename F>
void Periodic(cairo_t* cr, double w, double h, F piece) {
    // The clip is set before the copies are shifted, so it stays on the tile itself. The outer
    // save and restore remove it again for whatever the caller draws next.
    cairo_save(cr);
    cairo_rectangle(cr, 0, 0, w, h);
    cairo_clip(cr);
    // Each copy has its own save and restore so the shifts do not add up. One period either side
    // is enough only while a piece reaches less than one tile width beyond the tile. A piece
    // should also fill or stroke its own path, since cairo_restore does not discard a path.
    for (int k = -1; k <= 1; ++k) {
        cairo_save(cr);
        cairo_translate(cr, k * w, 0);
        piece();
        cairo_restore(cr);
    }
    cairo_restore(cr);
}

// The gradient, highlight and outline are constant along x, so they tile by themselves; only the
// joint and rivet need Periodic. The outline bars come last to cover the ends of the joint.
void WallTile(cairo_t* cr, double w, double h) {
    // The band's cross-section: a rounded rail, lit from above.
    const double top = 2, bottom = h - 2;
    cairo_rectangle(cr, 0, top, w, bottom - top);
    SourceLinear(cr, 0, top, 0, bottom,
                 {{0, kStoneLight},
                  {0.14, kStoneTop},
                  {0.5, kStoneMid},
                  {0.82, kStoneLow},
                  {1, kStoneDark}});
    cairo_fill(cr);
    cairo_rectangle(cr, 0, top + 2.2, w, 1.6);
    SetColor(cr, {1, 1, 1}, 0.55);
    cairo_fill(cr);
    // The joint straddles x = 0, from -1.2 to 1.2. In a 96-wide tile the copy shifted by one
    // period spans 94.8 to 97.2, so the right edge shows one half of the joint and the left edge
    // of the next tile shows the other.
    Periodic(cr, w, h, [&] {
        // A joint at each end of the segment and a rivet in its middle.
        cairo_rectangle(cr, -1.2, top, 2.4, bottom - top);
        SetColor(cr, kStoneDark, 0.75);
        cairo_fill(cr);
        cairo_rectangle(cr, 1.2, top + 4, 1.4, bottom - top - 8);
        SetColor(cr, kStoneLight, 0.35);
        cairo_fill(cr);
        double cx = w / 2, cy = h / 2 + 1, r = 4.2;
        Circle(cr, cx + 0.6, cy + 1.2, r);
        SetColor(cr, kStoneDark, 0.6);
        cairo_fill(cr);
        Circle(cr, cx, cy, r);
        SourceLinear(cr, cx - r, cy - r, cx + r, cy + r, {{0, kStoneLight}, {1, kStoneLow}});
        cairo_fill(cr);
    });
    // Each bar fills the 2-unit margin outside the rail and overlaps it by 0.8, so no gap shows
    // between outline and stone. At h = 40 they cover 0 to 2.8 and 37.2 to 40.
    cairo_rectangle(cr, 0, 0, w, top + 0.8);
    cairo_rectangle(cr, 0, bottom - 0.8, w, top + 0.8);
    SetColor(cr, kStoneOutline, 0.95);
    cairo_fill(cr);
}

// The same outline is replayed for the fill, the rim and the stroke, because cairo_fill consumes
// the path. The 1.5 inset leaves room for the 2-wide stroke, whose outer edge ends 0.5 inside the
// canvas.
void Block(cairo_t* cr, double w, double h) {
    // Stretched up to six times either way: one smooth face, thin corners and bevel.
    Shape body = [=](cairo_t* c) { RoundedRect(c, 1.5, 1.5, w - 3, h - 3, 7); };
    body(cr);
    SourceLinear(cr, 0, 0, 0, h, {{0, kStoneTop}, {0.45, kStoneMid}, {1, kStoneLow}});
    cairo_fill(cr);
    Rim(cr, body, 3.5, 0, 0, w * 0.6, h, kStoneLight, 0.95, kStoneDark, 0.9);
    body(cr);
    cairo_set_line_width(cr, 2);
    SetColor(cr, kStoneOutline);
    cairo_stroke(cr);
}

// ---------------------------------------------------------------- hazards

// A tooth from (x0, base) to (x1, base) with its tip at (tipX, tipY): steel with a lit left
// face and a shaded right one, and a red tip.
void Tooth(cairo_t* cr, double x0, double x1, double base, double tipX, double tipY,
           double redFrom) {
    // Draws the right triangle between the tooth's vertical centre line and one base corner, bx.
    // It relies on tipY < redFrom < base with y pointing down; base equal to tipY would divide by
    // zero below.
    auto half = [&](double bx, Rgb light, Rgb dark, Rgb redLight, Rgb redDarkC) {
        cairo_move_to(cr, bx, base);
        cairo_line_to(cr, tipX, tipY);
        cairo_line_to(cr, tipX, base);
        cairo_close_path(cr);
        SourceLinear(cr, 0, tipY, 0, base, {{0, light}, {1, dark}});
        cairo_fill(cr);
        // The red tip: the part of the half above redFrom.
        double t = (redFrom - tipY) / (base - tipY);
        // Similar triangles put this point on the slanted edge at height redFrom. In the 48-high
        // spikes tile tipY is 3, redFrom 15.96 and base 40, so t is about 0.35 and the red part is
        // about 5.6 wide against a half-tooth of 16.
        cairo_move_to(cr, tipX + (bx - tipX) * t, redFrom);
        cairo_line_to(cr, tipX, tipY);
        cairo_line_to(cr, tipX, redFrom);
        cairo_close_path(cr);
        SourceLinear(cr, 0, tipY, 0, redFrom, {{0, redLight}, {1, redDarkC}});
        cairo_fill(cr);
    };
    half(x0, kSteelLight, kSteel, Hex(0xff8080), kHazardRed);
    half(x1, kSteel, kSteelDark, kHazardRed, kHazardRedDark);
    // The outline is left open at the bottom, so no ink line crosses the place where the tooth
    // meets its bar or disc.
    cairo_move_to(cr, x0, base);
    cairo_line_to(cr, tipX, tipY);
    cairo_line_to(cr, x1, base);
    cairo_set_line_width(cr, 1.6);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    SetColor(cr, kSteelInk);
    cairo_stroke(cr);
}

void SpikesTile(cairo_t* cr, double w, double h) {
    const double base = h - 9, tip = 3, toothW = w / 3;
    // Three whole teeth fill the tile, 32 units each at w = 96. The outline of the outer teeth
    // spills over the tile edge, so the shifted copies supply the missing half of the stroke. The
    // teeth reach 1 unit below the top of the bar, which is drawn afterwards and hides the join.
    Periodic(cr, w, h, [&] {
        for (int i = 0; i < 3; ++i)
            Tooth(cr, i * toothW, (i + 1) * toothW, base + 1, i * toothW + toothW / 2, tip,
                  tip + (base - tip) * 0.36);
    });
    // The steel bar the teeth stand on.
    cairo_rectangle(cr, 0, base, w, h - base - 0.5);
    SourceLinear(cr, 0, base, 0, h, {{0, kSteelLight}, {0.35, kSteel}, {1, kSteelDark}});
    cairo_fill(cr);
    cairo_rectangle(cr, 0, base - 0.6, w, 1.4);
    cairo_rectangle(cr, 0, h - 1.6, w, 1.6);
    SetColor(cr, kSteelInk);
    cairo_fill(cr);
    // The rivets go on after the bar and its ink lines, one centred under each tooth: x = 16, 48
    // and 80 at w = 96.
    Periodic(cr, w, h, [&] {
        for (int i = 0; i < 3; ++i) {
            double x = i * toothW + toothW / 2, y = base + (h - base) / 2;
            Circle(cr, x, y, 1.8);
            SetColor(cr, kSteelDark);
            cairo_fill(cr);
        }
    });
}

// Paints only the face of the disc; both callers stroke its edge themselves afterwards. The
// gradient's bright centre is shifted up and left to match the light on the other metal parts.
void SteelDisc(cairo_t* cr, double cx, double cy, double r) {
    Circle(cr, cx, cy, r);
    SourceRadial(cr, cx - r * 0.3, cy - r * 0.35, 0, cx, cy, r,
                 {{0, kSteelLight}, {0.6, kSteel}, {1, Hex(0x7d849e)}});
    cairo_fill(cr);
    // Brushed metal: faint wedges that catch the light unevenly.
    for (int i = 0; i < 36; ++i) {
        // Wedges start every 10 degrees and are 5 degrees wide, so bare metal shows between them.
        // Every third one is a faint dark tint and the others are faint white.
        double a0 = i * kTwoPi / 36, a1 = a0 + kTwoPi / 72;
        cairo_move_to(cr, cx, cy);
        cairo_arc(cr, cx, cy, r, a0, a1);
        cairo_close_path(cr);
        SetColor(cr, i % 3 ? Rgb{1, 1, 1} : Rgb{0, 0, 0.1}, i % 3 ? 0.07 : 0.05);
        cairo_fill(cr);
    }
}

// Everything but the line widths, the shadow and the bolt's corner rounding scales with r. Both
// wheels call this last, so the hub and its shadow lie over the finished disc.
void RedHub(cairo_t* cr, double cx, double cy, double r) {
    SoftShadow(
        cr, [=](cairo_t* c) { Circle(c, cx, cy, r); }, 1, 2, 4, 0.5);
    Circle(cr, cx, cy, r);
    SourceRadial(cr, cx - r * 0.35, cy - r * 0.4, 0, cx, cy, r,
                 {{0, Hex(0xff8a8a)}, {0.45, kHazardRed}, {1, kHazardRedDark}});
    cairo_fill_preserve(cr);
    cairo_set_line_width(cr, 1.6);
    SetColor(cr, Hex(0x4a0610));
    cairo_stroke(cr);
    // The bolt.
    std::vector<double> hex;
    // RoundedPolygon takes a flat list of alternating x and y values, so each corner adds two
    // numbers. The corners lie 60 degrees apart at 0.42 of the hub radius.
    for (int i = 0; i < 6; ++i) {
        double a = i * kTwoPi / 6;
        hex.insert(hex.end(), {cx + r * 0.42 * std::cos(a), cy + r * 0.42 * std::sin(a)});
    }
    RoundedPolygon(cr, hex, 1);
    SourceLinear(cr, cx - r * 0.4, cy - r * 0.4, cx + r * 0.4, cy + r * 0.4,
                 {{0, kSteelLight}, {1, kSteelDark}});
    cairo_fill_preserve(cr);
    cairo_set_line_width(cr, 1.1);
    SetColor(cr, Hex(0x2a2a40));
    cairo_stroke(cr);
}

// The layers go from the outside in: teeth, disc, rings, bolts, hub. Radii come from the width
// alone, so the canvas has to be square for the teeth to fit the height as well.
void SpikeWheel(cairo_t* cr, double w, double h) {
    const double cx = w / 2, cy = h / 2, disc = w * 0.35, tip = w / 2 - 1.5;
    const int n = 12;
    for (int i = 0; i < n; ++i) {
        cairo_save(cr);
        cairo_translate(cr, cx, cy);
        // Each tooth is drawn in the same local position and turned about the centre. Its
        // gradients are set under this rotation too, so the lit and shaded faces turn with it.
        cairo_rotate(cr, i * kTwoPi / n);
        // This is half the chord of one twelfth of the disc, widened by 5% so neighbouring teeth
        // overlap. At w = 130 the disc radius is 45.5 and the half width about 12.4; with the base
        // at 0.9 of the radius, the corners lie about 42.8 from the centre, hidden under the disc.
        double half = disc * std::sin(kPi / n) * 1.05;
        // A tooth pointing up (towards -y) from the disc's edge.
        Tooth(cr, -half, half, -disc * 0.9, 0, -tip, -disc - (tip - disc) * 0.45);
        cairo_restore(cr);
    }
    // Drawn after the teeth so that the disc's shadow falls on them.
    SoftShadow(
        cr, [=](cairo_t* c) { Circle(c, cx, cy, disc); }, 0, 2, 3, 0.4);
    SteelDisc(cr, cx, cy, disc);
    Circle(cr, cx, cy, disc);
    cairo_set_line_width(cr, 1.8);
    SetColor(cr, kSteelInk);
    cairo_stroke(cr);
    Circle(cr, cx, cy, disc * 0.72);
    cairo_set_line_width(cr, 2.2);
    SetColor(cr, kSteelDark, 0.7);
    cairo_stroke(cr);
    // The bolts are turned by 30 degrees and sit at 0.56 of the disc radius, in the gap between
    // the hub at 0.38 and the ring at 0.72.
    for (int i = 0; i < 6; ++i) {
        double a = i * kTwoPi / 6 + kPi / 6;
        double x = cx + disc * 0.56 * std::cos(a), y = cy + disc * 0.56 * std::sin(a);
        Circle(cr, x, y, 2.6);
        SourceLinear(cr, x - 3, y - 3, x + 3, y + 3, {{0, kSteelLight}, {1, kSteelDark}});
        cairo_fill(cr);
    }
    RedHub(cr, cx, cy, disc * 0.38);
}

void Saw(cairo_t* cr, double w, double h) {
    const double cx = w / 2, cy = h / 2, inner = w * 0.4, outer = w / 2 - 1.5;
    const int n = 24;
    // Hooked teeth: each rises steeply to its tip and falls back along the rim.
    auto teeth = [&](cairo_t* c) {
        cairo_new_sub_path(c);
        for (int i = 0; i < n; ++i) {
            // One tooth takes 15 degrees. It starts on the inner radius, reaches its tip after 1.8
            // degrees and comes down by 12.75 degrees to 3 units above the inner radius; the next
            // tooth's first point closes the gap. At w = 130 these radii are 52, 63.5 and 55.
            double a = i * kTwoPi / n, step = kTwoPi / n;
            double bx = cx + inner * std::cos(a), by = cy + inner * std::sin(a);
            double tx = cx + outer * std::cos(a + step * 0.12),
                   ty = cy + outer * std::sin(a + step * 0.12);
            double gx = cx + (inner + 3) * std::cos(a + step * 0.85),
                   gy = cy + (inner + 3) * std::sin(a + step * 0.85);
            if (i == 0)
                cairo_move_to(c, bx, by);
            else
                cairo_line_to(c, bx, by);
            cairo_line_to(c, tx, ty);
            cairo_curve_to(c, tx + (gx - tx) * 0.3, ty + (gy - ty) * 0.3 - 0, gx, gy, gx, gy);
        }
        cairo_close_path(c);
    };
    // The teeth form one closed outline around the whole blade, so shadow, fill and stroke treat
    // it as a single shape. Its plain middle is covered by the disc later.
    SoftShadow(cr, teeth, 0, 2, 3, 0.45);
    teeth(cr);
    SourceLinear(cr, cx - outer, cy - outer, cx + outer, cy + outer,
                 {{0, kSteelLight}, {0.5, kSteel}, {1, kSteelDark}});
    cairo_fill_preserve(cr);
    cairo_set_line_width(cr, 1.5);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    SetColor(cr, kSteelInk);
    cairo_stroke(cr);
    // Sharpened edges catch the light.
    for (int i = 0; i < n; ++i) {
        // The highlight follows the steep edge of each tooth, starting 1 unit further out and
        // stopping 2 units short of the tip so it stays inside the ink. All 24 segments gather in
        // one path and are stroked together after the loop.
        double a = i * kTwoPi / n;
        double bx = cx + (inner + 1) * std::cos(a), by = cy + (inner + 1) * std::sin(a);
        double tx = cx + (outer - 2) * std::cos(a + kTwoPi / n * 0.12),
               ty = cy + (outer - 2) * std::sin(a + kTwoPi / n * 0.12);
        cairo_move_to(cr, bx, by);
        cairo_line_to(cr, tx, ty);
    }
    cairo_set_line_width(cr, 1.2);
    SetColor(cr, {1, 1, 1}, 0.7);
    cairo_stroke(cr);
    // One unit larger than the inner radius, so the disc covers the points where the teeth begin.
    SteelDisc(cr, cx, cy, inner + 1);
    // Expansion slots, each ending in a round hole.
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    for (int i = 0; i < 6; ++i) {
        double a = i * kTwoPi / 6;
        // cairo_arc draws a line from the current point if there is one, so each slot starts from
        // an empty path.
        cairo_new_path(cr);
        // A slot spans 0.55 radians, about 31.5 degrees of its 60-degree share, which leaves solid
        // metal before the next one. The hole below uses the same radius and end angle, so change
        // them together.
        cairo_arc(cr, cx, cy, inner * 0.78, a, a + 0.55);
        cairo_set_line_width(cr, 2.2);
        SetColor(cr, Hex(0x2a2c44), 0.85);
        cairo_stroke(cr);
        Circle(cr, cx + inner * 0.78 * std::cos(a + 0.55), cy + inner * 0.78 * std::sin(a + 0.55),
               2.4);
        SetColor(cr, Hex(0x2a2c44), 0.85);
        cairo_fill(cr);
    }
    Circle(cr, cx, cy, inner + 1);
    cairo_set_line_width(cr, 1.6);
    SetColor(cr, kSteelInk);
    cairo_stroke(cr);
    Circle(cr, cx, cy, inner * 0.55);
    cairo_set_line_width(cr, 1.4);
    SetColor(cr, kSteelDark, 0.6);
    cairo_stroke(cr);
    RedHub(cr, cx, cy, inner * 0.4);
}

// ---------------------------------------------------------------- the goal cup

// The cup's geometry (canvas units in its 260 x 220 box, y down): the open top is an ellipse,
// the bowl curves down from its two ends; a stem and a foot stand below.
constexpr double kCupCx = 130, kRimY = 32, kRimRx = 124, kRimRy = 20, kBowlBottom = 164;

// Traces the closed bowl without painting it, so callers can fill it, clip to it or cast a shadow
// from it. Its top edge is the far half of the rim, which puts the whole opening above the near
// rim outside only below that near arc's level, not above it.
void BowlOutline(cairo_t* cr) {
    cairo_move_to(cr, kCupCx - kRimRx, kRimY);
    cairo_curve_to(cr, kCupCx - kRimRx, kRimY + 95, kCupCx - 80, kBowlBottom, kCupCx, kBowlBottom);
    cairo_curve_to(cr, kCupCx + 80, kBowlBottom, kCupCx + kRimRx, kRimY + 95, kCupCx + kRimRx,
                   kRimY);
    // Back along the far half of the rim.
    cairo_save(cr);
    // A unit circle is stretched into the rim ellipse. With y down, going from 0 to -pi passes
    // through the top, which is the far side. The arc starts at (254, 32), exactly where the
    // right-hand curve ended, so no stray line appears.
    cairo_translate(cr, kCupCx, kRimY);
    cairo_scale(cr, kRimRx, kRimRy);
    cairo_arc_negative(cr, 0, 0, 1, 0, -kPi);
    cairo_restore(cr);
    cairo_close_path(cr);
}

// Adds an open half ellipse to the path and leaves the stroking to the caller. The scale is undone
// before returning, otherwise a stroke would be stretched with it and vary in thickness. With y
// down, 0 to pi runs through the bottom, the near half.
void RimArc(cairo_t* cr, bool front) {
    cairo_save(cr);
    cairo_translate(cr, kCupCx, kRimY);
    cairo_scale(cr, kRimRx, kRimRy);
    if (front)
        cairo_arc(cr, 0, 0, 1, 0, kPi);
    else
        cairo_arc_negative(cr, 0, 0, 1, 0, -kPi);
    cairo_restore(cr);
}

// The size arguments are ignored: all coordinates are fixed in the 260 x 220 box. Painting runs
// from back to front, foot, knop, bowl, inside wall, far rim. The near rim belongs to Glass, which
// uses the same coordinates so the two sprites line up when placed at the same spot.
void Cup(cairo_t* cr, double, double) {
    // The foot and the stem.
    Shape foot = [](cairo_t* c) {
        // The stem starts at y = 160, 4 units above the bottom of the bowl, so the bowl painted
        // over it hides the joint.
        cairo_move_to(c, kCupCx - 24, kBowlBottom - 4);
        cairo_curve_to(c, kCupCx - 20, 186, kCupCx - 66, 196, kCupCx - 66, 206);
        cairo_curve_to(c, kCupCx - 66, 218, kCupCx + 66, 218, kCupCx + 66, 206);
        cairo_curve_to(c, kCupCx + 66, 196, kCupCx + 20, 186, kCupCx + 24, kBowlBottom - 4);
        cairo_close_path(c);
    };
    SoftShadow(cr, foot, 0, 2, 4, 0.5);
    foot(cr);
    SourceLinear(cr, kCupCx - 66, 0, kCupCx + 66, 0,
                 {{0, kCupGoldDark}, {0.25, kCupGoldLight}, {0.5, kCupGold}, {1, kCupGoldDeep}});
    cairo_fill_preserve(cr);
    cairo_set_line_width(cr, 2);
    SetColor(cr, kCupGoldDeep);
    cairo_stroke(cr);
    Ellipse(cr, kCupCx, 182, 26, 7);  // the knop on the stem
    SourceLinear(cr, kCupCx - 26, 0, kCupCx + 26, 0,
                 {{0, kCupGoldDark}, {0.3, kCupGoldLight}, {1, kCupGoldDeep}});
    cairo_fill_preserve(cr);
    cairo_set_line_width(cr, 1.6);
    SetColor(cr, kCupGoldDeep);
    cairo_stroke(cr);
    // The bowl, seen through its glass front: warm gold, deeper under the rim.
    SoftShadow(cr, BowlOutline, 0, 3, 5, 0.45);
    BowlOutline(cr);
    SourceLinear(
        cr, 0, kRimY - kRimRy, 0, kBowlBottom,
        {{0, kCupGoldDeep}, {0.3, kCupGoldDark}, {0.75, Hex(0xd9951c)}, {1, Hex(0xb87410)}});
    cairo_fill(cr);
    InnerShadow(cr, BowlOutline, 6, 8, 16, 0.35, kCupGoldDeep);
    // The inside of the far wall, seen over the near rim.
    Ellipse(cr, kCupCx, kRimY, kRimRx - 3, kRimRy - 3);
    SourceLinear(cr, 0, kRimY - kRimRy, 0, kRimY + kRimRy,
                 {{0, Hex(0x4a2604)}, {0.6, kCupGoldDeep}, {1, kCupGoldDark}});
    cairo_fill(cr);
    // The far half of the rim.
    RimArc(cr, false);
    // Half of this 7-wide stroke, 3.5 units, falls inside the rim line and covers the 3-unit gap
    // left around the inside ellipse.
    cairo_set_line_width(cr, 7);
    SourceLinear(cr, kCupCx - kRimRx, 0, kCupCx + kRimRx, 0,
                 {{0, kCupGold}, {0.3, kCupGoldLight}, {1, kCupGoldDark}});
    cairo_stroke(cr);
}

// Paints the part of the cup that lies in front: translucent glass first, then the opaque gold
// trim, band and near rim. As in Cup, the size arguments are ignored and the coordinates are
// fixed.
void Glass(cairo_t* cr, double, double) {
    // A clear front, brighter at its sides, with long streaks of reflected light.
    BowlOutline(cr);
    SourceLinear(cr, kCupCx - kRimRx, 0, kCupCx + kRimRx, 0,
                 {{0, {1, 1, 1}, 0.34},
                  {0.18, Hex(0xfff4d0), 0.12},
                  {0.6, Hex(0xfff4d0), 0.06},
                  {1, {1, 1, 1}, 0.26}});
    cairo_fill(cr);
    // The streaks are wide strokes with round caps, so they are clipped to the bowl; the restore
    // then lifts the clip, since the trim must extend past the outline.
    cairo_save(cr);
    BowlOutline(cr);
    cairo_clip(cr);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_move_to(cr, kCupCx - 96, kRimY + 26);
    cairo_curve_to(cr, kCupCx - 98, kRimY + 80, kCupCx - 70, kBowlBottom - 30, kCupCx - 40,
                   kBowlBottom - 16);
    cairo_set_line_width(cr, 11);
    SetColor(cr, {1, 1, 1}, 0.4);
    cairo_stroke(cr);
    cairo_move_to(cr, kCupCx - 76, kRimY + 34);
    cairo_curve_to(cr, kCupCx - 78, kRimY + 70, kCupCx - 64, kRimY + 96, kCupCx - 52, kRimY + 106);
    cairo_set_line_width(cr, 4);
    SetColor(cr, {1, 1, 1}, 0.45);
    cairo_stroke(cr);
    cairo_move_to(cr, kCupCx + 100, kRimY + 30);
    cairo_curve_to(cr, kCupCx + 100, kRimY + 70, kCupCx + 84, kBowlBottom - 50, kCupCx + 64,
                   kBowlBottom - 30);
    cairo_set_line_width(cr, 5);
    SetColor(cr, {1, 1, 1}, 0.25);
    cairo_stroke(cr);
    cairo_restore(cr);
    // Gold trim round the sides and bottom, a band low on the bowl, and the near rim.
    cairo_move_to(cr, kCupCx - kRimRx, kRimY);
    // These two curves repeat the sides of BowlOutline and must change with them. The outline
    // itself cannot be stroked here, as it would also draw trim along the far rim, across the
    // opening.
    cairo_curve_to(cr, kCupCx - kRimRx, kRimY + 95, kCupCx - 80, kBowlBottom, kCupCx, kBowlBottom);
    cairo_curve_to(cr, kCupCx + 80, kBowlBottom, kCupCx + kRimRx, kRimY + 95, kCupCx + kRimRx,
                   kRimY);
    cairo_set_line_width(cr, 6);
    SourceLinear(cr, kCupCx - kRimRx, 0, kCupCx + kRimRx, 0,
                 {{0, kCupGoldLight}, {0.4, kCupGold}, {1, kCupGoldDark}});
    cairo_stroke(cr);
    cairo_save(cr);
    BowlOutline(cr);
    cairo_clip(cr);
    // The band's upper edge follows the bowl's bottom curve, raised.
    cairo_move_to(cr, 0, 260);
    // The shape is deliberately larger than the bowl and runs out to the canvas sides and below;
    // the clip cuts it to fit. Only its upper edge matters: at the centre it lies at y = 144,
    // giving a band 20 units deep above the bowl's bottom at 164.
    cairo_line_to(cr, 0, kRimY + 70);
    cairo_line_to(cr, kCupCx - kRimRx + 6, kRimY + 70);
    cairo_curve_to(cr, kCupCx - 104, kRimY + 112, kCupCx - 70, kBowlBottom - 20, kCupCx,
                   kBowlBottom - 20);
    cairo_curve_to(cr, kCupCx + 70, kBowlBottom - 20, kCupCx + 104, kRimY + 112,
                   kCupCx + kRimRx - 6, kRimY + 70);
    cairo_line_to(cr, 260, kRimY + 70);
    cairo_line_to(cr, 260, 260);
    cairo_close_path(cr);
    SourceLinear(cr, 0, kBowlBottom - 40, 0, kBowlBottom,
                 {{0, kCupGoldLight}, {0.35, kCupGold}, {1, kCupGoldDark}});
    cairo_fill(cr);
    cairo_restore(cr);
    // The first pass lays a 10-wide gold rim and the second a 3-wide light line over it. The arc
    // is traced anew each time because cairo_stroke clears the path.
    for (int pass = 0; pass < 2; ++pass) {
        RimArc(cr, true);
        cairo_set_line_width(cr, pass ? 3 : 10);
        if (pass) {
            SetColor(cr, kCupGoldLight, 0.9);
        } else {
            SourceLinear(
                cr, kCupCx - kRimRx, 0, kCupCx + kRimRx, 0,
                {{0, kCupGoldDark}, {0.3, kCupGoldLight}, {0.6, kCupGold}, {1, kCupGoldDeep}});
        }
        cairo_save(cr);
        if (pass) cairo_translate(cr, 0, -2);
        cairo_stroke(cr);
        cairo_restore(cr);
    }
    // Rounded ends where the rim meets the sides.
    for (int s = -1; s <= 1; s += 2) {
        // The rim's ends are at x = 6 and x = 254. The left cap is the lighter gold and the right
        // one the darker, in keeping with the light from the left.
        Circle(cr, kCupCx + s * kRimRx, kRimY, 4.5);
        SetColor(cr, s < 0 ? kCupGold : kCupGoldDark);
        cairo_fill(cr);
    }
}

// A sliding plate: rounded at its outer end, square where the two meet.
void Lid(cairo_t* cr, double w, double h, bool left) {
    // The right lid is the left one mirrored, with x becoming w - x, so the rest of the function
    // only deals with an outer end on the left. At w = 130 the outer end at x = 2 lands at 128.
    // Vertical shading is unaffected, so both lids are lit from above.
    if (!left) {
        cairo_translate(cr, w, 0);
        cairo_scale(cr, -1, 1);
    }
    const double y = 4, ph = h - 9, outerR = ph / 2;
    Shape plate = [=](cairo_t* c) {
        cairo_new_sub_path(c);
        cairo_move_to(c, w - 2, y);
        cairo_line_to(c, w - 2, y + ph);
        cairo_line_to(c, 2 + outerR, y + ph);
        // At h = 34 the plate is 25 high, so this half circle has radius 12.5 and centre (14.5,
        // 16.5). It runs from the bottom through the left to the top, joining both straight edges
        // and reaching x = 2.
        cairo_arc(c, 2 + outerR, y + outerR, outerR, kPi / 2, 3 * kPi / 2);
        cairo_close_path(c);
    };
    SoftShadow(cr, plate, 0, 2.5, 3, 0.5);
    plate(cr);
    SourceLinear(cr, 0, y, 0, y + ph,
                 {{0, kSteelLight}, {0.3, kSteel}, {0.75, Hex(0x8088a4)}, {1, kSteelDark}});
    cairo_fill(cr);
    // Grip grooves at the outer end, rivets along the plate, a bright edge where they meet.
    for (int i = 0; i < 3; ++i) {
        // The grooves start at x = 18, 24 and 30, past the centre of the rounded end, each a dark
        // slot with a thin bright line beside it. These positions and the rivets' are fixed
        // numbers chosen for a plate 130 wide; they do not follow w.
        double gx = 18 + i * 6;
        cairo_rectangle(cr, gx, y + 5, 2, ph - 10);
        SetColor(cr, kSteelDark, 0.8);
        cairo_fill(cr);
        cairo_rectangle(cr, gx + 2, y + 5, 1, ph - 10);
        SetColor(cr, {1, 1, 1}, 0.6);
        cairo_fill(cr);
    }
    for (double rx : {62.0, 104.0}) {
        Circle(cr, rx, y + ph / 2, 3);
        SourceLinear(cr, rx - 3, 0, rx + 3, y + ph, {{0, kSteelLight}, {1, kSteelDark}});
        cairo_fill(cr);
    }
    // The gold strip ends 1 unit inside the square edge, which lies at w - 2. Mirroring puts it on
    // the left side of the right lid, so the two strips face each other.
    cairo_rectangle(cr, w - 6, y + 1, 3, ph - 2);
    SetColor(cr, kCupGold, 0.9);
    cairo_fill(cr);
    Rim(cr, plate, 2, 0, y, 0, y + ph, {1, 1, 1}, 0.8, {0, 0, 0}, 0.2);
    // The ink outline goes last so that the rim light and gold strip do not paint over it.
    plate(cr);
    cairo_set_line_width(cr, 1.6);
    SetColor(cr, kSteelInk);
    cairo_stroke(cr);
}

// ---------------------------------------------------------------- markers

void StartMark(cairo_t* cr, double w, double h) {
    // The radius comes from the width: 44 at w = 100, which leaves the dots, reaching 46.9 from
    // the centre, inside the canvas.
    const double cx = w / 2, cy = h / 2, r = w * 0.44;
    Circle(cr, cx, cy, r);
    // Fully transparent in the middle and only 14% white at the edge, so what lies behind the
    // marker stays visible.
    SourceRadial(cr, cx, cy, 0, cx, cy, r,
                 {{0, {1, 1, 1}, 0}, {0.7, {1, 1, 1}, 0.04}, {1, {1, 1, 1}, 0.14}});
    cairo_fill(cr);
    const int dots = 18;
    for (int i = 0; i < dots; ++i) {
        // With 18 dots the spacing is 20 degrees. Each glow is drawn before its own dot so the dot
        // stays crisp on top.
        double a = i * kTwoPi / dots;
        double x = cx + r * std::cos(a), y = cy + r * std::sin(a);
        Glow(cr, x, y, 6.5, Hex(0xbfe8ff), 0.45);
        Circle(cr, x, y, 2.9);
        SetColor(cr, {1, 1, 1}, 0.95);
        cairo_fill(cr);
    }
}

void Reentry(cairo_t* cr, double w, double h) {
    const double cx = w / 2, cy = h / 2;
    Glow(cr, cx, cy, w * 0.5, Hex(0xffe07a), 0.35);
    // A downward arrow as seven corners in x, y pairs, clockwise from the top left of the shaft.
    // The shaft is 18 wide and the head 44; in the 80 x 80 canvas it runs from y = 12 to 67. The
    // offsets are fixed, so a smaller canvas would crop the arrow instead of shrinking it.
    Shape arrow = [=](cairo_t* c) {
        std::vector<double> xy = {cx - 9, cy - 28, cx + 9,  cy - 28, cx + 9, cy - 2, cx + 22,
                                  cy - 2, cx,      cy + 27, cx - 22, cy - 2, cx - 9, cy - 2};
        RoundedPolygon(c, xy, 4);
    };
    SoftShadow(cr, arrow, 0, 2.5, 3, 0.55);
    arrow(cr);
    SourceLinear(cr, 0, cy - 28, 0, cy + 27,
                 {{0, Hex(0xfffbe0)}, {0.5, Hex(0xffd84a)}, {1, Hex(0xff9f1c)}});
    cairo_fill_preserve(cr);
    cairo_set_line_width(cr, 2.2);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    SetColor(cr, Hex(0x7a3a05));
    cairo_stroke(cr);
}

}  // namespace

// Ties each sprite name to a canvas size and the function that paints it. Some sizes are bound to
// the drawing code: cup and glass use fixed coordinates for 260 x 220, the wheel and saw need
// square canvases, and the two 130-wide lids together match the cup's width.
void RegisterBoardArt() {
    Sprite::Register("Sprites/Start/wall_1", {1080, 1920}, Backdrop);
    Sprite::Register("Sprites/Level/wall", {96, 40}, WallTile);
    Sprite::Register("Sprites/Level/block", {100, 100}, Block);
    Sprite::Register("Sprites/Level/spikes", {96, 48}, SpikesTile);
    Sprite::Register("Sprites/Level/spikeWheel", {130, 130}, SpikeWheel);
    Sprite::Register("Sprites/Level/saw", {130, 130}, Saw);
    Sprite::Register("Sprites/Level/cup", {260, 220}, Cup);
    Sprite::Register("Sprites/Level/glass", {260, 220}, Glass);
    // Lid takes an extra argument to choose the side, so a small lambda adapts it to the
    // three-argument form the other painters have.
    Sprite::Register("Sprites/Level/lidLeft", {130, 34},
                     [](cairo_t* cr, double w, double h) { Lid(cr, w, h, true); });
    Sprite::Register("Sprites/Level/lidRight", {130, 34},
                     [](cairo_t* cr, double w, double h) { Lid(cr, w, h, false); });
    Sprite::Register("Sprites/Level/startMark", {100, 100}, StartMark);
    Sprite::Register("Sprites/Level/reentry", {80, 80}, Reentry);
}

}  // namespace zv::art
