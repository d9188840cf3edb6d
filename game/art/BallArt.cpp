// The balls (the default star ball, the 20 shop skins, the bomb and the bowling ball), the
// shading laid over a ball, its drop shadow, and the bumper.
//
// A ball turns as it rolls while its shading overlay ("Sprites/Ball/ballShadow") stays upright,
// so the skins carry no light of their own from one side: only a shade all round the edge,
// which looks the same at any angle. The overlay adds the top-left light.
#include <cmath>
#include <functional>
#include <string>

#include "engine/render/Sprite.h"
#include "game/art/ArtKit.h"

namespace zv::art {

namespace {

// The skin bodies get this radius as `r` and size most shapes as shares of it, while line widths
// and small dots are mostly plain canvas units that would not follow a change here.
constexpr double kBallR = 49;  // one unit inside the 100 x 100 box, for the anti-aliased edge

using Body = std::function<void(cairo_t* cr, double r)>;

// The round-all-over shade and outline of a skin.
void EdgeShade(cairo_t* cr, double r, Rgb edge, double strength) {
    // The shade is fully clear out to 0.62 of the radius, about 30 of 49 units, then climbs to
    // `strength` at the edge, so the skin's middle keeps its own colours.
    Circle(cr, 0, 0, r);
    SourceRadial(
        cr, 0, 0, 0, 0, 0, r,
        {{0, edge, 0}, {0.62, edge, 0}, {0.9, edge, strength * 0.55}, {1, edge, strength}});
    cairo_fill(cr);
    // A stroke straddles its path: 1.6 wide at r - 0.6 covers r - 1.4 to r + 0.2, which hides the
    // edge left by the body's clip.
    Circle(cr, 0, 0, r - 0.6);
    cairo_set_line_width(cr, 1.6);
    SetColor(cr, Darken(edge, 0.35), 0.85);
    cairo_stroke(cr);
}

// Registers a 100 x 100 ball skin: `body` draws in coordinates centred on the ball, clipped to
// it; the edge shade and outline follow unless `shaded` is false.
void Skin(const std::string& path, Rgb edge, Body body, bool shaded = true,
          double edgeStrength = 0.55) {
    // Capturing by value gives the lambda its own copies of the colour, body and flags, so it
    // doesn't depend on this call's arguments still existing when it runs.
    Sprite::Register(path, {100, 100}, [=](cairo_t* cr, double w, double h) {
        cairo_translate(cr, w / 2, h / 2);
        // The save sits after the translate, so the restore drops the clip and any line cap, width
        // or fill rule the body left behind, yet keeps the centred coordinates EdgeShade needs.
        // With the clip still on, the outer part of the outline would be cut off.
        cairo_save(cr);
        Circle(cr, 0, 0, kBallR);
        cairo_clip(cr);
        body(cr, kBallR);
        cairo_restore(cr);
        if (shaded) EdgeShade(cr, kBallR, edge, edgeStrength);
    });
}

// Lays the opaque base coat most skins start from, so it must come before any detail. The middle
// colour sits at 0.6 of the radius, which leaves the outer 40% for the turn towards the rim
// colour.
void FillDisc(cairo_t* cr, double r, Rgb centre, Rgb mid, Rgb rim) {
    Circle(cr, 0, 0, r);
    SourceRadial(cr, 0, 0, 0, 0, 0, r, {{0, centre}, {0.6, mid}, {1, rim}});
    cairo_fill(cr);
}

// ---------------------------------------------------------------- the default ball

void StarBall(cairo_t* cr, double r) {
    // The layers go from back to front: base disc, pale halo, the star's shadow, then the star
    // itself.
    FillDisc(cr, r, Hex(0xffd24d), Hex(0xffa21f), Hex(0xf0700c));
    // A soft lighter band round the star, then the star with a warm drop under it.
    Circle(cr, 0, 0, r * 0.72);
    // The gradient starts at 0.3 r rather than at the centre, so the halo holds its full 0.7 alpha
    // inside that circle and fades to nothing at 0.72 r, with no visible edge.
    SourceRadial(cr, 0, 0, r * 0.3, 0, 0, r * 0.72,
                 {{0, Hex(0xffe27a), 0.7}, {1, Hex(0xffe27a), 0}});
    cairo_fill(cr);
    // The star is kept as a Shape because filling a path uses it up: it is traced once for the
    // shadow and again for the face.
    Shape star = [r](cairo_t* c) { Star(c, 0, 0, r * 0.6, r * 0.27, 5, r * 0.06); };
    SoftShadow(cr, star, 0, r * 0.05, r * 0.08, 0.45, Hex(0xa84300));
    star(cr);
    SourceLinear(cr, 0, -r * 0.6, 0, r * 0.5, {{0, {1, 1, 1}}, {1, Hex(0xfff1d0)}});
    cairo_fill(cr);
}

// ---------------------------------------------------------------- shop skins, plain to precious

void Football(cairo_t* cr, double r) {
    // The seams are drawn before the dark patches, so the patches cover the seam ends and the
    // joins need no exact fit.
    FillDisc(cr, r, {1, 1, 1}, Hex(0xf2f3f8), Hex(0xc9ccdc));
    Rgb patch = Hex(0x23243a);
    auto pentagon = [&](double cx, double cy, double pr, double angle) {
        // A regular pentagon's edge midpoints lie at cos(36 degrees), about 0.81, of its corner
        // radius. With the valleys put there, the five-pointed star has straight sides and becomes
        // a plain pentagon. The path is only traced here; the caller fills it.
        RoundedPolygon(cr, StarPoints(cx, cy, pr, pr * std::cos(kPi / 5), 5, angle), pr * 0.18);
    };
    // Seams from the middle patch's corners to the patches round the edge, and between those.
    cairo_set_line_width(cr, 1.6);
    SetColor(cr, Hex(0x6b6e88), 0.9);
    for (int i = 0; i < 5; ++i) {
        // With y pointing down, -pi/2 is straight up. `a` steps by 72 degrees through the middle
        // patch's corners, and `b` lies 36 degrees further on, halfway to the next corner.
        double a = -kPi / 2 + i * kTwoPi / 5;
        double b = a + kTwoPi / 10;
        cairo_move_to(cr, r * 0.34 * std::cos(a), r * 0.34 * std::sin(a));
        cairo_line_to(cr, r * 0.7 * std::cos(a), r * 0.7 * std::sin(a));
        cairo_move_to(cr, r * 0.7 * std::cos(a), r * 0.7 * std::sin(a));
        // The seam bends out to 0.86 r halfway between two edge patches and back to 0.7 r at the
        // next one. From the bend a last piece runs to 1.1 r, past the ball, so that the clip ends
        // it at the edge.
        cairo_line_to(cr, r * 0.86 * std::cos(b), r * 0.86 * std::sin(b));
        cairo_line_to(cr, r * 0.7 * std::cos(a + kTwoPi / 5), r * 0.7 * std::sin(a + kTwoPi / 5));
        cairo_move_to(cr, r * 0.86 * std::cos(b), r * 0.86 * std::sin(b));
        cairo_line_to(cr, r * 1.1 * std::cos(b), r * 1.1 * std::sin(b));
    }
    // All five rounds are stroked as one path, so the 0.9 alpha isn't applied twice where seams
    // meet.
    cairo_stroke(cr);
    pentagon(0, 0, r * 0.36, -kPi / 2);
    SetColor(cr, patch);
    cairo_fill(cr);
    for (int i = 0; i < 5; ++i) {
        double a = -kPi / 2 + i * kTwoPi / 5;
        // Centred at 0.98 r, about half of each patch falls outside the ball and is clipped away.
        // Turning it by a + pi points a corner back at the middle, along the seam that ends there.
        pentagon(r * 0.98 * std::cos(a), r * 0.98 * std::sin(a), r * 0.3, a + kPi);
        SetColor(cr, patch);
        cairo_fill(cr);
    }
}

// Draws the grain first and the seams over it. It relies on the clip set by Skin, since the seams
// are parts of circles that reach far outside the ball.
void Basketball(cairo_t* cr, double r) {
    FillDisc(cr, r, Hex(0xffa451), Hex(0xf27a1a), Hex(0xc9530a));
    // Pebbled leather.
    Rng rng(7);
    for (int i = 0; i < 140; ++i) {
        // The square root spreads the dots evenly over the disc's area. A draw of 0.25 gives d = r
        // / 2, and the circle of that radius holds a quarter of the area; without the root the
        // dots would crowd the centre.
        double a = rng.Range(0, kTwoPi), d = r * std::sqrt(rng.Next());
        Circle(cr, d * std::cos(a), d * std::sin(a), 0.9);
        SetColor(cr, Hex(0x9c3e05), 0.25);
        cairo_fill(cr);
    }
    cairo_set_line_width(cr, 2.8);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    SetColor(cr, Hex(0x3b1606));
    cairo_move_to(cr, -r, 0);
    // The control points sit 0.08 r down, so the seam sags by three quarters of that, 0.06 r or
    // about 3 units, at its middle.
    cairo_curve_to(cr, -r * 0.4, r * 0.08, r * 0.4, r * 0.08, r, 0);
    cairo_move_to(cr, 0, -r);
    cairo_line_to(cr, 0, r);
    cairo_stroke(cr);
    for (int s = -1; s <= 1; s += 2) {
        // A new sub-path keeps cairo from joining the end of the first circle to the start of the
        // second with a straight line.
        cairo_new_sub_path(cr);
        // Each circle's centre lies outside the ball, at 1.18 r. Its near side comes within 1.18 -
        // 0.86 = 0.32 r of the middle, and what remains inside the clip is the curved side seam.
        cairo_arc(cr, s * r * 1.18, 0, r * 0.86, 0, kTwoPi);
    }
    cairo_stroke(cr);
}

// Built like the basketball, with dots spread evenly by area and seams cut from circles centred
// outside the ball, here passing 1.32 - 0.92 = 0.4 r from the middle.
void Tennis(cairo_t* cr, double r) {
    FillDisc(cr, r, Hex(0xeaff6a), Hex(0xcdea33), Hex(0x9fbf16));
    Rng rng(11);
    for (int i = 0; i < 220; ++i) {  // felt fuzz
        double a = rng.Range(0, kTwoPi), d = r * std::sqrt(rng.Next());
        Circle(cr, d * std::cos(a), d * std::sin(a), 0.7);
        // The tint takes a third draw from the same sequence, so adding or removing a draw changes
        // the place of every later dot.
        SetColor(cr, rng.Next() < 0.5 ? Hex(0xffffff) : Hex(0x8aa60e), 0.25);
        cairo_fill(cr);
    }
    for (int pass = 0; pass < 2; ++pass) {
        // The wide dark pass goes first. The 3.6 line over the 6.5 one leaves about 1.45 units of
        // soft shade on both sides, which sinks the seam into the felt.
        cairo_set_line_width(cr, pass ? 3.6 : 6.5);
        SetColor(cr, pass ? Hex(0xfbfff0) : Hex(0x8aa60e), pass ? 1 : 0.45);
        for (int s = -1; s <= 1; s += 2) {
            cairo_new_sub_path(cr);
            cairo_arc(cr, s * r * 1.32, 0, r * 0.92, 0, kTwoPi);
        }
        cairo_stroke(cr);
    }
}

void EightBall(cairo_t* cr, double r) {
    FillDisc(cr, r, Hex(0x3a3c52), Hex(0x1c1d2a), Hex(0x0b0b12));
    Circle(cr, 0, 0, r * 0.44);
    SourceRadial(cr, 0, 0, 0, 0, 0, r * 0.44,
                 {{0, {1, 1, 1}}, {0.8, Hex(0xf4f4fa)}, {1, Hex(0xd8d9e6)}});
    cairo_fill(cr);
    cairo_set_line_width(cr, r * 0.085);
    SetColor(cr, Hex(0x15151f));
    // The digit is two stacked outlines. The upper one ends at -0.04 r and the lower one starts at
    // 0.005 r, closer than the 0.085 r line width, so the strokes merge into one waist.
    Ellipse(cr, 0, -r * 0.135, r * 0.11, r * 0.095);
    cairo_stroke(cr);
    Ellipse(cr, 0, r * 0.125, r * 0.14, r * 0.12);
    cairo_stroke(cr);
}

// The drawing order carries the depth: sky, far half of the ring, planet, near half of the ring.
// The ring and the bands turn by the same `tilt`, about 22 degrees with the right side raised.
void Planet(cairo_t* cr, double r) {
    const double body = r * 0.74, tilt = -0.38;
    // A marble of deep space holding a ringed planet.
    FillDisc(cr, r, Hex(0x3a2a7a), Hex(0x22185a), Hex(0x100a30));
    Rng rng(23);
    for (int i = 0; i < 24; ++i) {
        double a = rng.Range(0, kTwoPi), d = r * std::sqrt(rng.Next());
        Circle(cr, d * std::cos(a), d * std::sin(a), rng.Range(0.5, 1.2));
        SetColor(cr, {1, 1, 1}, rng.Range(0.4, 0.9));
        cairo_fill(cr);
    }
    auto ring = [&](bool front) {
        cairo_save(cr);
        cairo_rotate(cr, tilt);
        // The back half of the ring is hidden behind the planet: draw it before the body and
        // the front half after.
        cairo_rectangle(cr, -r * 1.2, front ? 0 : -r * 1.2, r * 2.4, r * 1.2);
        // The rectangle was traced after the rotation, so the cut between the halves runs along
        // the ring's long axis. Clipping also uses up the path, which leaves it empty for the
        // circles.
        cairo_clip(cr);
        for (int pass = 0; pass < 2; ++pass) {
            // The squash applies only while the circle is traced. It is undone before the stroke,
            // as otherwise the pen would be flattened too and the line would be thin at front and
            // back.
            cairo_save(cr);
            cairo_scale(cr, 1, 0.3);
            Circle(cr, 0, 0, r * (pass ? 0.86 : 0.97));
            cairo_restore(cr);
            cairo_set_line_width(cr, r * (pass ? 0.1 : 0.1));
            SetColor(cr, pass ? Hex(0xffd98a) : Hex(0xfff0c4), front ? 0.95 : 0.75);
            cairo_stroke(cr);
        }
        cairo_restore(cr);
    };
    ring(false);
    cairo_save(cr);
    Circle(cr, 0, 0, body);
    cairo_clip(cr);
    // The clip is already fixed at this point, so the turn affects only the bands painted through
    // it.
    cairo_rotate(cr, tilt);
    const Rgb bands[] = {Hex(0xffb36b), Hex(0xf7d27e), Hex(0xe8785c), Hex(0xf9a86f),
                         Hex(0xc85d7e), Hex(0xf2c46d), Hex(0xe57a5a)};
    for (int i = 0; i < 7; ++i) {
        // Each of the seven bands is two sevenths of the body radius high. Its lower edge runs 3
        // units further, and the next band is painted over that. The waves swing by only 2.2
        // units, so no sky shows between bands.
        double y0 = -body + i * body * 2 / 7;
        // The bands run to 1.5 body radii on both sides, so their straight ends stay outside the
        // clip even when tilted.
        cairo_move_to(cr, -body * 1.5, y0);
        for (double x = -body * 1.5; x <= body * 1.5; x += 4)
            cairo_line_to(cr, x, y0 + std::sin(x * 0.12 + i) * 2.2);
        cairo_line_to(cr, body * 1.5, y0 + body * 2 / 7 + 3);
        cairo_line_to(cr, -body * 1.5, y0 + body * 2 / 7 + 3);
        cairo_close_path(cr);
        SetColor(cr, bands[i]);
        cairo_fill(cr);
    }
    cairo_restore(cr);
    cairo_save(cr);
    cairo_translate(cr, 0, 0);
    Circle(cr, 0, 0, body);
    // The shade starts at 0.65 of the planet's radius and darkens to its edge, which makes the
    // flat bands look wrapped round a sphere.
    SourceRadial(cr, 0, 0, 0, 0, 0, body,
                 {{0, Hex(0x7a2850), 0}, {0.65, Hex(0x7a2850), 0}, {1, Hex(0x5a1840), 0.6}});
    cairo_fill(cr);
    Circle(cr, 0, 0, body - 0.6);
    cairo_set_line_width(cr, 1.5);
    SetColor(cr, Hex(0x5a1840), 0.8);
    cairo_stroke(cr);
    cairo_restore(cr);
    ring(true);
}

// Each stripe is a line of longitude on a sphere seen from the side, traced as a polyline and
// stroked twice.
void Watermelon(cairo_t* cr, double r) {
    FillDisc(cr, r, Hex(0x9be05c), Hex(0x6fc43e), Hex(0x3f8f27));
    // Dark stripes along the meridians, a little wavy, bunching up at the poles.
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    for (int k = -3; k <= 3; ++k) {
        // The step is 24 degrees, so the seven stripes run from -72 to 72 degrees and none falls
        // on the outline itself.
        double lon = k * kPi / 7.5;
        for (int pass = 0; pass < 2; ++pass) {
            cairo_new_path(cr);
            for (int i = 0; i <= 60; ++i) {
                double lat = -kPi / 2 + kPi * i / 60;
                // The longitude sways by up to 0.05 radians. Adding k * 2 shifts the wave from
                // stripe to stripe, so neighbours don't sway in step.
                double wob = std::sin(i * 0.9 + k * 2) * 0.05;
                // This is the flat view of a point on the sphere. cos(lat) falls to 0 at both
                // ends, so every stripe meets the others at the poles.
                double x = r * std::sin(lon + wob) * std::cos(lat);
                double y = r * std::sin(lat);
                if (i == 0)
                    cairo_move_to(cr, x, y);
                else
                    cairo_line_to(cr, x, y);
            }
            // Stripes thin out as they turn away from the viewer: the middle one is 0.16 r wide,
            // and at 72 degrees the factor is about 0.69, giving 0.11 r.
            double width = r * 0.16 * (0.55 + 0.45 * std::cos(lon));
            cairo_set_line_width(cr, pass ? width * 0.55 : width);
            SetColor(cr, pass ? Hex(0x1f5e1b) : Hex(0x2e7a24), 1);
            cairo_stroke(cr);
        }
    }
}

void Moon(cairo_t* cr, double r) {
    FillDisc(cr, r, Hex(0xe9e9f2), Hex(0xc4c4d4), Hex(0x8f8fa6));
    // Grey seas, then craters with a lit lower lip.
    const double seas[][3] = {{-0.3, -0.1, 0.34}, {0.25, 0.3, 0.28}, {0.35, -0.35, 0.2}};
    for (auto& s : seas) {
        Circle(cr, s[0] * r, s[1] * r, s[2] * r);
        // The tint fades to nothing at the circle's own radius, so the seas blend into the ground
        // without an outline.
        SourceRadial(cr, s[0] * r, s[1] * r, 0, s[0] * r, s[1] * r, s[2] * r,
                     {{0, Hex(0x9d9db4), 0.55}, {1, Hex(0x9d9db4), 0}});
        cairo_fill(cr);
    }
    const double craters[][3] = {{-0.42, -0.42, 0.16}, {0.1, -0.12, 0.13}, {0.5, 0.05, 0.12},
                                 {-0.2, 0.45, 0.18},   {0.3, 0.62, 0.09},  {-0.66, 0.15, 0.1},
                                 {0.15, -0.62, 0.08},  {-0.05, 0.15, 0.06}};
    for (auto& c : craters) {
        double x = c[0] * r, y = c[1] * r, cr0 = c[2] * r;
        Circle(cr, x, y, cr0);
        // Dark at the upper left and pale at the lower right is how a hollow looks under a
        // top-left light; swapping the ends would turn the craters into bumps.
        SourceLinear(cr, x - cr0, y - cr0, x + cr0, y + cr0,
                     {{0, Hex(0x7d7d96)}, {0.6, Hex(0xa8a8bd)}, {1, Hex(0xe4e4ee)}});
        cairo_fill(cr);
        // The flat floor is smaller and pushed to the lower right. It leaves about a third of the
        // crater radius as shaded wall at the upper left and only about a tenth as lit lip
        // opposite.
        Circle(cr, x + cr0 * 0.08, y + cr0 * 0.08, cr0 * 0.78);
        SetColor(cr, Hex(0xa3a3b8));
        cairo_fill(cr);
    }
}

void Sun(cairo_t* cr, double r) {
    FillDisc(cr, r, Hex(0xff6a1a), Hex(0xf0400e), Hex(0xc0200a));
    // A ring of red-hot flames round a bright, smiling core.
    Star(cr, 0, 0, r * 1.02, r * 0.82, 14, r * 0.08, 0);
    // The colour change is confined to the outer 0.3 r, where the flames are, because the core
    // covers everything further in.
    SourceRadial(cr, 0, 0, r * 0.7, 0, 0, r, {{0, Hex(0xffa020)}, {1, Hex(0xff4a12)}});
    cairo_fill(cr);
    // The core stops at 0.76 r and the valleys between flames at 0.82 r, so a band of flame about
    // 3 units wide shows even in the valleys.
    Circle(cr, 0, 0, r * 0.76);
    SourceRadial(
        cr, 0, 0, 0, 0, 0, r * 0.76,
        {{0, Hex(0xfffef0)}, {0.5, Hex(0xfff6a0)}, {0.85, Hex(0xffe04a)}, {1, Hex(0xffb41f)}});
    cairo_fill(cr);
    const Rgb ink = Hex(0x8a3a05);
    for (int s = -1; s <= 1; s += 2) {
        Ellipse(cr, s * r * 0.24, -r * 0.14, r * 0.07, r * 0.1);
        SetColor(cr, ink);
        cairo_fill(cr);
        Ellipse(cr, s * r * 0.42, r * 0.12, r * 0.12, r * 0.07);
        SetColor(cr, Hex(0xff7a6a), 0.55);
        cairo_fill(cr);
    }
    cairo_new_path(cr);
    // Angles grow clockwise on screen because y points down, so this arc passes through the bottom
    // of its circle and curves as a smile. The 0.35 radians left off at both ends keep its corners
    // below the eyes.
    cairo_arc(cr, 0, r * 0.05, r * 0.26, 0.35, kPi - 0.35);
    cairo_set_line_width(cr, r * 0.07);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    SetColor(cr, ink);
    cairo_stroke(cr);
}

void Eye(cairo_t* cr, double r) {
    FillDisc(cr, r, {1, 1, 1}, Hex(0xf6f4f8), Hex(0xe0d6e2));
    Rng rng(3);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    for (int i = 0; i < 9; ++i) {  // veins
        // A vein starts on the ball's edge and moves inwards by 0.1 r per step while its angle
        // drifts at random. Four steps end at 0.6 r, short of the iris at 0.46 r.
        double a = rng.Range(0, kTwoPi);
        double x = r * std::cos(a), y = r * std::sin(a);
        cairo_move_to(cr, x, y);
        for (int s = 1; s <= 4; ++s) {
            double d = r * (1 - s * 0.1);
            a += rng.Range(-0.12, 0.12);
            cairo_line_to(cr, d * std::cos(a), d * std::sin(a));
        }
        cairo_set_line_width(cr, 1.2);
        SetColor(cr, Hex(0xe0455a), 0.55);
        cairo_stroke(cr);
    }
    double ir = r * 0.46;
    Circle(cr, 0, 0, ir);
    SourceRadial(
        cr, 0, 0, 0, 0, 0, ir,
        {{0, Hex(0x9ff0ff)}, {0.45, Hex(0x39a6ff)}, {0.9, Hex(0x1f55c4)}, {1, Hex(0x142e7a)}});
    cairo_fill(cr);
    cairo_set_line_width(cr, 1.1);
    for (int i = 0; i < 28; ++i) {  // iris fibres
        // The outer end is turned 0.08 radians further than the inner one, which gives the fibres
        // a slight twist. They start at 0.42 of the iris radius, exactly where the pupil painted
        // next has its edge.
        double a = i * kTwoPi / 28;
        cairo_move_to(cr, ir * 0.42 * std::cos(a), ir * 0.42 * std::sin(a));
        cairo_line_to(cr, ir * 0.92 * std::cos(a + 0.08), ir * 0.92 * std::sin(a + 0.08));
    }
    SetColor(cr, Hex(0x0d3a8c), 0.35);
    cairo_stroke(cr);
    Circle(cr, 0, 0, ir * 0.42);
    SetColor(cr, Hex(0x0a0a16));
    cairo_fill(cr);
    Circle(cr, -ir * 0.32, -ir * 0.34, ir * 0.17);
    SetColor(cr, {1, 1, 1}, 0.95);
    cairo_fill(cr);
    Circle(cr, ir * 0.3, ir * 0.28, ir * 0.07);
    SetColor(cr, {1, 1, 1}, 0.7);
    cairo_fill(cr);
}

// This skin starts with a ring instead of FillDisc, so the hole stays transparent. It is
// registered as unshaded and draws its own outline on both edges.
void Donut(cairo_t* cr, double r) {
    const double hole = r * 0.26;
    // Under the even-odd rule the area inside both circles counts as outside, which leaves the
    // hole empty. The rule stays set on the context until it is changed back.
    auto ringPath = [&](double outer, double inner) {
        Circle(cr, 0, 0, outer);
        Circle(cr, 0, 0, inner);
        cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    };
    // Dough: darker at the inner and outer edges, like a tube.
    ringPath(r, hole);
    SourceRadial(
        cr, 0, 0, hole, 0, 0, r,
        {{0, Hex(0x9a5a22)}, {0.25, Hex(0xe8a65c)}, {0.6, Hex(0xf4bd76)}, {1, Hex(0xa8622a)}});
    cairo_fill(cr);
    // Pink icing with a wavy edge.
    cairo_new_path(cr);
    for (int i = 0; i <= 72; ++i) {
        double a = i * kTwoPi / 72;
        // The edge moves between 0.765 r and 0.915 r. Both sines have whole numbers of waves per
        // turn, 7 and 13, so the last point meets the first without a step.
        double d = r * (0.84 + 0.05 * std::sin(a * 7) + 0.025 * std::sin(a * 13));
        if (i == 0)
            cairo_move_to(cr, d * std::cos(a), d * std::sin(a));
        else
            cairo_line_to(cr, d * std::cos(a), d * std::sin(a));
    }
    cairo_close_path(cr);
    // The icing's hole is 0.07 r larger than the dough's, which leaves a rim of bare dough round
    // the middle.
    Circle(cr, 0, 0, hole + r * 0.07);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    SourceRadial(
        cr, 0, 0, hole, 0, 0, r * 0.9,
        {{0, Hex(0xd94d8f)}, {0.3, Hex(0xff86bf)}, {0.7, Hex(0xff9fcd)}, {1, Hex(0xe0599a)}});
    cairo_fill(cr);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
    const Rgb sprinkle[] = {Hex(0xffffff), Hex(0xffe14d), Hex(0x4dd9ff), Hex(0x7dff8a),
                            Hex(0xb07dff)};
    Rng rng(9);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_width(cr, 2.6);
    for (int i = 0; i < 26; ++i) {
        // Sprinkle centres keep to between 0.4 r and 0.76 r, inside the icing's inner edge at 0.33
        // r and the lowest dip of its outer edge at 0.765 r.
        double a = rng.Range(0, kTwoPi), d = rng.Range(hole + r * 0.14, r * 0.76);
        // Half a turn covers every slant, since a line looks the same when turned by pi.
        double t = rng.Range(0, kPi);
        double x = d * std::cos(a), y = d * std::sin(a);
        cairo_move_to(cr, x - 3 * std::cos(t), y - 3 * std::sin(t));
        cairo_line_to(cr, x + 3 * std::cos(t), y + 3 * std::sin(t));
        SetColor(cr, sprinkle[i % 5]);
        cairo_stroke(cr);
    }
    // Strokes ignore the fill rule, so both circles get an outline. Moving each 0.6 inwards, onto
    // the dough, keeps most of the line on the ring.
    ringPath(r - 0.6, hole + 0.6);
    cairo_set_line_width(cr, 1.5);
    SetColor(cr, Hex(0x6a3510), 0.8);
    cairo_stroke(cr);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
}

// Traces an uneven nine-cornered outline and leaves the filling to the caller. `rng` is taken by
// reference so that successive blobs continue one sequence; a copy would give them all the same
// outline.
void Blob(cairo_t* cr, Rng& rng, double cx, double cy, double size) {
    std::vector<double> xy;
    for (int i = 0; i < 9; ++i) {
        double a = i * kTwoPi / 9, d = size * rng.Range(0.6, 1.15);
        xy.push_back(cx + d * std::cos(a));
        xy.push_back(cy + d * std::sin(a) * 0.85);
    }
    RoundedPolygon(cr, xy, size * 0.5);
}

void Earth(cairo_t* cr, double r) {
    FillDisc(cr, r, Hex(0x5cc0ff), Hex(0x2e8ae8), Hex(0x1b56b8));
    Rng rng(21);
    const double lands[][3] = {{-0.35, -0.3, 0.36},
                               {-0.2, 0.35, 0.26},
                               {0.42, -0.05, 0.3},
                               {0.55, 0.55, 0.16},
                               {0.1, -0.75, 0.14}};
    for (auto& l : lands) {
        Blob(cr, rng, l[0] * r, l[1] * r, l[2] * r);
        // The gradient spans the whole ball and not the single land, so the colour follows
        // latitude: lands near the top are paler than those near the bottom.
        SourceLinear(cr, 0, -r, 0, r, {{0, Hex(0x8fe06a)}, {1, Hex(0x3fa848)}});
        // Preserving the path lets the coastline be stroked without drawing new random corners.
        cairo_fill_preserve(cr);
        cairo_set_line_width(cr, 1.4);
        SetColor(cr, Hex(0x2a7a3a), 0.8);
        cairo_stroke(cr);
    }
    // The ellipse is centred almost on the top edge, so the clip keeps only its lower part, down
    // to -0.82 r.
    Ellipse(cr, 0, -r * 0.98, r * 0.5, r * 0.16);  // ice cap
    SetColor(cr, {1, 1, 1}, 0.9);
    cairo_fill(cr);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    const double clouds[][4] = {{-0.55, 0.05, 0.3, 0.2},
                                {0.1, 0.1, 0.35, -0.15},
                                {0.2, 0.75, 0.3, 0.1},
                                {-0.1, -0.5, 0.22, 0.25}};
    for (auto& c : clouds) {
        cairo_move_to(cr, (c[0] - c[2] / 2) * r, c[1] * r);
        // The control points lie the same distance above and below the cloud's middle, which bends
        // the line into a flat S. A row holds centre x, centre y, length and bend, and a negative
        // bend mirrors the S.
        cairo_curve_to(cr, c[0] * r, (c[1] - c[3]) * r, c[0] * r, (c[1] + c[3]) * r,
                       (c[0] + c[2] / 2) * r, c[1] * r);
        cairo_set_line_width(cr, r * 0.09);
        SetColor(cr, {1, 1, 1}, 0.75);
        cairo_stroke(cr);
    }
}

void PixelSmiley(cairo_t* cr, double r) {
    Circle(cr, 0, 0, r);
    SetColor(cr, Hex(0xd98a12));
    cairo_fill(cr);
    // Eleven by eleven pixels; the face is the ones inside the circle.
    const int n = 11;
    // The grid covers the full diameter, so with r = 49 a cell is 98 / 11, about 8.9 units.
    const double cell = 2 * r / n;
    // clang-format off
    const char* face[n] = {
        "...xxxxx...",
        ".xxxxxxxxx.",
        ".xxxxxxxxx.",
        "xxxexxxexxx",
        "xxxexxxexxx",
        "xxxxxxxxxxx",
        "xxmxxxxxmxx",
        "xxxmxxxmxxx",
        ".xxxmmmxxx.",
        ".xxxxxxxxx.",
        "...xxxxx...",
    };
    // clang-format on
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            char c = face[y][x];
            // Cells marked with a dot are left to the amber disc beneath, which rounds off the
            // blocky face.
            if (c == '.') continue;
            double px = -r + x * cell, py = -r + y * cell;
            // The yellow deepens along the diagonal, from a mix of 0 at the top-left to 20 / 22 at
            // the bottom-right. Any letter other than x is painted in the dark ink, so `e` and `m`
            // differ only to the reader.
            Rgb col =
                c == 'x' ? Mix(Hex(0xfff06b), Hex(0xffc21a), (x + y) / (2.0 * n)) : Hex(0x3b2410);
            // Half a unit off every side leaves a line of the backing disc, one unit wide, between
            // neighbouring pixels.
            cairo_rectangle(cr, px + 0.5, py + 0.5, cell - 1, cell - 1);
            SetColor(cr, col);
            cairo_fill(cr);
            if (c == 'x') {  // a lit top edge on each pixel
                cairo_rectangle(cr, px + 0.5, py + 0.5, cell - 1, 1.6);
                SetColor(cr, {1, 1, 1}, 0.35);
                cairo_fill(cr);
            }
        }
}

void Disco(cairo_t* cr, double r) {
    Circle(cr, 0, 0, r);
    SetColor(cr, Hex(0x3a3d55));
    cairo_fill(cr);
    // Mirror tiles on a sphere seen from the side: rows of latitude, columns of longitude.
    Rng rng(17);
    const int rows = 10, cols = 12;
    const Rgb tints[] = {Hex(0xffffff), Hex(0xd8dcf0), Hex(0xaab0cc), Hex(0x8088aa),
                         Hex(0xff9ad8), Hex(0x8af0ff), Hex(0xfff08a)};
    for (int i = 0; i < rows; ++i)
        for (int j = 0; j < cols; ++j) {
            // A row spans 18 degrees of latitude and a column 15 degrees of longitude. Seen flat,
            // the tiles get narrower towards the sides, and those at the poles shrink to triangles
            // because two corners coincide.
            double la0 = -kPi / 2 + kPi * i / rows, la1 = -kPi / 2 + kPi * (i + 1) / rows;
            double lo0 = -kPi / 2 + kPi * j / cols, lo1 = -kPi / 2 + kPi * (j + 1) / cols;
            auto P = [&](double la, double lo, double* x, double* y) {
                *x = r * std::cos(la) * std::sin(lo);
                *y = r * std::sin(la);
            };
            double x[4], y[4];
            // The corners go round the tile in order; swapping two would make the outline cross
            // itself.
            P(la0, lo0, &x[0], &y[0]);
            P(la0, lo1, &x[1], &y[1]);
            P(la1, lo1, &x[2], &y[2]);
            P(la1, lo0, &x[3], &y[3]);
            // Shrink each tile towards its centre to leave the grout.
            double mx = (x[0] + x[1] + x[2] + x[3]) / 4, my = (y[0] + y[1] + y[2] + y[3]) / 4;
            for (int k = 0; k < 4; ++k) {
                double px = mx + (x[k] - mx) * 0.84, py = my + (y[k] - my) * 0.84;
                if (k == 0)
                    cairo_move_to(cr, px, py);
                else
                    cairo_line_to(cr, px, py);
            }
            cairo_close_path(cr);
            double pick = rng.Next();
            // One tile in ten takes a second draw to choose among the coloured tints 4 to 6. For
            // the others the first draw picks directly from the four greys: 0.6 gives index 2.
            int t = pick < 0.1 ? 4 + static_cast<int>(rng.Next() * 3) : static_cast<int>(pick * 4);
            SetColor(cr, tints[std::min(t, 6)]);
            cairo_fill(cr);
        }
    Twinkle(cr, -r * 0.35, -r * 0.4, r * 0.32, {1, 1, 1}, 0.95);
    Twinkle(cr, r * 0.45, r * 0.3, r * 0.18, {1, 1, 1}, 0.8);
}

void Candy(cairo_t* cr, double r) {
    FillDisc(cr, r, {1, 1, 1}, Hex(0xfbf6f8), Hex(0xeadbe2));
    // Red swirl arms from the middle to the edge.
    const int arms = 7;
    // Each arm is a closed outline: out along one spiral, then back to the middle along a second
    // one that lies further round.
    for (int k = 0; k < arms; ++k) {
        double a0 = k * kTwoPi / arms;
        const int steps = 24;
        for (int i = 0; i <= steps; ++i) {
            double t = static_cast<double>(i) / steps;
            double a = a0 + t * 1.6;
            double d = r * 1.02 * t;
            if (i == 0)
                cairo_move_to(cr, 0, 0);
            else
                cairo_line_to(cr, d * std::cos(a), d * std::sin(a));
        }
        for (int i = steps; i >= 0; --i) {
            double t = static_cast<double>(i) / steps;
            // The gap between the two spirals grows to 0.45 radians at the rim. Seven arms are
            // about 0.9 radians apart, so red and white are equally wide there and at every
            // radius.
            double a = a0 + t * 1.6 + 0.45 * t;
            double d = r * 1.02 * t;
            cairo_line_to(cr, d * std::cos(a), d * std::sin(a));
        }
        cairo_close_path(cr);
        SourceRadial(cr, 0, 0, 0, 0, 0, r, {{0, Hex(0xff5a6a)}, {1, Hex(0xd81f3a)}});
        cairo_fill(cr);
    }
    // The cap hides the point where all the arms run together.
    Circle(cr, 0, 0, r * 0.14);
    SetColor(cr, Hex(0xffffff));
    cairo_fill(cr);
    // A glassy sugar coat.
    Circle(cr, 0, 0, r * 0.96);
    cairo_set_line_width(cr, 2);
    SetColor(cr, {1, 1, 1}, 0.5);
    cairo_stroke(cr);
}

void Lava(cairo_t* cr, double r) {
    FillDisc(cr, r, Hex(0x55302a), Hex(0x38201e), Hex(0x1e0f12));
    Rng rng(13);
    // Glowing cracks: wide soft orange under a thin hot core.
    std::vector<std::vector<double>> cracks;
    // The cracks are worked out first and kept, because each of the three passes has to trace
    // exactly the same lines.
    for (int k = 0; k < 7; ++k) {
        std::vector<double> pts;
        double a = rng.Range(0, kTwoPi);
        double x = r * 0.15 * std::cos(a), y = r * 0.15 * std::sin(a);
        pts.insert(pts.end(), {x, y});
        for (int s = 0; s < 6; ++s) {
            // The heading itself wanders, by up to 0.7 radians a step, so a crack bends but seldom
            // doubles back. Six steps of 0.2 r can carry it past the edge, where the clip cuts it.
            a += rng.Range(-0.7, 0.7);
            x += r * 0.2 * std::cos(a);
            y += r * 0.2 * std::sin(a);
            pts.insert(pts.end(), {x, y});
        }
        cracks.push_back(pts);
    }
    Glow(cr, 0, 0, r * 0.5, Hex(0xff6a00), 0.55);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    const double widths[] = {9, 4.5, 1.8};
    const Rgb colours[] = {Hex(0xff4a00), Hex(0xff9a1a), Hex(0xfff0a0)};
    const double alphas[] = {0.35, 0.9, 1};
    // The pass is the outer loop so that all the wide glows lie under all the cores. Finishing one
    // crack at a time would let a later glow dull an earlier core.
    for (int pass = 0; pass < 3; ++pass)
        for (auto& pts : cracks) {
            cairo_move_to(cr, pts[0], pts[1]);
            // Points are stored as x, y pairs in one flat list, and the first pair was already
            // used for the move.
            for (size_t i = 2; i < pts.size(); i += 2)
                cairo_line_to(cr, pts[i], pts[i + 1]);
            cairo_set_line_width(cr, widths[pass]);
            SetColor(cr, colours[pass], alphas[pass]);
            cairo_stroke(cr);
        }
}

void Ice(cairo_t* cr, double r) {
    FillDisc(cr, r, Hex(0xc8f6ff), Hex(0x62cdea), Hex(0x1c86b8));
    Rng rng(29);
    // Frosted facets: a fan of pale wedges from an off-centre point.
    for (int i = 0; i < 11; ++i) {
        // Only the starting angle is jittered, so neighbouring wedges overlap or part by up to 0.2
        // radians. As they are translucent, that reads as uneven facets.
        double a0 = i * kTwoPi / 11 + rng.Range(-0.1, 0.1), a1 = a0 + kTwoPi / 11;
        double cx = -r * 0.12, cy = -r * 0.1;
        cairo_move_to(cr, cx, cy);
        // At 1.2 r the wedge's straight outer side is still about 1.15 r from the centre at its
        // middle, so it never cuts across the visible disc.
        cairo_line_to(cr, r * 1.2 * std::cos(a0), r * 1.2 * std::sin(a0));
        cairo_line_to(cr, r * 1.2 * std::cos(a1), r * 1.2 * std::sin(a1));
        cairo_close_path(cr);
        SetColor(cr, i % 2 ? Hex(0xffffff) : Hex(0x7fd0ee), rng.Range(0.12, 0.3));
        cairo_fill(cr);
    }
    cairo_set_line_width(cr, 1.2);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    for (int i = 0; i < 6; ++i) {  // hairline cracks
        double a = rng.Range(0, kTwoPi), d = rng.Range(0.3, 0.8) * r;
        double x = d * std::cos(a), y = d * std::sin(a);
        cairo_move_to(cr, x, y);
        cairo_line_to(cr, x + rng.Range(-12, 12), y + rng.Range(-12, 12));
        cairo_rel_line_to(cr, rng.Range(-8, 8), rng.Range(-8, 8));
        SetColor(cr, {1, 1, 1}, 0.8);
        cairo_stroke(cr);
    }
    // Frost crystals.
    for (int i = 0; i < 3; ++i) {
        double x = rng.Range(-0.5, 0.5) * r, y = rng.Range(-0.5, 0.5) * r, s = rng.Range(6, 10);
        cairo_set_line_width(cr, 1.6);
        // Three full lines through one point, 60 degrees apart, make a six-armed crystal.
        for (int k = 0; k < 3; ++k) {
            double a = k * kPi / 3;
            cairo_move_to(cr, x - s * std::cos(a), y - s * std::sin(a));
            cairo_line_to(cr, x + s * std::cos(a), y + s * std::sin(a));
        }
        SetColor(cr, {1, 1, 1}, 0.9);
        cairo_stroke(cr);
    }
}

// Fakes a glowing tube with four strokes on one circle, from wide and faint to thin and solid. A
// `width` of 3 gives 13.5, 7.8, 4.2 and 1.5 units, and the last pass is mixed three quarters of
// the way to white as the hot core.
void NeonRing(cairo_t* cr, double radius, Rgb colour, double width) {
    for (int pass = 0; pass < 4; ++pass) {
        const double w[] = {width * 4.5, width * 2.6, width * 1.4, width * 0.5};
        const double a[] = {0.12, 0.25, 0.9, 1};
        Circle(cr, 0, 0, radius);
        cairo_set_line_width(cr, w[pass]);
        SetColor(cr, pass == 3 ? Lighten(colour, 0.75) : colour, a[pass]);
        cairo_stroke(cr);
    }
}

void Neon(cairo_t* cr, double r) {
    FillDisc(cr, r, Hex(0x2a1a52), Hex(0x1a1036), Hex(0x0d0820));
    // The widest halo reaches 0.86 * 49 + 6.75, about 48.9, so it just fits inside the ball
    // without being clipped.
    NeonRing(cr, r * 0.86, Hex(0x2cf0ff), 3);
    NeonRing(cr, r * 0.56, Hex(0xff3ad8), 3.4);
    NeonRing(cr, r * 0.26, Hex(0xfff04a), 3);
    Glow(cr, 0, 0, r * 0.18, Hex(0xfff7b0), 0.8);
}

void Galaxy(cairo_t* cr, double r) {
    FillDisc(cr, r, Hex(0x4a1e8a), Hex(0x27105a), Hex(0x0f0630));
    // Two spiral arms of soft glows round a bright core.
    for (int arm = 0; arm < 2; ++arm)
        for (int i = 0; i < 34; ++i) {
            double t = i / 34.0;
            // The second arm starts half a turn from the first, and both wind on by up to 4.2
            // radians, roughly two thirds of a turn.
            double a = arm * kPi + t * 4.2;
            double d = r * (0.08 + 0.85 * t);
            // The glows shrink and shift from pink to blue on their way out. Close to the core
            // they lie nearer together for their size, so the low 0.28 alpha builds up to a
            // brighter arm there.
            Glow(cr, d * std::cos(a), d * std::sin(a) * 0.8, r * (0.28 - 0.16 * t),
                 Mix(Hex(0xff8ae0), Hex(0x6ab8ff), t), 0.28);
        }
    Glow(cr, 0, 0, r * 0.45, Hex(0xfff0d8), 0.9);
    Rng rng(31);
    for (int i = 0; i < 40; ++i) {
        double a = rng.Range(0, kTwoPi), d = r * std::sqrt(rng.Next());
        Circle(cr, d * std::cos(a), d * std::sin(a), rng.Range(0.5, 1.3));
        SetColor(cr, {1, 1, 1}, rng.Range(0.5, 1));
        cairo_fill(cr);
    }
    Twinkle(cr, r * 0.5, -r * 0.45, r * 0.16, {1, 1, 1}, 0.95);
    Twinkle(cr, -r * 0.55, r * 0.4, r * 0.12, {1, 1, 1}, 0.85);
}

void Gold(cairo_t* cr, double r) {
    // Polished metal: bright and dark bands, then an embossed ring and crown.
    Circle(cr, 0, 0, r);
    SourceLinear(cr, -r, -r, r, r,
                 {{0, Hex(0xfff6c0)},
                  {0.22, Hex(0xf7c948)},
                  {0.45, Hex(0xb8800e)},
                  {0.62, Hex(0xffe07a)},
                  {0.82, Hex(0xc8920f)},
                  {1, Hex(0x8a5c05)}});
    cairo_fill(cr);
    Shape ring = [r](cairo_t* c) { Circle(c, 0, 0, r * 0.78); };
    ring(cr);
    cairo_set_line_width(cr, r * 0.08);
    // This gradient runs from dark to light, against the ball's own, so the ring looks pressed
    // into the metal.
    SourceLinear(cr, -r, -r, r, r, {{0, Hex(0x8a5c05)}, {1, Hex(0xfff3b0)}});
    cairo_stroke(cr);
    Circle(cr, 0, 0, r * 0.72);
    SourceLinear(cr, -r, -r, r, r, {{0, Hex(0xffe68a)}, {0.5, Hex(0xe8b22a)}, {1, Hex(0xb07c0c)}});
    cairo_fill(cr);
    Shape crown = [r](cairo_t* c) {
        std::vector<double> xy = {-0.4,  0.28, -0.46, -0.22, -0.2,  0.02, 0,
                                  -0.36, 0.2,  0.02,  0.46,  -0.22, 0.4,  0.28};
        // The corner list is a local rebuilt on each call, so scaling it in place is harmless
        // although the crown is traced twice.
        for (double& v : xy)
            v *= r;
        RoundedPolygon(c, xy, r * 0.04);
    };
    SoftShadow(cr, crown, r * 0.03, r * 0.05, r * 0.06, 0.55, Hex(0x6a4300));
    crown(cr);
    SourceLinear(cr, 0, -r * 0.36, 0, r * 0.28, {{0, Hex(0xfff8d8)}, {1, Hex(0xf3c33e)}});
    cairo_fill(cr);
    for (double x : {-0.46, 0.0, 0.46}) {
        // The balls sit 0.04 r above the crown's points, which are at -0.36 r in the middle and
        // -0.22 r at the sides. The exact comparison with 0 works because x comes straight from
        // the literal list.
        Circle(cr, x * r, (x == 0 ? -0.4 : -0.26) * r, r * 0.06);
        SetColor(cr, Hex(0xfff8d8));
        cairo_fill(cr);
    }
    Circle(cr, 0, r * 0.12, r * 0.07);
    SetColor(cr, Hex(0xe83a4a));
    cairo_fill(cr);
}

// Each round of the loop paints one 45-degree sector. The facets take their corners from the same
// three circles, so they fit together without gaps, and the table is laid over their inner ends
// last.
void Diamond(cairo_t* cr, double r) {
    // A brilliant seen from above: table, star facets, kites and the girdle facets.
    FillDisc(cr, r, Hex(0xffffff), Hex(0xe4f4ff), Hex(0xa8d4f5));
    const int n = 8;
    const double table = r * 0.42, mid = r * 0.72;
    // Mostly white, with the stone's fire in pale pinks, lilacs and blues.
    const Rgb light = Hex(0xffffff), pale = Hex(0xffe2f4), blue = Hex(0xc4ecff),
              lilac = Hex(0xdccaff), deep = Hex(0x9ad4ff);
    auto pt = [](double d, double a, double* x, double* y) {
        *x = d * std::cos(a);
        *y = d * std::sin(a);
    };
    for (int i = 0; i < n; ++i) {
        double a0 = -kPi / 2 + i * kTwoPi / n, a1 = a0 + kTwoPi / n, am = (a0 + a1) / 2;
        double x0, y0, x1, y1, xm, ym, xo0, yo0, xo1, yo1, xom, yom;
        pt(table, a0, &x0, &y0);
        pt(table, a1, &x1, &y1);
        pt(mid, am, &xm, &ym);
        // The outer corners lie beyond the ball because the sides between them are straight. At
        // 1.05 r the middle of a side is still about 1.03 r out; at exactly r the sides would cut
        // inside the edge.
        pt(r * 1.05, a0, &xo0, &yo0);
        pt(r * 1.05, a1, &xo1, &yo1);
        pt(r * 1.05, am, &xom, &yom);
        // Star facet.
        cairo_move_to(cr, x0, y0);
        cairo_line_to(cr, x1, y1);
        cairo_line_to(cr, xm, ym);
        cairo_close_path(cr);
        SetColor(cr, i % 2 ? pale : lilac);
        cairo_fill(cr);
        // Kite from the table corner out to the girdle.
        double xp, yp;
        // The kite straddles the line between two sectors, so its fourth corner is the previous
        // sector's middle point, one step back.
        pt(mid, am - kTwoPi / n, &xp, &yp);
        cairo_move_to(cr, x0, y0);
        cairo_line_to(cr, xm, ym);
        cairo_line_to(cr, xo0, yo0);
        cairo_line_to(cr, xp, yp);
        cairo_close_path(cr);
        SetColor(cr, i % 3 == 0 ? light : (i % 3 == 1 ? blue : deep));
        cairo_fill(cr);
        // Girdle facets.
        cairo_move_to(cr, xm, ym);
        cairo_line_to(cr, xo0, yo0);
        cairo_line_to(cr, xom, yom);
        cairo_close_path(cr);
        SetColor(cr, i % 2 ? deep : pale);
        cairo_fill(cr);
        cairo_move_to(cr, xm, ym);
        cairo_line_to(cr, xom, yom);
        cairo_line_to(cr, xo1, yo1);
        cairo_close_path(cr);
        SetColor(cr, i % 2 ? light : blue);
        cairo_fill(cr);
    }
    std::vector<double> oct;
    for (int i = 0; i < n; ++i) {
        double x, y;
        pt(table, -kPi / 2 + i * kTwoPi / n, &x, &y);
        oct.insert(oct.end(), {x, y});
    }
    // The corners must stay where the facets' inner corners are, so the rounding is kept to a mere
    // 0.1 units.
    RoundedPolygon(cr, oct, 0.1);
    SourceLinear(cr, -table, -table, table, table,
                 {{0, Hex(0xffffff)}, {0.5, Hex(0xdff5ff)}, {1, Hex(0xa8dcff)}});
    cairo_fill_preserve(cr);
    cairo_set_line_width(cr, 0.9);
    SetColor(cr, {1, 1, 1}, 0.9);
    cairo_stroke(cr);
    Twinkle(cr, -r * 0.3, -r * 0.32, r * 0.3, {1, 1, 1}, 1);
    Twinkle(cr, r * 0.5, r * 0.35, r * 0.18, {1, 1, 1}, 0.9);
}

// ---------------------------------------------------------------- boost balls

void BowlingBall(cairo_t* cr, double w, double h) {
    // This ball is registered directly and not through Skin, so it does its own centring and
    // clipping and gets its light from SphereShade and Gloss in place of EdgeShade.
    const double r = kBallR;
    cairo_translate(cr, w / 2, h / 2);
    cairo_save(cr);
    Circle(cr, 0, 0, r);
    cairo_clip(cr);
    FillDisc(cr, r, Hex(0x4a3aa8), Hex(0x2a1c6e), Hex(0x120a35));
    // Marbled resin swirls.
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    Rng rng(41);
    for (int i = 0; i < 6; ++i) {
        double y = rng.Range(-r, r);
        cairo_move_to(cr, -r, y);
        cairo_curve_to(cr, -r * 0.3, y + rng.Range(-30, 30), r * 0.3, y + rng.Range(-30, 30), r,
                       y + rng.Range(-20, 20));
        cairo_set_line_width(cr, rng.Range(3, 8));
        SetColor(cr, i % 2 ? Hex(0x8a6af0) : Hex(0x2ad0ff), 0.22);
        cairo_stroke(cr);
    }
    // The clip is needed only for the swirls, whose thick round ends stick out past the edge.
    cairo_restore(cr);
    SphereShade(cr, 0, 0, r, 0.55);
    // The holes go on after the shading so that it doesn't tint them. A row holds centre x, centre
    // y and radius, as shares of the ball's radius.
    const double holes[][3] = {{-0.05, -0.48, 0.12}, {0.26, -0.36, 0.12}, {0.02, -0.05, 0.14}};
    for (auto& hl : holes) {
        double x = hl[0] * r, y = hl[1] * r, hr = hl[2] * r;
        Circle(cr, x, y, hr + 1.2);
        SetColor(cr, Hex(0x8a7ae0), 0.5);
        cairo_fill(cr);
        Circle(cr, x, y, hr);
        // The wall is darkest at the upper left, where a top-left light can't reach, and a little
        // paler opposite.
        SourceLinear(cr, x - hr, y - hr, x + hr, y + hr, {{0, Hex(0x020108)}, {1, Hex(0x2a2050)}});
        cairo_fill(cr);
    }
    Gloss(cr, -r * 0.36, -r * 0.5, r * 0.34, r * 0.2, 0.55, -0.6);
    // A bright rim, so that the dark ball reads on the night board as it rolls.
    Circle(cr, 0, 0, r - 1.8);
    // Centred 1.8 inside the edge and 3.6 wide, the rim ends exactly at the ball's radius and
    // doesn't make it look bigger.
    cairo_set_line_width(cr, 3.6);
    SetColor(cr, Hex(0xcfe6ff), 0.95);
    cairo_stroke(cr);
}

// The box size is ignored and the positions are fixed for the 84 x 84 box it is registered with.
// The body covers x 6 to 72 and y 15 to 81, which leaves the top-right corner for the fuse.
void Bomb(cairo_t* cr, double, double) {
    const double cx = 39, cy = 48, r = 33;
    Shape body = [=](cairo_t* c) { Circle(c, cx, cy, r); };
    // Fuse cap, then the body over its lower edge.
    cairo_save(cr);
    cairo_translate(cr, cx + r * 0.62, cy - r * 0.7);
    // An eighth of a turn clockwise points the cap's top to the upper right, away from the body's
    // centre. Its lower end reaches into the body and is covered when that is painted.
    cairo_rotate(cr, kPi / 4);
    RoundedRect(cr, -10, -9, 20, 16, 3);
    SourceLinear(cr, -10, 0, 10, 0, {{0, Hex(0x9aa0b8)}, {0.4, Hex(0xe4e8f4)}, {1, Hex(0x5a6078)}});
    cairo_fill_preserve(cr);
    cairo_set_line_width(cr, 1.4);
    SetColor(cr, Hex(0x22243a));
    cairo_stroke(cr);
    cairo_restore(cr);
    body(cr);
    // The inner point is moved to the upper left while the outer circle stays on the body, so the
    // lightest spot is off centre as on a lit sphere.
    SourceRadial(cr, cx - r * 0.35, cy - r * 0.4, 0, cx, cy, r,
                 {{0, Hex(0x5a6080)}, {0.4, Hex(0x2a2d42)}, {1, Hex(0x0c0d16)}});
    cairo_fill(cr);
    SphereShade(cr, cx, cy, r, 0.4);
    Gloss(cr, cx - r * 0.38, cy - r * 0.45, r * 0.32, r * 0.18, 0.65, -0.7);
    // A hot rim, so that twenty dark bombs read on the night board in flight.
    Circle(cr, cx, cy, r - 1.6);
    cairo_set_line_width(cr, 3.2);
    SetColor(cr, Hex(0xffc870), 0.95);
    cairo_stroke(cr);
    // The fuse: a rope curling up to the right, with a spark at its end.
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    for (int pass = 0; pass < 2; ++pass) {
        cairo_move_to(cr, cx + r * 0.78, cy - r * 0.88);
        // The curve ends at the fixed point (75, 10), where the glow and the twinkle are centred
        // too; moving the tip means changing all of them.
        cairo_curve_to(cr, cx + r * 0.95, cy - r * 1.2, cx + r * 1.2, cy - r * 1.05, 75, 10);
        cairo_set_line_width(cr, pass ? 3.2 : 5.6);
        SetColor(cr, pass ? Hex(0xe9c48a) : Hex(0x4a3018));
        cairo_stroke(cr);
    }
    Glow(cr, 75, 10, 10, Hex(0xffb02e), 0.9);
    Twinkle(cr, 75, 10, 8, Hex(0xfff4c0), 1);
}

// ---------------------------------------------------------------- light and shadow

void BallShadow(cairo_t* cr, double w, double h) {
    // Half a unit larger than a skin, so the overlay also covers the outline, which reaches 0.2
    // past the skin's radius.
    const double r = kBallR + 0.5;
    cairo_translate(cr, w / 2, h / 2);
    Circle(cr, 0, 0, r);
    cairo_clip(cr);
    // Shade towards the bottom-right, the light's far side.
    Circle(cr, 0, 0, r);
    // Both circles are shifted towards the light, so equal distances from the ball's centre get
    // different shade. The top-left edge falls at about 0.4 of the gradient, where it is clear,
    // and the bottom-right at about 0.95, close to full strength.
    SourceRadial(cr, -r * 0.32, -r * 0.38, 0, -r * 0.2, -r * 0.25, r * 1.4,
                 {{0, Hex(0x000000), 0},
                  {0.5, Hex(0x0a0420), 0.0},
                  {0.8, Hex(0x0a0420), 0.22},
                  {1, Hex(0x0a0420), 0.55}});
    cairo_fill(cr);
    // A faint bounce light along the lower right edge.
    cairo_save(cr);
    Circle(cr, 0, 0, r - 1.5);
    Circle(cr, -r * 0.08, -r * 0.1, r - 2.5);
    // On the lower right the second circle ends about 7 units short of the first. Even-odd filling
    // paints that crescent and leaves the area common to both untouched.
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    SetColor(cr, Hex(0xb8a8ff), 0.22);
    cairo_fill(cr);
    cairo_restore(cr);
    // The soft highlight and its bright spot.
    Glow(cr, -r * 0.34, -r * 0.38, r * 0.62, {1, 1, 1}, 0.5);
    Gloss(cr, -r * 0.34, -r * 0.46, r * 0.26, r * 0.14, 0.75, -0.65);
    Circle(cr, -r * 0.42, -r * 0.46, r * 0.07);
    SetColor(cr, {1, 1, 1}, 0.85);
    cairo_fill(cr);
}

void BallDropShadow(cairo_t* cr, double w, double h) {
    cairo_translate(cr, w / 2, h * 0.56);
    // The scale is set before both the path and the gradient, so they flatten together. In a 100 x
    // 100 box the result is an oval about 94 wide and 58 high, a little below the middle.
    cairo_scale(cr, 1, 0.62);
    Circle(cr, 0, 0, w * 0.47);
    SourceRadial(cr, 0, 0, 0, 0, 0, w * 0.47,
                 {{0, Hex(0x05020f), 0.6}, {0.55, Hex(0x05020f), 0.38}, {1, Hex(0x05020f), 0}});
    cairo_fill(cr);
}

}  // namespace

