/*
 * Draws the shapes, shading and buttons that sprites are composed from, on a Cairo context. Path
 * functions such as Circle and RoundedPolygon add to the current path, the source functions set a
 * gradient, and the effects and buttons combine the two and paint. A Shape is a callable that lays
 * its path anew, which the effects need because a fill or stroke clears the path and they trace it
 * several times. Later paint covers earlier, so a button goes from shadow to bezel, face, inner
 * shade, gloss and rim.
 */
#include "game/art/ArtKit.h"

#include <algorithm>
#include <cmath>

#include "engine/render/CairoPaths.h"
#include "engine/render/Sprite.h"

namespace zv::art {

// t is not clamped: 0 gives a, 1 gives b, and values outside that range go past them.
Rgb Mix(Rgb a, Rgb b, double t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

void SetColor(cairo_t* cr, Rgb c, double alpha) {
    cairo_set_source_rgba(cr, c.r, c.g, c.b, alpha);
}

namespace {
// Takes over the caller's reference to p, so a pattern can be created right in the call.
void UseStops(cairo_t* cr, cairo_pattern_t* p, std::initializer_list<Stop> stops) {
    for (const Stop& s : stops)
        cairo_pattern_add_color_stop_rgba(p, s.offset, s.color.r, s.color.g, s.color.b, s.alpha);
    cairo_set_source(cr, p);
    cairo_pattern_destroy(p);  // the context keeps its own reference
}
}  // namespace

void SourceLinear(cairo_t* cr, double x0, double y0, double x1, double y1,
                  std::initializer_list<Stop> stops) {
    UseStops(cr, cairo_pattern_create_linear(x0, y0, x1, y1), stops);
}

void SourceRadial(cairo_t* cr, double cx0, double cy0, double r0, double cx1, double cy1, double r1,
                  std::initializer_list<Stop> stops) {
    UseStops(cr, cairo_pattern_create_radial(cx0, cy0, r0, cx1, cy1, r1), stops);
}

void RoundedRect(cairo_t* cr, double x, double y, double w, double h, double r) {
    RoundedRectPath(cr, x, y, w, h, r);
}

void Circle(cairo_t* cr, double cx, double cy, double r) {
    // Without a new sub-path cairo_arc would first draw a line from the current point, joining the
    // circle to whatever shape came before it.
    cairo_new_sub_path(cr);
    cairo_arc(cr, cx, cy, r, 0, kTwoPi);
    cairo_close_path(cr);
}

void Ellipse(cairo_t* cr, double cx, double cy, double rx, double ry) {
    // Just the path is built under the scale. Its points are stored already transformed, so a
    // stroke made after the restore has an even width. Neither radius may be 0, as Cairo rejects a
    // matrix that cannot be inverted.
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_scale(cr, rx, ry);
    Circle(cr, 0, 0, 1);
    cairo_restore(cr);
}

void RoundedPolygon(cairo_t* cr, const std::vector<double>& xy, double radius) {
    size_t n = xy.size() / 2;
    // Fewer than three corners enclose no area, and nothing is added to the path.
    if (n < 3) return;
    // Indices wrap round; the corner before is asked for as i + n - 1, since i - 1 would underflow
    // at 0.
    auto px = [&](size_t i) { return xy[(i % n) * 2]; };
    auto py = [&](size_t i) { return xy[(i % n) * 2 + 1]; };
    cairo_new_sub_path(cr);
    for (size_t i = 0; i < n; ++i) {
        double vx = px(i), vy = py(i);
        double ax = px(i + n - 1) - vx, ay = py(i + n - 1) - vy;
        double bx = px(i + 1) - vx, by = py(i + 1) - vy;
        double la = std::hypot(ax, ay), lb = std::hypot(bx, by);
        // A corner takes at most half of its shorter edge, so corners of radius 10 that share an
        // edge of 12 get no more than 6 each and cannot overlap. Neighbouring points must differ,
        // as the lengths are divisors below.
        double r = std::min({radius, la / 2, lb / 2});
        double sx = vx + ax / la * r, sy = vy + ay / la * r;
        double ex = vx + bx / lb * r, ey = vy + by / lb * r;
        if (i == 0)
            cairo_move_to(cr, sx, sy);
        else
            cairo_line_to(cr, sx, sy);
        // A quadratic corner through the vertex, written as a cubic.
        cairo_curve_to(cr, sx + (vx - sx) * 2 / 3, sy + (vy - sy) * 2 / 3, ex + (vx - ex) * 2 / 3,
                       ey + (vy - ey) * 2 / 3, ex, ey);
    }
    cairo_close_path(cr);
}

std::vector<double> StarPoints(double cx, double cy, double outer, double inner, int points,
                               double angle) {
    std::vector<double> xy;
    for (int i = 0; i < points * 2; ++i) {
        // Even indices are the tips and odd ones the notches; five points make ten corners, 36
        // degrees apart, with the first tip in the direction of angle.
        double r = i % 2 ? inner : outer;
        double a = angle + i * kPi / points;
        xy.push_back(cx + r * std::cos(a));
        xy.push_back(cy + r * std::sin(a));
    }
    return xy;
}

void Star(cairo_t* cr, double cx, double cy, double outer, double inner, int points,
          double rounding, double angle) {
    RoundedPolygon(cr, StarPoints(cx, cy, outer, inner, points, angle), rounding);
}

void Capsule(cairo_t* cr, double x0, double y0, double x1, double y1, double r) {
    // The axis direction. Each arc goes half round one end, Cairo joins them with one straight
    // side and closing the path adds the other. When both ends coincide the angle is 0 and the
    // arcs make a full circle.
    double a = std::atan2(y1 - y0, x1 - x0);
    cairo_new_sub_path(cr);
    cairo_arc(cr, x1, y1, r, a - kPi / 2, a + kPi / 2);
    cairo_arc(cr, x0, y0, r, a + kPi / 2, a + 3 * kPi / 2);
    cairo_close_path(cr);
}

namespace {
// Strokes of growing width added together: the alpha falls off linearly over `spread` from
// the shape's edge.
void AddedFalloff(cairo_t* cr, const Shape& shape, double spread) {
    // Each stroke adds 1/12: close to the edge all twelve overlap and sum to about 1, and at the
    // far end of the spread just the widest is left.
    const int steps = 12;
    // The callers run this inside an alpha group, since adding straight onto the picture would
    // brighten it. Afterwards the operator is set to OVER, whatever it was before.
    cairo_set_operator(cr, CAIRO_OPERATOR_ADD);
    for (int i = 1; i <= steps; ++i) {
        double t = static_cast<double>(i) / steps;
        cairo_new_path(cr);
        shape(cr);
        // Half of a stroke lies on each side of the edge, hence the 2. With a spread of 24 the
        // sixth stroke reaches 24 * 0.25 = 6 units out.
        cairo_set_line_width(cr, 2 * spread * t * t);  // squared: a softer tail
        cairo_set_source_rgba(cr, 1, 1, 1, 1.0 / steps);
        cairo_stroke(cr);
    }
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
}

// Ends the alpha group pushed last and paints `color` through it.
void PaintGroupAsMask(cairo_t* cr, Rgb color, double alpha) {
    // Popping also restores the state saved by the push, so a translation made inside the group no
    // longer applies. The returned pattern is owned here and freed after use.
    cairo_pattern_t* mask = cairo_pop_group(cr);
    SetColor(cr, color, alpha);
    cairo_mask(cr, mask);
    cairo_pattern_destroy(mask);
}
}  // namespace

void SoftShadow(cairo_t* cr, const Shape& shape, double dx, double dy, double spread, double alpha,
                Rgb color) {
    cairo_save(cr);
    cairo_new_path(cr);
    // The overlapping strokes and fill merge into one mask first, so that alpha applies once to
    // the whole and not once for each layer.
    cairo_push_group_with_content(cr, CAIRO_CONTENT_ALPHA);
    cairo_translate(cr, dx, dy);
    AddedFalloff(cr, shape, spread);
    cairo_new_path(cr);
    // The solid fill covers the inner halves of the strokes, leaving the falloff visible outside
    // the shape alone.
    shape(cr);
    cairo_set_source_rgba(cr, 1, 1, 1, 1);
    cairo_fill(cr);
    PaintGroupAsMask(cr, color, alpha);
    cairo_restore(cr);
}

void InnerShadow(cairo_t* cr, const Shape& shape, double dx, double dy, double width, double alpha,
                 Rgb color) {
    cairo_save(cr);
    cairo_new_path(cr);
    shape(cr);
    // Set before the move below, so the shade stays inside the shape where it really stands.
    cairo_clip(cr);
    cairo_push_group_with_content(cr, CAIRO_CONTENT_ALPHA);
    // Moving the shape by (-dx, -dy) uncovers a strip on the opposite side: positive values put
    // the shade at the right and bottom.
    cairo_translate(cr, -dx, -dy);
    AddedFalloff(cr, shape, width);
    // Everything outside the moved shape is in full shade.
    cairo_new_path(cr);
    cairo_rectangle(cr, -1e4, -1e4, 2e4, 2e4);
    shape(cr);
    // With even-odd, points inside both the rectangle and the shape are left unpainted, whichever
    // way the shape's path runs. The rule ends with the group.
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    cairo_set_source_rgba(cr, 1, 1, 1, 1);
    cairo_fill(cr);
    PaintGroupAsMask(cr, color, alpha);
    cairo_restore(cr);
}

Shape FramedPanel(cairo_t* cr, double w, double h, std::initializer_list<Stop> frame,
                  std::initializer_list<Stop> body, double shadowDrop, double shadowSpread,
                  double shadowAlpha, double rimAlpha) {
    const double m = 18, r = 70;
    Shape outer = [=](cairo_t* c) { RoundedRect(c, m, m, w - 2 * m, h - 2 * m - 6, r); };
    SoftShadow(cr, outer, 0, shadowDrop, shadowSpread, shadowAlpha);
    outer(cr);
    SourceLinear(cr, 0, m, 0, h, frame);
    cairo_fill(cr);
    Rim(cr, outer, 4, 0, m, 0, h, {1, 1, 1}, rimAlpha, {0, 0, 0}, 0.3);
    // The body starts 20 units inside the frame's edge, at 38, and its corner radius falls from 70
    // to 52 so that the two outlines stay roughly parallel.
    const double b = m + 20, br = r - 18;
    Shape inner = [=](cairo_t* c) { RoundedRect(c, b, b, w - 2 * b, h - 2 * b - 6, br); };
    inner(cr);
    SourceLinear(cr, 0, b, 0, h - b, body);
    cairo_fill(cr);
    // The lambda holds copies of its numbers, so the caller can go on using the shape, for
    // instance to clip to the body.
    return inner;
}

void HeaderBand(cairo_t* cr, double w, double b, double band) {
    // The rectangles span the full width with square corners; a rounded outline has to come from a
    // clip set by the caller.
    cairo_rectangle(cr, 0, 0, w, b + band);
    SourceLinear(cr, 0, b, 0, b + band,
                 {{0, Hex(0xff9a5a)}, {0.55, Hex(0xff6a6a)}, {1, Hex(0xe8487a)}});
    cairo_fill(cr);
    cairo_rectangle(cr, 0, b, w, band * 0.45);
    SourceLinear(cr, 0, b, 0, b + band * 0.45, {{0, {1, 1, 1}, 0.35}, {1, {1, 1, 1}, 0.05}});
    cairo_fill(cr);
    cairo_rectangle(cr, 0, b + band, w, 5);
    SetColor(cr, Hex(0x8a2250), 0.7);
    cairo_fill(cr);
    // The shade under the dividing line: with b at 38 and a band of 100, the line covers 138 to
    // 143 and the shade fades out at 169.
    cairo_rectangle(cr, 0, b + band + 5, w, 26);
    SourceLinear(cr, 0, b + band + 5, 0, b + band + 31,
                 {{0, Hex(0x0a0420), 0.35}, {1, Hex(0x0a0420), 0}});
    cairo_fill(cr);
}

void Rim(cairo_t* cr, const Shape& shape, double width, double x0, double y0, double x1, double y1,
         Rgb light, double lightAlpha, Rgb dark, double darkAlpha) {
    cairo_save(cr);
    cairo_new_path(cr);
    shape(cr);
    // The clip cuts away the outer half of the stroke, so the line is drawn at twice the width to
    // leave the full width inside. The path is preserved for that stroke.
    cairo_clip_preserve(cr);
    cairo_set_line_width(cr, width * 2);
    // Both colours are transparent at the midpoint, so the light stays at one end of the line and
    // the dark at the other.
    SourceLinear(cr, x0, y0, x1, y1,
                 {{0, light, lightAlpha}, {0.5, Mix(light, dark, 0.5), 0}, {1, dark, darkAlpha}});
    cairo_stroke(cr);
    cairo_restore(cr);
}

void Gloss(cairo_t* cr, double cx, double cy, double rx, double ry, double alpha, double angle) {
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_rotate(cr, angle);
    cairo_scale(cr, rx, ry);
    Circle(cr, 0, 0, 1);
    // Set while the scale is in force, so the range from -1 to 1 spans the turned ellipse from
    // edge to edge whatever its radii.
    SourceLinear(cr, 0, -1, 0, 1,
                 {{0, {1, 1, 1}, alpha}, {0.55, {1, 1, 1}, alpha * 0.35}, {1, {1, 1, 1}, 0}});
    cairo_fill(cr);
    cairo_restore(cr);
}

void Glow(cairo_t* cr, double cx, double cy, double r, Rgb color, double alpha) {
    Circle(cr, cx, cy, r);
    // The fall is steep near the centre and slow further out: an alpha of 1 is 0.6 at a quarter of
    // the radius and 0.18 at 0.6 of it. It reaches 0 at the edge, so the circle's outline does not
    // show.
    SourceRadial(
        cr, cx, cy, 0, cx, cy, r,
        {{0, color, alpha}, {0.25, color, alpha * 0.6}, {0.6, color, alpha * 0.18}, {1, color, 0}});
    cairo_fill(cr);
}

void Twinkle(cairo_t* cr, double cx, double cy, double r, Rgb color, double alpha) {
    Glow(cr, cx, cy, r * 0.8, color, alpha * 0.5);
    // Notches at 0.18 of the radius pull the four points into thin rays.
    RoundedPolygon(cr, StarPoints(cx, cy, r, r * 0.18, 4), r * 0.05);
    SetColor(cr, color, alpha);
    cairo_fill(cr);
}

void SphereShade(cairo_t* cr, double cx, double cy, double r, double shade) {
    Shape disc = [=](cairo_t* c) { Circle(c, cx, cy, r); };
    cairo_save(cr);
    disc(cr);
    // Both circles sit up and left of the centre, so the shade gathers at the lower right. It is
    // transparent up to 0.55, letting the ball drawn underneath show through.
    SourceRadial(cr, cx - r * 0.35, cy - r * 0.4, 0, cx - r * 0.2, cy - r * 0.25, r * 1.35,
                 {{0, {1, 1, 1}, 0}, {0.55, {0, 0, 0.1}, 0}, {1, {0.02, 0, 0.12}, shade}});
    cairo_fill(cr);
    Rim(cr, disc, r * 0.05, cx - r, cy - r, cx + r, cy + r, {1, 1, 1}, 0.45, {0, 0, 0}, 0.0);
    disc(cr);
    // Small balls keep an outline 1 unit wide; the share of the radius takes over from about r =
    // 29.
    cairo_set_line_width(cr, std::max(1.0, r * 0.035));
    cairo_set_source_rgba(cr, 0.05, 0.02, 0.15, 0.55);
    cairo_stroke(cr);
    cairo_restore(cr);
}

void Icon(cairo_t* cr, const Shape& shape, Rgb shadow, double drop) {
    cairo_save(cr);
    cairo_new_path(cr);
    cairo_translate(cr, 0, drop);
    shape(cr);
    SetColor(cr, shadow, 0.55);
    cairo_fill(cr);
    cairo_restore(cr);
    cairo_new_path(cr);
    shape(cr);
    double x0, y0, x1, y1;
    // Measured while the path is still current, so that the gradient runs over the icon's own
    // height; the fill below clears the path.
    cairo_fill_extents(cr, &x0, &y0, &x1, &y1);
    SourceLinear(cr, 0, y0, 0, y1, {{0, {1, 1, 1}}, {1, Hex(0xe4e8ff)}});
    cairo_fill(cr);
}

double RoundButton(cairo_t* cr, double w, double h, Rgb base) {
    double drop = std::min(w, h) * 0.035;
    // The margin holds the shadow. At 200 by 200 drop is 7, r is 88.8 and cy is 96.5, and the
    // shadow's lowest point is 103.5 + 85.3 + 9.8 = 198.6, still within the picture.
    double r = std::min(w, h) / 2 - drop * 1.6;
    double cx = w / 2, cy = h / 2 - drop / 2;
    SoftShadow(
        cr, [=](cairo_t* c) { Circle(c, cx, cy + drop, r - drop * 0.5); }, 0, 0, drop * 1.4, 0.6);
    // The bezel, then the face a little inside it, lit from the top-left.
    Circle(cr, cx, cy, r);
    SourceLinear(cr, cx - r, cy - r, cx + r * 0.4, cy + r,
                 {{0, Lighten(base, 0.35)}, {1, Darken(base, 0.5)}});
    cairo_fill(cr);
    double fr = r * 0.9;
    Shape face = [=](cairo_t* c) { Circle(c, cx, cy - r * 0.015, fr); };
    face(cr);
    SourceLinear(cr, 0, cy - fr, 0, cy + fr,
                 {{0, Lighten(base, 0.28)}, {0.5, base}, {1, Darken(base, 0.18)}});
    cairo_fill(cr);
    InnerShadow(cr, face, r * 0.04, r * 0.07, r * 0.16, 0.35, Darken(base, 0.6));
    Gloss(cr, cx - fr * 0.05, cy - fr * 0.52, fr * 0.72, fr * 0.4, 0.42);
    Rim(cr, face, r * 0.03, cx - fr, cy - fr, cx + fr, cy + fr, {1, 1, 1}, 0.7, {0, 0, 0}, 0.0);
    // The face's radius, not the bezel's, so a caller can size its icon to the face.
    return fr;
}

void IconButton(const std::string& path, double size, Rgb base, IconFn icon) {
    Sprite::Register(path, {static_cast<float>(size), static_cast<float>(size)},
                     [=](cairo_t* cr, double w, double h) {
                         double r = RoundButton(cr, w, h, base);
                         // The same drop as in RoundButton, so that the icon sits on the raised
                         // face and not at the picture's middle; the two must change together. An
                         // empty icon gives a plain button.
                         double drop = std::min(w, h) * 0.035;
                         if (icon) icon(cr, w / 2, h / 2 - drop / 2 - r * 0.015, r, base);
                     });
}

void PillButton(cairo_t* cr, double w, double h, Rgb base, const PillLook& look) {
    // The radius is a share of the height left after the drop: 0.5 makes fully round ends when
    // heightTrim is 0.
    const double drop = h * look.dropShare, r = (h - drop * 2) * look.cornerShare;
    const double x = look.side, y = look.top, bw = w - 2 * look.side,
                 bh = h - drop * 2 - look.heightTrim;
    SoftShadow(
        cr, [=](cairo_t* c) { RoundedRect(c, x + 2, y + drop * 1.5, bw - 4, bh, r); }, 0, 0,
        drop * 1.2, 0.6);
    RoundedRect(cr, x, y, bw, bh, r);
    SourceLinear(cr, 0, y, 0, y + bh, {{0, Lighten(base, 0.3)}, {1, Darken(base, 0.5)}});
    cairo_fill(cr);
    // How far the face lies inside the bezel: for a height of 100 it is 6 at the top and sides and
    // 9.6 at the foot, which leaves a thicker lower lip.
    const double in = bh * 0.06;
    Shape face = [=](cairo_t* c) {
        RoundedRect(c, x + in, y + in, bw - 2 * in, bh - 2 * in - in * 0.6, r - in);
    };
    face(cr);
    SourceLinear(cr, 0, y, 0, y + bh,
                 {{0, Lighten(base, 0.25)}, {0.5, base}, {1, Darken(base, 0.15)}});
    cairo_fill(cr);
    InnerShadow(cr, face, 0, bh * 0.06, bh * 0.14, 0.3, Darken(base, 0.6));
    // Gloss over the upper half.
    cairo_save(cr);
    face(cr);
    // Keeps the gloss from spilling over the face's rounded ends.
    cairo_clip(cr);
    RoundedRect(cr, x + in * 2.5, y + in * 1.6, bw - in * 5, bh * 0.42, r * 0.8);
    SourceLinear(cr, 0, y, 0, y + bh * 0.5, {{0, {1, 1, 1}, 0.45}, {1, {1, 1, 1}, 0.05}});
    cairo_fill(cr);
    cairo_restore(cr);
    Rim(cr, face, 2.5, 0, y, 0, y + bh, {1, 1, 1}, 0.7, {0, 0, 0}, 0);
}

void PlusBadge(cairo_t* cr, double bx, double by, double br, double shadowDrop, double shadowSpread,
               double ringWidth) {
    SoftShadow(
        cr, [=](cairo_t* c) { Circle(c, bx, by, br); }, 0, shadowDrop, shadowSpread, 0.5);
    Circle(cr, bx, by, br);
    SourceLinear(cr, 0, by - br, 0, by + br, {{0, Hex(0x7af08a)}, {1, Hex(0x21a840)}});
    // The path is kept so that the white ring follows the same circle; half of its width falls
    // outside, making the badge's radius br + ringWidth / 2.
    cairo_fill_preserve(cr);
    cairo_set_line_width(cr, ringWidth);
    SetColor(cr, {1, 1, 1});
    cairo_stroke(cr);
    // The two bars are filled together. They run the same way round, so under Cairo's default
    // winding rule their overlap is filled too.
    RoundedRect(cr, bx - br * 0.58, by - br * 0.15, br * 1.16, br * 0.3, br * 0.08);
    RoundedRect(cr, bx - br * 0.15, by - br * 0.58, br * 0.3, br * 1.16, br * 0.08);
    SetColor(cr, {1, 1, 1});
    cairo_fill(cr);
}

double Rng::Next() {
    // A xorshift step: the same seed gives the same sequence, so drawings repeat exactly. A state
    // of 0 would stay 0, so the seed must not be 0.
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    // A 32-bit state shifted by 8 leaves 24 bits, and dividing by 2^24 gives a value from 0 up to
    // but not including 1.
    return (state_ >> 8) / 16777216.0;
}

}  // namespace zv::art
