/*
 * Draws the house adverts' pictures with Cairo and hands them out as shared sprites. Small helpers
 * set colours, trace shapes and write text, and the Draw functions combine them from back to
 * front, so later shapes cover earlier ones. Each public method gives a size and a drawing
 * function to Once, which makes the sprite on the first call and returns the same one afterwards.
 * The helpers work through the Cairo context's state: a source colour, line width or dash stays in
 * force until it is replaced.
 */
#include "platform/ads/HouseAdArt.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <utility>

#include "engine/render/CairoPaths.h"
#include "engine/render/Sprite.h"

namespace zv {
namespace {

constexpr double kPi = 3.14159265358979323846;

// Splits a 0xRRGGBB number into channels from 0 to 1: 0xffd75a becomes 1.0, about 0.84 and about
// 0.35.
void Rgb(cairo_t* cr, int hex, double a = 1) {
    cairo_set_source_rgba(cr, ((hex >> 16) & 0xff) / 255.0, ((hex >> 8) & 0xff) / 255.0,
                          (hex & 0xff) / 255.0, a);
}

// Makes a two-colour gradient the source. Its end points are drawing coordinates, not shares of a
// shape, so they have to match the shape filled next.
void Linear(cairo_t* cr, double x0, double y0, double x1, double y1, int from, int to) {
    cairo_pattern_t* p = cairo_pattern_create_linear(x0, y0, x1, y1);
    cairo_pattern_add_color_stop_rgb(p, 0, ((from >> 16) & 0xff) / 255.0,
                                     ((from >> 8) & 0xff) / 255.0, (from & 0xff) / 255.0);
    cairo_pattern_add_color_stop_rgb(p, 1, ((to >> 16) & 0xff) / 255.0, ((to >> 8) & 0xff) / 255.0,
                                     (to & 0xff) / 255.0);
    cairo_set_source(cr, p);
    // The context holds its own reference to the pattern, so this gives up just the local one.
    cairo_pattern_destroy(p);
}

// Leaves the star as the current path without painting it; the caller sets the colour and fills.
void Star(cairo_t* cr, double cx, double cy, double outer, double inner) {
    // Drops any earlier path, so the first line_to starts the star instead of drawing a line to
    // it.
    cairo_new_path(cr);
    for (int i = 0; i < 10; ++i) {
        // The ten corners are 36 degrees apart and alternate between the outer and inner radius.
        // Starting at -90 degrees puts the first tip at the top, because y grows downwards.
        const double a = -kPi / 2 + i * kPi / 5;
        const double r = i % 2 ? inner : outer;
        cairo_line_to(cr, cx + r * std::cos(a), cy + r * std::sin(a));
    }
    cairo_close_path(cr);
}

/// A glossy ball with a star on it, the game's own ball.
void GlossyBall(cairo_t* cr, double cx, double cy, double r) {
    // The small inner circle is shifted up and to the left, so the ball looks lit from that side.
    cairo_pattern_t* p =
        cairo_pattern_create_radial(cx - r * 0.35, cy - r * 0.4, r * 0.1, cx, cy, r);
    cairo_pattern_add_color_stop_rgb(p, 0, 1.0, 0.93, 0.55);
    cairo_pattern_add_color_stop_rgb(p, 0.55, 1.0, 0.66, 0.12);
    cairo_pattern_add_color_stop_rgb(p, 1, 0.82, 0.32, 0.05);
    cairo_set_source(cr, p);
    cairo_arc(cr, cx, cy, r, 0, 2 * kPi);
    cairo_fill(cr);
    cairo_pattern_destroy(p);
    Rgb(cr, 0xffffff, 0.95);
    Star(cr, cx, cy + r * 0.05, r * 0.5, r * 0.22);
    cairo_fill(cr);
    // The shine.
    cairo_save(cr);
    // Scaling a unit circle gives an ellipse with radii 0.34 r and 0.2 r. The path survives
    // cairo_restore, which brings back the normal scale before the outline's width is set.
    cairo_translate(cr, cx - r * 0.38, cy - r * 0.48);
    cairo_scale(cr, r * 0.34, r * 0.2);
    cairo_arc(cr, 0, 0, 1, 0, 2 * kPi);
    cairo_restore(cr);
    Rgb(cr, 0xffffff, 0.55);
    cairo_fill(cr);
    // The outline is 6 % of the radius but at least 2 wide, which takes effect for radii below
    // about 33.
    cairo_set_line_width(cr, std::max(2.0, r * 0.06));
    Rgb(cr, 0x7a2c05, 0.6);
    cairo_arc(cr, cx, cy, r, 0, 2 * kPi);
    cairo_stroke(cr);
}

// Writes text with its baseline at y. The anchor is the share of the text's width that lies left
// of x: 0 starts at x and 0.5 centres on it.
void Label(cairo_t* cr, const char* text, double x, double y, double size, bool bold, int hex,
           double alpha = 1, double anchor = 0) {
    cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL,
                           bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, size);
    cairo_text_extents_t e;
    cairo_text_extents(cr, text, &e);
    // A text 200 wide with anchor 0.5 starts 100 left of x.
    const double left = x - anchor * (e.x_advance);
    // A soft drop shadow keeps the words readable over the gradients.
    Rgb(cr, 0x000000, 0.35 * alpha);
    cairo_move_to(cr, left + size * 0.04, y + size * 0.05);
    cairo_show_text(cr, text);
    Rgb(cr, hex, alpha);
    // Showing the shadow moved the current point to the end of the text, so the start has to be
    // set again.
    cairo_move_to(cr, left, y);
    cairo_show_text(cr, text);
}

// Scatters translucent white dots. The numbers depend on the seed alone, so a redraw puts the same
// dots in the same places.
void Sparkles(cairo_t* cr, double w, double h, int count, unsigned seed, double maxR) {
    unsigned s = seed;
    auto next = [&s] {
        // The unsigned product wraps on overflow, which is well defined. Dropping the low 8 of 32
        // bits leaves 24, and dividing by 2^24 gives a value from 0 up to but not including 1.
        s = s * 1664525u + 1013904223u;
        return (s >> 8) / 16777216.0;
    };
    for (int i = 0; i < count; ++i) {
        // Each dot takes four numbers in a fixed order: x, y, radius and then opacity. Changing
        // the order or adding a draw would move all the dots that follow.
        const double x = next() * w, y = next() * h, r = 1 + next() * maxR;
        Rgb(cr, 0xffffff, 0.25 + next() * 0.5);
        cairo_arc(cr, x, y, r, 0, 2 * kPi);
        cairo_fill(cr);
    }
}

// Measures nearly everything in shares of the height. The ball and words are placed from the left
// edge and the button from the right, so a wider banner just widens the gap between them.
void DrawBanner(cairo_t* cr, double w, double h) {
    Linear(cr, 0, 0, w, 0, 0x2b1a6e, 0x15306f);
    cairo_rectangle(cr, 0, 0, w, h);
    cairo_fill(cr);
    Sparkles(cr, w, h, 40, 7u, h * 0.02);
    // The gloss of the upper half.
    cairo_pattern_t* g = cairo_pattern_create_linear(0, 0, 0, h);
    cairo_pattern_add_color_stop_rgba(g, 0, 1, 1, 1, 0.16);
    // Two stops at the same offset make a hard edge: the gloss fades from 0.16 to 0.03 and then
    // drops to nothing at half height.
    cairo_pattern_add_color_stop_rgba(g, 0.5, 1, 1, 1, 0.03);
    cairo_pattern_add_color_stop_rgba(g, 0.5, 1, 1, 1, 0);
    cairo_set_source(cr, g);
    cairo_rectangle(cr, 0, 0, w, h);
    cairo_fill(cr);
    cairo_pattern_destroy(g);
    // A gold rule along the lower edge parts the banner from the game.
    Linear(cr, 0, 0, w, 0, 0xffc94a, 0xff8a2a);
    cairo_rectangle(cr, 0, h - h * 0.045, w, h * 0.045);
    cairo_fill(cr);

    GlossyBall(cr, h * 0.62, h * 0.48, h * 0.34);
    Label(cr, "ZORVANE", h * 1.16, h * 0.47, h * 0.33, true, 0xffd75a);
    Label(cr, "More levels every week", h * 1.16, h * 0.8, h * 0.21, false, 0xd6dcff);

    // The call to action.
    const double pw = h * 1.7, ph = h * 0.5, px = w - pw - h * 0.6, py = (h - ph) / 2 - h * 0.02;
    // At a height of 120 the button is 204 by 60, ends 72 from the right edge and sits 2.4 above
    // the middle.
    Linear(cr, 0, py, 0, py + ph, 0x7ee86a, 0x2faa4a);
    RoundedRectPath(cr, px, py, pw, ph, ph / 2);
    // Keeps the path, so the stroke below outlines the same shape without tracing it again.
    cairo_fill_preserve(cr);
    cairo_set_line_width(cr, h * 0.025);
    Rgb(cr, 0x1b6b2c);
    cairo_stroke(cr);
    Label(cr, "PLAY", px + pw / 2, py + ph * 0.68, ph * 0.5, true, 0xffffff, 1, 0.5);

    // The small advert mark every advert carries.
    RoundedRectPath(cr, w - h * 0.42, h * 0.06, h * 0.34, h * 0.2, h * 0.05);
    Rgb(cr, 0xffffff, 0.22);
    cairo_fill(cr);
    Label(cr, "Ad", w - h * 0.25, h * 0.215, h * 0.14, true, 0xffffff, 0.9, 0.5);
}

// The title and glow follow w and h, but the board below uses fixed coordinates made for 1080 by
// 1920. Another sprite size would need those numbers changed too.
void DrawVideoBackdrop(cairo_t* cr, double w, double h) {
    Linear(cr, 0, 0, 0, h, 0x120c3a, 0x3a1f7a);
    cairo_rectangle(cr, 0, 0, w, h);
    cairo_fill(cr);
    // Passing three quarters of the height keeps the centres of the dots out of the lowest
    // quarter.
    Sparkles(cr, w, h * 0.75, 140, 11u, 3.5);
    // A warm glow behind the title.
    cairo_pattern_t* glow =
        cairo_pattern_create_radial(w / 2, h * 0.27, 10, w / 2, h * 0.27, w * 0.6);
    cairo_pattern_add_color_stop_rgba(glow, 0, 1.0, 0.75, 0.3, 0.35);
    cairo_pattern_add_color_stop_rgba(glow, 1, 1.0, 0.75, 0.3, 0);
    cairo_set_source(cr, glow);
    cairo_rectangle(cr, 0, 0, w, h);
    cairo_fill(cr);
    cairo_pattern_destroy(glow);

    Label(cr, "ZORVANE", w / 2, h * 0.25, 170, true, 0xffd75a, 1, 0.5);
    Label(cr, "More levels every week", w / 2, h * 0.25 + 95, 58, false, 0xe2e6ff, 1, 0.5);

    // A little board: bumpers in a zig-zag and the goal cup, as in the game.
    const int bumpers[][2] = {{260, 1020}, {700, 1150}, {380, 1300}, {790, 1420}};
    for (const auto& b : bumpers) {
        const double x = b[0], y = b[1];
        // The gradient ends at radius 62, a little past the filled 58, and its bright centre is
        // shifted up and left like the ball's.
        cairo_pattern_t* p = cairo_pattern_create_radial(x - 18, y - 20, 6, x, y, 62);
        cairo_pattern_add_color_stop_rgb(p, 0, 0.75, 0.95, 1.0);
        cairo_pattern_add_color_stop_rgb(p, 1, 0.15, 0.55, 0.95);
        cairo_set_source(cr, p);
        cairo_arc(cr, x, y, 58, 0, 2 * kPi);
        cairo_fill(cr);
        cairo_pattern_destroy(p);
        cairo_set_line_width(cr, 8);
        Rgb(cr, 0xffffff, 0.85);
        cairo_arc(cr, x, y, 58, 0, 2 * kPi);
        cairo_stroke(cr);
    }
    // The dotted path of the ball.
    cairo_set_line_width(cr, 10);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    const double dash[] = {0.1, 34};
    cairo_set_dash(cr, dash, 2, 0);
    Rgb(cr, 0xffe08a, 0.7);
    cairo_move_to(cr, 200, 860);
    cairo_curve_to(cr, 240, 960, 600, 1040, 690, 1090);
    cairo_curve_to(cr, 560, 1200, 380, 1220, 390, 1240);
    cairo_curve_to(cr, 600, 1330, 760, 1360, 780, 1360);
    cairo_curve_to(cr, 700, 1500, 560, 1560, 540, 1580);
    cairo_stroke(cr);
    // Without this reset the cup's outline would be dotted as well.
    cairo_set_dash(cr, nullptr, 0, 0);
    // The cup.
    Linear(cr, 0, 1580, 0, 1720, 0xffd75a, 0xf08a1c);
    cairo_move_to(cr, 420, 1590);
    cairo_line_to(cr, 660, 1590);
    cairo_line_to(cr, 625, 1720);
    cairo_line_to(cr, 455, 1720);
    cairo_close_path(cr);
    cairo_fill_preserve(cr);
    cairo_set_line_width(cr, 8);
    Rgb(cr, 0x8a3c06);
    cairo_stroke(cr);
    Rgb(cr, 0xffffff, 0.85);
    for (double x : {455.0, 540.0, 625.0})
        Star(cr, x, 1535, 26, 11), cairo_fill(cr);
}

void DrawClose(cairo_t* cr, double w, double h) {
    // The margin of 3 leaves room for the ring: at 110 by 110 the radius is 52 and the ring 4.16
    // wide, so it reaches 54.08 of the 55 available.
    const double r = std::min(w, h) / 2 - 3;
    Rgb(cr, 0x000000, 0.55);
    cairo_arc(cr, w / 2, h / 2, r, 0, 2 * kPi);
    cairo_fill_preserve(cr);
    cairo_set_line_width(cr, r * 0.08);
    Rgb(cr, 0xffffff, 0.85);
    cairo_stroke(cr);
    cairo_set_line_width(cr, r * 0.16);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    const double d = r * 0.38;
    // Both bars belong to one path and one stroke, so the translucent white is not laid on twice
    // where they cross.
    cairo_move_to(cr, w / 2 - d, h / 2 - d);
    cairo_line_to(cr, w / 2 + d, h / 2 + d);
    cairo_move_to(cr, w / 2 + d, h / 2 - d);
    cairo_line_to(cr, w / 2 - d, h / 2 + d);
    cairo_stroke(cr);
}

void DrawPill(cairo_t* cr, double w, double h) {
    // A corner radius of half the height turns both ends into half circles.
    RoundedRectPath(cr, 0, 0, w, h, h / 2);
    Rgb(cr, 0xffffff);
    cairo_fill(cr);
}

void DrawRewardCard(cairo_t* cr, double w, double h) {
    Linear(cr, 0, 0, 0, h, 0x4a2a9a, 0x24145e);
    // The inset of 6 holds the outer half of the border, which is 10 wide and centred on the path.
    RoundedRectPath(cr, 6, 6, w - 12, h - 12, 48);
    cairo_fill_preserve(cr);
    cairo_set_line_width(cr, 10);
    Rgb(cr, 0xffc94a);
    cairo_stroke(cr);
    Rgb(cr, 0xffd75a);
    Star(cr, w / 2, h * 0.34, h * 0.2, h * 0.085);
    cairo_fill(cr);
    Label(cr, "Reward earned!", w / 2, h * 0.68, h * 0.13, true, 0xffffff, 1, 0.5);
    Label(cr, "Thanks for watching", w / 2, h * 0.84, h * 0.075, false, 0xd6dcff, 1, 0.5);
}

// The slot is the caller's static pointer, so the first size and drawing function given for it
// stay in use. The cache keeps its own share of the sprite, which therefore outlives the callers
// that drop theirs.
std::shared_ptr<Sprite> Once(std::shared_ptr<Sprite>& slot, Vec2 size, Sprite::DrawFn fn) {
    if (!slot) slot = Sprite::Create(size, std::move(fn));
    return slot;
}

}  // namespace