// Works from the outside in, tube, recess, dome, and adds the light last. The sizes are shares of
// `r`, so it can be drawn at any scale.
void DrawBumper(cairo_t* cr, double cx, double cy, double r) {
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    const double inner = r * 0.58;
    // The rubber tube: dark at both of its edges, bright along its crest.
    Circle(cr, 0, 0, r);
    // The five stops are spread between the recess's edge and the outer edge, so the brightest
    // lies halfway across the tube. The fill covers the middle as well, and the recess is then
    // painted over it.
    SourceRadial(cr, 0, 0, inner, 0, 0, r,
                 {{0, Hex(0x06647a)},
                  {0.2, Hex(0x18bcd6)},
                  {0.5, Hex(0x6cf2ff)},
                  {0.8, Hex(0x1cc2dc)},
                  {1, Hex(0x07647c)}});
    cairo_fill(cr);
    // The recessed middle, shaded from the top-left, with a small bright dome.
    Shape hole = [inner](cairo_t* c) { Circle(c, 0, 0, inner); };
    hole(cr);
    SourceLinear(cr, -inner, -inner, inner, inner, {{0, Hex(0x0a3f58)}, {1, Hex(0x13899f)}});
    cairo_fill(cr);
    // The shape is traced anew by the callee, which is why it is passed as a function; the earlier
    // fill used up the first path.
    InnerShadow(cr, hole, -inner * 0.12, -inner * 0.16, inner * 0.3, 0.55, Hex(0x021a28));
    double dome = r * 0.27;
    Circle(cr, 0, 0, dome);
    SourceRadial(cr, -dome * 0.35, -dome * 0.4, 0, 0, 0, dome,
                 {{0, Hex(0xc8fbff)}, {0.5, Hex(0x3fd6ea)}, {1, Hex(0x0f8aa4)}});
    cairo_fill(cr);
    cairo_restore(cr);
    // The translation has been undone by now, so the calls from here on take cx and cy.
    SphereShade(cr, cx, cy, r, 0.4);
    // The gloss sits on the tube's upper left.
    cairo_save(cr);
    Circle(cr, cx, cy, r);
    Circle(cr, cx, cy, inner);
    // Clipping follows the fill rule, so even-odd limits the gloss to the tube and keeps it off
    // the recess. The restore puts the rule back along with the clip.
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    cairo_clip(cr);
    Gloss(cr, cx - r * 0.36, cy - r * 0.6, r * 0.42, r * 0.2, 0.8, -0.55);
    cairo_restore(cr);
    Circle(cr, cx - r * 0.58, cy - r * 0.42, r * 0.06);
    SetColor(cr, {1, 1, 1}, 0.9);
    cairo_fill(cr);
}

