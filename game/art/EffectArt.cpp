// Particle pictures for fire, explosions and fireworks, and the electric arc. They are white or
// pale so that a particle's colour tints them, and their edges fade to nothing.
#include <cmath>
#include <vector>

#include "engine/render/Sprite.h"
#include "game/art/ArtKit.h"

namespace zv::art {

namespace {

// A soft blob stretched to `rx` x `ry`, fading from `alpha` at its centre.
void SoftBlob(cairo_t* cr, double cx, double cy, double rx, double ry, Rgb inner, Rgb outer,
              double alpha) {
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_scale(cr, rx, ry);
    Circle(cr, 0, 0, 1);
    SourceRadial(cr, 0, 0, 0, 0, 0, 1,
                 {{0, inner, alpha},
                  {0.35, Mix(inner, outer, 0.5), alpha * 0.75},
                  {0.7, outer, alpha * 0.3},
                  {1, outer, 0}});
    cairo_fill(cr);
    cairo_restore(cr);
}

void Flame(cairo_t* cr, double w, double h) {
    // A tongue of flame: a round body low down, licking up to a point.
    const Rgb core = {1, 1, 1}, warm = Hex(0xfff0c0);
    SoftBlob(cr, w / 2, h * 0.62, w * 0.42, h * 0.36, core, warm, 0.9);
    SoftBlob(cr, w / 2, h * 0.4, w * 0.26, h * 0.36, core, warm, 0.75);
    SoftBlob(cr, w / 2, h * 0.22, w * 0.12, h * 0.2, core, warm, 0.5);
    SoftBlob(cr, w / 2, h * 0.64, w * 0.18, h * 0.16, core, core, 0.9);
}

void Spark(cairo_t* cr, double w, double h) {
    Glow(cr, w / 2, h / 2, w / 2, {1, 1, 1}, 0.9);
    Twinkle(cr, w / 2, h / 2, w * 0.48, {1, 1, 1}, 0.8);
    Circle(cr, w / 2, h / 2, w * 0.1);
    SetColor(cr, {1, 1, 1});
    cairo_fill(cr);
}

void Smoke(cairo_t* cr, double w, double h) {
    // A puff of a few overlapping soft balls, lighter at the top.
    const double puffs[][3] = {{0.5, 0.55, 0.36},  {0.34, 0.5, 0.26}, {0.66, 0.48, 0.27},
                               {0.46, 0.36, 0.26}, {0.6, 0.64, 0.24}, {0.38, 0.66, 0.22}};
    for (auto& p : puffs)
        SoftBlob(cr, p[0] * w, p[1] * h, p[2] * w, p[2] * h, {1, 1, 1}, Hex(0xe6e6ee), 0.42);
}

void Shard(cairo_t* cr, double w, double h) {
    // A broken piece with two facets and a bright edge.
    std::vector<double> xy = {w * 0.18, h * 0.2,  w * 0.86, h * 0.34,
                              w * 0.6,  h * 0.86, w * 0.14, h * 0.66};
    RoundedPolygon(cr, xy, 1.2);
    SourceLinear(cr, 0, 0, w, h, {{0, {1, 1, 1}}, {1, Hex(0xc8c8d8)}});
    cairo_fill(cr);
    cairo_move_to(cr, w * 0.18, h * 0.2);
    cairo_line_to(cr, w * 0.6, h * 0.86);
    cairo_line_to(cr, w * 0.14, h * 0.66);
    cairo_close_path(cr);
    SetColor(cr, Hex(0x9a9ab0), 0.45);
    cairo_fill(cr);
    RoundedPolygon(cr, xy, 1.2);
    cairo_set_line_width(cr, 1.4);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    SetColor(cr, Hex(0x5a5a70), 0.8);
    cairo_stroke(cr);
    cairo_move_to(cr, w * 0.22, h * 0.22);
    cairo_line_to(cr, w * 0.8, h * 0.35);
    cairo_set_line_width(cr, 1.6);
    SetColor(cr, {1, 1, 1}, 0.9);
    cairo_stroke(cr);
}

void GlowSprite(cairo_t* cr, double w, double h) {
    Circle(cr, w / 2, h / 2, w / 2);
    SourceRadial(cr, w / 2, h / 2, 0, w / 2, h / 2, w / 2,
                 {{0, {1, 1, 1}, 1},
                  {0.2, {1, 1, 1}, 0.75},
                  {0.5, {1, 1, 1}, 0.28},
                  {0.8, {1, 1, 1}, 0.07},
                  {1, {1, 1, 1}, 0}});
    cairo_fill(cr);
}

void Arc(cairo_t* cr, double w, double h) {
    // A jagged bolt from the middle of the left edge to the middle of the right one, so that
    // tiles chain into one long arc; a thinner branch wanders round it.
    auto bolt = [&](uint32_t seed, double amp, int segments) {
        Rng rng(seed);
        std::vector<double> pts = {0, h / 2};
        for (int i = 1; i < segments; ++i) {
            double t = static_cast<double>(i) / segments;
            double taper = std::sin(t * kPi);  // no wander at the ends
            pts.insert(pts.end(), {w * t, h / 2 + rng.Range(-amp, amp) * taper});
        }
        pts.insert(pts.end(), {w, h / 2});
        return pts;
    };
    auto stroke = [&](const std::vector<double>& pts, double width, Rgb c, double a) {
        cairo_move_to(cr, pts[0], pts[1]);
        for (size_t i = 2; i < pts.size(); i += 2)
            cairo_line_to(cr, pts[i], pts[i + 1]);
        cairo_set_line_width(cr, width);
        SetColor(cr, c, a);
        cairo_stroke(cr);
    };
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    auto main = bolt(3, h * 0.34, 12), branch = bolt(8, h * 0.4, 16);
    const Rgb glow = Hex(0xd8f4ff);
    stroke(main, h * 0.5, glow, 0.14);
    stroke(main, h * 0.26, glow, 0.3);
    stroke(branch, 3, glow, 0.45);
    stroke(main, 4.5, glow, 0.85);
    stroke(branch, 1.2, {1, 1, 1}, 0.9);
    stroke(main, 2, {1, 1, 1}, 1);
}

}  // namespace

void RegisterEffectArt() {
    Sprite::Register("Sprites/FX/flame", {64, 64}, Flame);
    Sprite::Register("Sprites/FX/spark", {32, 32}, Spark);
    Sprite::Register("Sprites/FX/smoke", {80, 80}, Smoke);
    Sprite::Register("Sprites/FX/shard", {40, 40}, Shard);
    Sprite::Register("Sprites/FX/glow", {64, 64}, GlowSprite);
    Sprite::Register("Sprites/FX/arc", {128, 32}, Arc);
}

}  // namespace zv::art