std::shared_ptr<Sprite> HouseAdArt::Banner(float width, float height) {
    static std::map<std::pair<float, float>, std::shared_ptr<Sprite>> made;
    // Looking up a new size adds an empty slot that Once then fills. Sizes are compared exactly,
    // so even a slightly different width makes another sprite.
    std::shared_ptr<Sprite>& slot = made[{width, height}];
    return Once(slot, {width, height}, DrawBanner);
}

std::shared_ptr<Sprite> HouseAdArt::VideoBackdrop() {
    static std::shared_ptr<Sprite> s;
    return Once(s, {1080, 1920}, DrawVideoBackdrop);
}

std::shared_ptr<Sprite> HouseAdArt::Ball() {
    static std::shared_ptr<Sprite> s;
    return Once(s, {120, 120}, [](cairo_t* cr, double w, double h) {
        // In the 120 square the radius is 56, and the margin of 4 takes the outer half of the
        // outline, about 1.7.
        GlossyBall(cr, w / 2, h / 2, std::min(w, h) / 2 - 4);
    });
}

std::shared_ptr<Sprite> HouseAdArt::CloseButton() {
    static std::shared_ptr<Sprite> s;
    return Once(s, {110, 110}, DrawClose);
}

std::shared_ptr<Sprite> HouseAdArt::Pill() {
    static std::shared_ptr<Sprite> s;
    return Once(s, {200, 80}, DrawPill);
}

std::shared_ptr<Sprite> HouseAdArt::RewardCard() {
    static std::shared_ptr<Sprite> s;
    return Once(s, {760, 520}, DrawRewardCard);
}

}  // namespace zv