void RegisterBallArt() {
    Skin("Sprites/Ball/starBall", Hex(0xb34a00), StarBall, true, 0.5);
    Sprite::Register("Sprites/Ball/ballShadow", {100, 100}, BallShadow);
    Sprite::Register("Sprites/Ball/ballDropShadow", {100, 100}, BallDropShadow);
    Sprite::Register("Sprites/Ball/bomb", {84, 84}, Bomb);
    Sprite::Register("Sprites/Ball/bowlingBall", {100, 100}, BowlingBall);
    Sprite::Register("Sprites/Bumper/bumper", {100, 100},
                     [](cairo_t* cr, double w, double h) { DrawBumper(cr, w / 2, h / 2, 49); });

    // Holds what differs between shop skins when they are passed to Skin.
    struct Entry {
        Rgb edge;
        Body body;
        bool shaded;
    };
    // A skin's place in this table decides its sprite name: index 0 becomes ball1 and index 19
    // becomes ball20. Inserting or reordering rows would give existing names another look. A
    // missing row would leave an empty body, which throws when called.
    const Entry skins[20] = {
        {Hex(0x6a6e8a), Football, true}, {Hex(0x8a3505), Basketball, true},
        {Hex(0x6a8a08), Tennis, true},   {Hex(0x000000), EightBall, true},
        {Hex(0x0a0628), Planet, true},   {Hex(0x1f5a18), Watermelon, true},
        {Hex(0x5a5a74), Moon, true},     {Hex(0xc03a00), Sun, true},
        {Hex(0x9a8aa8), Eye, true},      {Hex(0x6a3510), Donut, false},
        {Hex(0x0f3a8a), Earth, true},    {Hex(0x8a5208), PixelSmiley, true},
        {Hex(0x20223a), Disco, true},    {Hex(0x9a1a30), Candy, true},
        {Hex(0x0a0406), Lava, true},     {Hex(0x2a7aa8), Ice, true},
        {Hex(0x05030f), Neon, true},     {Hex(0x080320), Galaxy, true},
        {Hex(0x6a4200), Gold, true},     {Hex(0x2a6ab8), Diamond, true},
    };
    for (int i = 0; i < 20; ++i)
        Skin("Sprites/Ball/ball" + std::to_string(i + 1), skins[i].edge, skins[i].body,
             skins[i].shaded, i == 9 ? 0.3 : 0.5);
}

}  // namespace zv::art
