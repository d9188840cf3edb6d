// Buttons, badges, panels, stars, the tutorial hands and the win sunburst. Buttons are glossy
// discs (or a pill) with a white icon; no sprite carries text, labels are drawn over them.
#include <cmath>
#include <string>

#include "engine/render/Sprite.h"
#include "game/art/ArtKit.h"
#include "game/art/Palette.h"

namespace zv::art {

namespace {

// The wide button: corners well under half the height, so that it still looks right stretched.
constexpr PillLook kButtonPill{0.05, 0.3, 4, 3, 4};

// ---------------------------------------------------------------- icons

void PlayIcon(cairo_t* cr, double cx, double cy, double r, Rgb base) {
    // The Icon helper gets the outline as a callback rather than a finished picture. The lambda
    // copies its numbers by value, so it holds no reference to this function's arguments.
    Icon(
        cr,
        [=](cairo_t* c) {
            // The triangle reaches 0.52r to the right but 0.3r to the left, because its weight
            // lies near the upright edge. The mean of the corners is then about 0.03r from cx, so
            // it looks centred.
            RoundedPolygon(
                c, {cx - r * 0.3, cy - r * 0.48, cx + r * 0.52, cy, cx - r * 0.3, cy + r * 0.48},
                r * 0.12);
        },
        Darken(base, 0.45), r * 0.05);
}

// A thick ring from `a0` to `a1` (clockwise on screen) with an arrowhead at its end.
void CircularArrow(cairo_t* c, double cx, double cy, double radius, double thick, double a0,
                   double a1) {
    // `radius` is the ring's middle line; half the thickness goes to either side of it.
    double ro = radius + thick / 2, ri = radius - thick / 2;
    // Without a new sub-path cairo_arc would first draw a straight line from wherever the path
    // last ended.
    cairo_new_sub_path(c);
    cairo_arc(c, cx, cy, ro, a0, a1);
    // The inner arc runs back from a1 to a0, so both arcs and the closing line form one
    // band-shaped outline. This expects a1 to be greater than a0.
    cairo_arc_negative(c, cx, cy, ri, a1, a0);
    cairo_close_path(c);
    // The head's base lies across the ring's end; its tip points along the ring's tangent.
    double nx = std::cos(a1), ny = std::sin(a1), tx = -ny, ty = nx;
    // The middle of the head's base, on the ring's middle line at angle a1.
    double px = cx + radius * nx, py = cy + radius * ny;
    // The base is 2.3 times the ring's thickness across, so the head juts out 0.65 of a thickness
    // on either side of the ring.
    double half = thick * 1.15, len = thick * 1.5;
    cairo_new_sub_path(c);
    // The two base corners are moved back one unit against the tangent, so that the head overlaps
    // the ring's end and no hairline shows between them.
    RoundedPolygon(c,
                   {px + nx * half - tx * 1, py + ny * half - ty * 1, px + tx * len, py + ty * len,
                    px - nx * half - tx * 1, py - ny * half - ty * 1},
                   thick * 0.12);
}

// The arc covers 1.47 pi, about 265 degrees, from the upper right clockwise round the bottom to
// the left side. The gap is at the upper left, and the arrowhead there points up and a little to
// the right.
void ReplayIcon(cairo_t* cr, double cx, double cy, double r, Rgb base) {
    Icon(
        cr,
        [=](cairo_t* c) {
            CircularArrow(c, cx, cy + r * 0.04, r * 0.42, r * 0.17, -kPi * 0.35, kPi * 1.12);
        },
        Darken(base, 0.45), r * 0.05);
}

// Uses the same angles as ReplayIcon, but a larger and thinner ring to make room inside: its inner
// edge is at 0.43r, while the triangles' far corners stay within about 0.27r of the ring's centre.
void FastReplayIcon(cairo_t* cr, double cx, double cy, double r, Rgb base) {
    Icon(
        cr,
        [=](cairo_t* c) {
            CircularArrow(c, cx, cy + r * 0.04, r * 0.5, r * 0.14, -kPi * 0.35, kPi * 1.12);
            // Two small forward triangles in the middle: a quick one.
            for (int k = 0; k < 2; ++k) {
                // The first triangle spans -0.2r to 0 and the second 0 to 0.2r, so the pair is
                // centred. The 0.04r downward shift is the ring's own; change both together.
                double x = cx - r * 0.2 + k * r * 0.2, y = cy + r * 0.04;
                cairo_new_sub_path(c);
                RoundedPolygon(c, {x, y - r * 0.17, x + r * 0.2, y, x, y + r * 0.17}, r * 0.03);
            }
        },
        Darken(base, 0.45), r * 0.05);
}

void PauseIcon(cairo_t* cr, double cx, double cy, double r, Rgb base) {
    Icon(
        cr,
        [=](cairo_t* c) {
            // The bars span -0.34r to -0.1r and 0.1r to 0.34r, mirror images about cx with a gap
            // of 0.2r.
            RoundedRect(c, cx - r * 0.34, cy - r * 0.42, r * 0.24, r * 0.84, r * 0.07);
            RoundedRect(c, cx + r * 0.1, cy - r * 0.42, r * 0.24, r * 0.84, r * 0.07);
        },
        Darken(base, 0.45), r * 0.05);
}

void MenuIcon(cairo_t* cr, double cx, double cy, double r, Rgb base) {
    Icon(
        cr,
        [=](cairo_t* c) {
            // Two squares and a gap make 0.82r, so the grid runs from -0.41r to 0.41r both ways.
            // For i = 1 the left edge works out at cx + gap / 2, or 0.05r.
            double s = r * 0.36, gap = r * 0.1;
            for (int i = 0; i < 2; ++i)
                for (int j = 0; j < 2; ++j)
                    RoundedRect(c, cx - s - gap / 2 + i * (s + gap),
                                cy - s - gap / 2 + j * (s + gap), s, s, r * 0.08);
        },
        Darken(base, 0.45), r * 0.05);
}

void NextIcon(cairo_t* cr, double cx, double cy, double r, Rgb base) {
    Icon(
        cr,
        [=](cairo_t* c) {
            // Seven corners, clockwise from the shaft's upper left. The shaft is 0.26r high and
            // the head 0.8r high, and they meet at x = cx + 0.02r.
            RoundedPolygon(
                c,
                {cx - r * 0.48, cy - r * 0.13, cx + r * 0.02, cy - r * 0.13, cx + r * 0.02,
                 cy - r * 0.4, cx + r * 0.5, cy, cx + r * 0.02, cy + r * 0.4, cx + r * 0.02,
                 cy + r * 0.13, cx - r * 0.48, cy + r * 0.13},
                r * 0.06);
        },
        Darken(base, 0.45), r * 0.05);
}

// Painted from back to front: glow, shadow, glass, metal base, filament. Sizes are fractions of
// `s`; the glass has a radius of 0.72s, and the base ends at y + s, which is also how far down the
// shadow's circle reaches before its offset.
void Bulb(cairo_t* cr, double x, double y, double s) {
    Glow(cr, x, y, s * 1.6, Hex(0xfff4a0), 0.6);
    SoftShadow(
        cr, [=](cairo_t* c) { Circle(c, x, y, s); }, 0, s * 0.08, s * 0.12, 0.4);
    Circle(cr, x, y, s * 0.72);
    // The gradient starts from a point up and to the left of the centre, still inside the glass,
    // which makes the ball look lit from that side.
    SourceRadial(cr, x - s * 0.25, y - s * 0.3, 0, x, y, s * 0.72,
                 {{0, Hex(0xfffde0)}, {0.5, Hex(0xffe45a)}, {1, Hex(0xffb41f)}});
    // The fill keeps the path so that the stroke below can outline the same circle.
    cairo_fill_preserve(cr);
    cairo_set_line_width(cr, s * 0.08);
    SetColor(cr, Hex(0xa86a05));
    cairo_stroke(cr);
    // The base starts at 0.58s, above the glass's lowest point at 0.72s, so it covers the bottom
    // of the glass and leaves no gap.
    RoundedRect(cr, x - s * 0.3, y + s * 0.58, s * 0.6, s * 0.42, s * 0.1);
    SourceLinear(cr, x - s * 0.3, 0, x + s * 0.3, 0, {{0, Hex(0xd8dcea)}, {1, Hex(0x7a8098)}});
    cairo_fill_preserve(cr);
    cairo_set_line_width(cr, s * 0.07);
    SetColor(cr, Hex(0x4a4e68));
    cairo_stroke(cr);
    // Filament.
    cairo_move_to(cr, x - s * 0.22, y + s * 0.1);
    // An open zigzag shaped like an M. It is stroked and never filled, so its ends need not meet.
    cairo_line_to(cr, x - s * 0.1, y - s * 0.12);
    cairo_line_to(cr, x, y + s * 0.08);
    cairo_line_to(cr, x + s * 0.1, y - s * 0.12);
    cairo_line_to(cr, x + s * 0.22, y + s * 0.1);
    cairo_set_line_width(cr, s * 0.07);
    SetColor(cr, Hex(0xd07a05));
    cairo_stroke(cr);
}

// The frame is drawn as the white icon, the holes and the play sign are painted onto it in a tint
// of the button's colour, and the bulb comes last, over the frame's upper right corner.
void WatchVideoIcon(cairo_t* cr, double cx, double cy, double r, Rgb base) {
    double w = r * 1.02, h = r * 0.74, x = cx - w / 2 - r * 0.05, y = cy - h / 2 + r * 0.06;
    Icon(
        cr, [=](cairo_t* c) { RoundedRect(c, x, y, w, h, r * 0.1); }, Darken(base, 0.45), r * 0.05);
    // Film holes along the top and bottom, and the play sign.
    Rgb hole = Mix(base, Hex(0x6a1a4a), 0.25);
    // The hole centres fall at 0.12, 0.31, 0.5, 0.69 and 0.88 of the width, symmetric about the
    // middle; the 0.04r taken off is half a hole's width. The ten rectangles gather in one path
    // and are filled together after the loop.
    for (int i = 0; i < 5; ++i) {
        double hx = x + w * (0.12 + i * 0.19) - r * 0.04;
        RoundedRect(cr, hx, y + h * 0.06, r * 0.08, h * 0.1, r * 0.02);
        RoundedRect(cr, hx, y + h * 0.84, r * 0.08, h * 0.1, r * 0.02);
    }
    SetColor(cr, hole);
    cairo_fill(cr);
    double px = x + w / 2 + r * 0.03, py = y + h / 2;
    RoundedPolygon(cr, {px - r * 0.14, py - r * 0.2, px + r * 0.2, py, px - r * 0.14, py + r * 0.2},
                   r * 0.05);
    SetColor(cr, hole);
    cairo_fill(cr);
    Bulb(cr, cx + r * 0.48, cy - r * 0.46, r * 0.26);
}

void LeaderboardIcon(cairo_t* cr, double cx, double cy, double r, Rgb base) {
    // The three steps stand on a common floor at base_y and differ in height: 0.5r on the left,
    // 0.74r in the middle, 0.36r on the right, with 0.03r between neighbours.
    double bw = r * 0.34, base_y = cy + r * 0.46;
    Icon(
        cr,
        [=](cairo_t* c) {
            RoundedRect(c, cx - bw * 1.5 - r * 0.03, base_y - r * 0.5, bw, r * 0.5, r * 0.05);
            RoundedRect(c, cx - bw / 2, base_y - r * 0.74, bw, r * 0.74, r * 0.05);
            RoundedRect(c, cx + bw / 2 + r * 0.03, base_y - r * 0.36, bw, r * 0.36, r * 0.05);
        },
        Darken(base, 0.45), r * 0.05);
    // A gold star over the winner's step.
    Shape star = [=](cairo_t* c) { Star(c, cx, cy - r * 0.5, r * 0.24, r * 0.11, 5, r * 0.03); };
    // The middle step's top is at cy - 0.28r and the star's outer circle reaches down to cy -
    // 0.26r, so the star sits right on the step. Changing the step's height means moving the star
    // too.
    SoftShadow(cr, star, 0, r * 0.03, r * 0.04, 0.45);
    star(cr);
    SourceLinear(cr, 0, cy - r * 0.74, 0, cy - r * 0.3, {{0, Hex(0xfff4a0)}, {1, Hex(0xffb41f)}});
    cairo_fill_preserve(cr);
    cairo_set_line_width(cr, r * 0.025);
    SetColor(cr, Hex(0xa85a05));
    cairo_stroke(cr);
}

void SocialIcon(cairo_t* cr, double cx, double cy, double r, Rgb base) {
    // The figure stands 0.1r left of centre to leave room for the plus badge at the upper right.
    double px = cx - r * 0.1;
    Icon(
        cr,
        [=](cairo_t* c) {
            Circle(c, px, cy - r * 0.2, r * 0.22);
            cairo_new_sub_path(c);
            cairo_move_to(c, px - r * 0.44, cy + r * 0.5);
            // Two mirrored curves rise from the lower corners to a shared top at cy + 0.06r. The
            // head's circle ends at cy + 0.02r, which leaves a thin gap as the neck.
            cairo_curve_to(c, px - r * 0.44, cy + r * 0.06, px - r * 0.2, cy + r * 0.06, px,
                           cy + r * 0.06);
            cairo_curve_to(c, px + r * 0.2, cy + r * 0.06, px + r * 0.44, cy + r * 0.06,
                           px + r * 0.44, cy + r * 0.5);
            cairo_close_path(c);
        },
        Darken(base, 0.45), r * 0.05);
    // Painted after the icon so that the badge lies on top of the figure where they meet.
    PlusBadge(cr, cx + r * 0.42, cy - r * 0.34, r * 0.22, r * 0.03, r * 0.04, r * 0.03);
}

// Adds the bolt to the path without painting, so BoostIcon can use the same outline for the dark
// copy and for the bright one.
void BoltShape(cairo_t* c, double cx, double cy, double r) {
    // Corners as x, y pairs in units of r, with the origin at the bolt's centre. The loop below
    // turns them into drawing coordinates: with r = 100 the first corner lands 14 to the right of
    // the centre and 64 above it.
    std::vector<double> xy = {0.14,  -0.64, -0.36, 0.1,   -0.04, 0.1,
                              -0.16, 0.64,  0.36,  -0.12, 0.04,  -0.12};
    for (size_t i = 0; i < xy.size(); i += 2) {
        xy[i] = cx + xy[i] * r;
        xy[i + 1] = cy + xy[i + 1] * r;
    }
    RoundedPolygon(c, xy, r * 0.04);
}

// Does its own painting instead of calling Icon, because the bolt is golden and not white.
void BoostIcon(cairo_t* cr, double cx, double cy, double r, Rgb base) {
    Shape bolt = [=](cairo_t* c) { BoltShape(c, cx, cy, r); };
    Glow(cr, cx, cy, r * 0.7, Hex(0xfff2a0), 0.35);
    // The darker copy is drawn 0.05r lower and gives the bolt a visible thickness. The restore
    // must come before the bright bolt, or that would be shifted as well.
    cairo_save(cr);
    cairo_translate(cr, 0, r * 0.05);
    bolt(cr);
    SetColor(cr, Darken(base, 0.5), 0.6);
    cairo_fill(cr);
    cairo_restore(cr);
    bolt(cr);
    // The gradient runs over the bolt's exact height, 0.64r above and below the centre.
    SourceLinear(cr, 0, cy - r * 0.64, 0, cy + r * 0.64,
                 {{0, Hex(0xfffbe0)}, {0.4, Hex(0xffe04a)}, {1, Hex(0xff9f1c)}});
    cairo_fill_preserve(cr);
    cairo_set_line_width(cr, r * 0.035);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    SetColor(cr, Hex(0xa85205));
    cairo_stroke(cr);
}

// One outline for the box at the back and the cone: 0.34r high up to x = -0.28r, then widening to
// 0.84r at cx.
void SpeakerShape(cairo_t* c, double cx, double cy, double r) {
    RoundedPolygon(c,
                   {cx - r * 0.5, cy - r * 0.17, cx - r * 0.28, cy - r * 0.17, cx, cy - r * 0.42,
                    cx, cy + r * 0.42, cx - r * 0.28, cy + r * 0.17, cx - r * 0.5, cy + r * 0.17},
                   r * 0.06);
}

void SpeakerIcon(cairo_t* cr, double cx, double cy, double r, Rgb base) {
    // The speaker is moved a little left to balance the sound waves on its right.
    double sx = cx - r * 0.08;
    Icon(
        cr,
        [=](cairo_t* c) {
            SpeakerShape(c, sx, cy, r);
            for (int k = 0; k < 2; ++k) {
                // The waves have middle radii of 0.2r and 0.42r and are 0.09r thick. Both open
                // about 46 degrees (0.8 radians) up and down from the horizontal.
                double rad = r * (0.2 + k * 0.22), t = r * 0.09;
                cairo_new_sub_path(c);
                cairo_arc(c, sx + r * 0.04, cy, rad + t / 2, -0.8, 0.8);
                // Running the inner arc backwards makes a closed band that can be filled like the
                // speaker itself, as in CircularArrow.
                cairo_arc_negative(c, sx + r * 0.04, cy, rad - t / 2, 0.8, -0.8);
                cairo_close_path(c);
            }
        },
        Darken(base, 0.45), r * 0.05);
}

void MusicIcon(cairo_t* cr, double cx, double cy, double r, Rgb base) {
    Icon(
        cr,
        [=](cairo_t* c) {
            // Two notes joined by a slanted beam.
            double lx = cx - r * 0.3, rx = cx + r * 0.3, ly = cy + r * 0.34, ry = cy + r * 0.24;
            // The note heads are unit circles squashed and tilted by the matrix. Cairo stores path
            // points already transformed, so the restore afterwards keeps the ellipses and frees
            // the stems from the tilt.
            for (auto [x, y] : {std::pair{lx, ly}, std::pair{rx, ry}}) {
                cairo_save(c);
                cairo_translate(c, x, y);
                cairo_rotate(c, -0.4);
                cairo_scale(c, r * 0.17, r * 0.12);
                Circle(c, 0, 0, 1);
                cairo_restore(c);
            }
            double t = r * 0.075;
            cairo_new_sub_path(c);
            // Both stems are 0.66r long and end 0.02r above their head's centre, so that they run
            // into the head. On the left: from cy - 0.34r to cy + 0.32r, with the head at cy +
            // 0.34r.
            cairo_rectangle(c, lx + r * 0.09, cy - r * 0.34, t, ly - cy + r * 0.32);
            cairo_new_sub_path(c);
            cairo_rectangle(c, rx + r * 0.09, cy - r * 0.44, t, ry - cy + r * 0.42);
            cairo_new_sub_path(c);
            // The beam is 0.18r thick at both ends and rises 0.14r to the right. It covers the top
            // of the right stem, which starts slightly below the beam's upper edge.
            cairo_move_to(c, lx + r * 0.09, cy - r * 0.34);
            cairo_line_to(c, rx + r * 0.09 + t, cy - r * 0.48);
            cairo_line_to(c, rx + r * 0.09 + t, cy - r * 0.3);
            cairo_line_to(c, lx + r * 0.09, cy - r * 0.16);
            cairo_close_path(c);
        },
        Darken(base, 0.45), r * 0.05);
}

void SoundIcon(cairo_t* cr, double cx, double cy, double r, Rgb base) {
    Icon(
        cr,
        [=](cairo_t* c) {
            const double heights[] = {0.34, 0.66, 0.9, 0.56, 0.3};
            double bw = r * 0.14, gap = r * 0.06;
            // Five bars and four gaps take 0.94r, so the row starts at cx - 0.47r. Bars are
            // centred on cy and grow both up and down.
            double x0 = cx - (5 * bw + 4 * gap) / 2;
            for (int i = 0; i < 5; ++i) {
                double hh = r * heights[i];
                // A corner radius of half the bar's width gives fully round ends; the shortest
                // bar, 0.3r, is still longer than its 0.14r width.
                RoundedRect(c, x0 + i * (bw + gap), cy - hh / 2, bw, hh, bw / 2);
            }
        },
        Darken(base, 0.45), r * 0.05);
}

// ---------------------------------------------------------------- other pieces

void Badge(cairo_t* cr, double w, double h) {
    // For the registered 90 x 90 size this gives a centre of (45, 43.5) and a radius of 41. The
    // disc sits a little high, which leaves room below for the shadow.
    double cx = w / 2, cy = h / 2 - 1.5, r = w / 2 - 4;
    SoftShadow(
        cr, [=](cairo_t* c) { Circle(c, cx, cy + 2, r); }, 0, 0, 3, 0.5);
    Circle(cr, cx, cy, r);
    SetColor(cr, {1, 1, 1});
    cairo_fill(cr);
    // The red face is 5 smaller in radius than the white disc, and that difference is the white
    // ring. The margins here are fixed pixels and do not scale with the size.
    double fr = r - 5;
    Shape face = [=](cairo_t* c) { Circle(c, cx, cy, fr); };
    face(cr);
    SourceLinear(cr, 0, cy - fr, 0, cy + fr, {{0, Hex(0xff7a86)}, {0.5, kRed}, {1, Hex(0xc01a2e)}});
    cairo_fill(cr);
    Gloss(cr, cx, cy - fr * 0.5, fr * 0.68, fr * 0.38, 0.45);
}

void Panel(cairo_t* cr, double w, double h) {
    // Fixed pixel sizes, so a change to the registered panel size leaves the header and frame as
    // they are and alters just the space inside.
    const double band = 190, b = 38;  // the header band's height, the body's inset
    Shape body =
        FramedPanel(cr, w, h, {{0, Hex(0xb8acff)}, {0.5, Hex(0x7a68f0)}, {1, Hex(0x4a38b0)}},
                    {{0, Hex(0x3a2e8e)}, {0.5, Hex(0x2c237a)}, {1, Hex(0x221a60)}}, 8, 14, 0.65);
    // The header band across the top of the body.
    cairo_save(cr);
    // The clip keeps the header band and the glow inside the body's rounded corners. It has to be
    // lifted by the restore before the twinkles, which are not meant to be cut by it.
    body(cr);
    cairo_clip(cr);
    HeaderBand(cr, w, b, band);
    // A soft light in the body's middle, where the content sits.
    Glow(cr, w / 2, h * 0.55, w * 0.55, Hex(0x6a5ae0), 0.25);
    cairo_restore(cr);
    InnerShadow(cr, body, -3, -6, 18, 0.35);
    Twinkle(cr, w - b - 40, b + 36, 18, {1, 1, 1}, 0.8);
    Twinkle(cr, b + 44, b + band - 40, 12, {1, 1, 1}, 0.6);
}

void Bar(cairo_t* cr, double w, double h) {
    // The lower 20 pixels stay free for the shadow: a height of 170 gives a bar of 150.
    const double bh = h - 20, r = 44;
    Shape bar = [=](cairo_t* c) {
        cairo_new_sub_path(c);
        // The outline begins 44 above the sprite's top edge, so the bar's upper edge, with its rim
        // and dark outline, falls outside the picture and the bar seems to run on past the
        // screen's top. Just the lower corners are rounded.
        cairo_move_to(c, 0, -r);
        cairo_line_to(c, w, -r);
        // Cairo joins the current point to the arc's start, and that line is the bar's right side;
        // the bottom and left sides come about in the same way.
        cairo_arc(c, w - r, bh - r, r, 0, kPi / 2);
        cairo_arc(c, r, bh - r, r, kPi / 2, kPi);
        cairo_close_path(c);
    };
    SoftShadow(cr, bar, 0, 6, 12, 0.6);
    bar(cr);
    SourceLinear(cr, 0, 0, 0, bh, {{0, Hex(0x241a6a)}, {0.6, Hex(0x3a2c92)}, {1, Hex(0x5040b0)}});
    cairo_fill(cr);
    // A fine light line just above the lower edge.
    cairo_move_to(cr, r, bh - 9);
    cairo_line_to(cr, w - r, bh - 9);
    cairo_set_line_width(cr, 1.5);
    SetColor(cr, Hex(0xc8bcff), 0.25);
    cairo_stroke(cr);
    Rim(cr, bar, 4, 0, bh, 0, 0, Hex(0xa898ff), 0.9, {0, 0, 0}, 0);
    // The path is laid again because painting with fill or stroke clears it.
    bar(cr);
    cairo_set_line_width(cr, 2);
    SetColor(cr, Hex(0x0c0828), 0.8);
    cairo_stroke(cr);
}

void StarSprite(cairo_t* cr, double w, double h, bool gold) {
    // At 200 x 200 the centre is (100, 105), the outer radius 94 and the inner 47. Both versions
    // share these numbers, so a gold star covers an empty slot exactly.
    const double cx = w / 2, cy = h / 2 + 5, outer = w * 0.47, inner = outer * 0.5;
    Shape star = [=](cairo_t* c) { Star(c, cx, cy, outer, inner, 5, outer * 0.12); };
    if (!gold) {
        // An empty slot, pressed into the panel.
        star(cr);
        SetColor(cr, Hex(0x120c38), 0.85);
        cairo_fill(cr);
        InnerShadow(cr, star, -4, -6, 14, 0.8, Hex(0x05020f));
        star(cr);
        cairo_set_line_width(cr, 4);
        SourceLinear(cr, 0, cy - outer, 0, cy + outer,
                     {{0, Hex(0x4a3ea0), 0.9}, {1, Hex(0xa898ff), 0.9}});
        cairo_stroke(cr);
        // The empty slot ends here; what follows applies to the gold star alone.
        return;
    }
    SoftShadow(cr, star, 0, 6, 9, 0.55);
    star(cr);
    SourceLinear(cr, 0, cy - outer, 0, cy + outer,
                 {{0, Hex(0xfff7b0)}, {0.45, kPrizeGold}, {1, Hex(0xf08400)}});
    cairo_fill(cr);
    // The raised middle catches more light than the bevel round it.
    Shape top = [=](cairo_t* c) {
        Star(c, cx, cy + 3, outer * 0.68, inner * 0.68, 5, outer * 0.08);
    };
    top(cr);
    SourceLinear(cr, cx - outer, cy - outer, cx + outer, cy + outer,
                 {{0, Hex(0xfff9c8)}, {0.5, Hex(0xffd84a)}, {1, Hex(0xffb01a)}});
    cairo_fill(cr);
    // The gloss is clipped to the star because its ellipse would otherwise spill over the notches
    // between the points.
    cairo_save(cr);
    star(cr);
    cairo_clip(cr);
    Gloss(cr, cx - outer * 0.15, cy - outer * 0.45, outer * 0.6, outer * 0.36, 0.5, -0.35);
    cairo_restore(cr);
    Rim(cr, star, 3, cx - outer, cy - outer, cx + outer, cy + outer, {1, 1, 1}, 0.9, {0, 0, 0}, 0);
    // The outline comes after the rim and is centred on the edge, so 2 of its 4 pixels lie over
    // the star and frame the rim light.
    star(cr);
    cairo_set_line_width(cr, 4);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    SetColor(cr, Hex(0xa04a00));
    cairo_stroke(cr);
    Twinkle(cr, cx + outer * 0.52, cy - outer * 0.5, outer * 0.22, {1, 1, 1}, 0.95);
}

// ---------------------------------------------------------------- the tutorial hands

// The fingertip of both hands is at (51, 21) from the top-left of the 170 x 210 box: the
// sprites' pivot (0.3, 0.9) with y counted upwards.
void Hand(cairo_t* cr, double, double, bool pressing) {
    // The order matters: index finger first, then the other three fingers, then the thumb, and the
    // palm last. The loop that redraws the finger edges picks parts by their position in this
    // list. Coordinates are fixed for the 170 x 210 box, and the size arguments are ignored.
    std::vector<Shape> parts;
    parts.push_back([](cairo_t* c) { Capsule(c, 51, 35, 60, 108, 15); });  // index
    if (pressing) {
        // The pressing hand has its other three fingers folded into short stubs, while the index
        // finger above is shared by both poses.
        parts.push_back([](cairo_t* c) { Capsule(c, 78, 108, 98, 104, 15); });
        parts.push_back([](cairo_t* c) { Capsule(c, 98, 118, 118, 116, 14); });
        parts.push_back([](cairo_t* c) { Capsule(c, 114, 132, 130, 132, 12); });
        parts.push_back([](cairo_t* c) { Capsule(c, 48, 150, 26, 124, 15); });  // thumb
    } else {
        parts.push_back([](cairo_t* c) { Capsule(c, 86, 34, 88, 104, 14.5); });
        parts.push_back([](cairo_t* c) { Capsule(c, 118, 46, 110, 110, 13.5); });
        parts.push_back([](cairo_t* c) { Capsule(c, 146, 72, 128, 120, 11.5); });
        parts.push_back([](cairo_t* c) { Capsule(c, 44, 148, 16, 112, 15); });  // thumb
    }
    parts.push_back([](cairo_t* c) {
        RoundedPolygon(c, {40, 102, 130, 96, 148, 150, 130, 190, 64, 194, 36, 152}, 26);
    });
    Shape cuff = [](cairo_t* c) {
        cairo_save(c);
        cairo_translate(c, 102, 196);
        cairo_rotate(c, -0.12);
        RoundedRect(c, -48, -12, 96, 28, 10);
        cairo_restore(c);
    };
    const Rgb ink = Hex(0x2a2050);
    // Starts a new sub-path for each part so that no line joins one part to the next. It refers to
    // `parts` by reference, so it must not outlive this call.
    auto all = [&](cairo_t* c) {
        for (auto& p : parts) {
            cairo_new_sub_path(c);
            p(c);
        }
    };
    if (pressing) {
        // Taps round the fingertip.
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        cairo_set_line_width(cr, 5);
        // Two angles lie to the left and two to the right, all above the fingertip because y grows
        // downwards. For -0.6 the dash runs from about (69, 10) to (78, 3).
        for (double a : {-2.55, -3.1, -0.6, -0.05}) {
            cairo_move_to(cr, 51 + 22 * std::cos(a), 22 + 22 * std::sin(a));
            cairo_line_to(cr, 51 + 33 * std::cos(a), 22 + 33 * std::sin(a));
        }
        SetColor(cr, {1, 1, 1}, 0.95);
        cairo_stroke(cr);
    }
    SoftShadow(cr, all, 4, 6, 8, 0.45);
    // The outline of the whole hand: every part stroked thick, then filled over.
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    all(cr);
    cairo_set_line_width(cr, 8);
    SetColor(cr, ink);
    cairo_stroke(cr);
    // The fill hides the inner half of the 8-pixel stroke as well as the lines where parts
    // overlap, which leaves a 4-pixel outline round the joined shape.
    all(cr);
    SourceLinear(cr, 30, 20, 150, 200, {{0, {1, 1, 1}}, {0.6, Hex(0xf2f0fb)}, {1, Hex(0xcfcae6)}});
    cairo_fill(cr);
    // Fingers' edges over the palm.
    cairo_set_line_width(cr, 2.6);
    // With six parts, i takes 1, 2 and 3: the three fingers beside the index. The index, the thumb
    // and the palm are left out, so they blend into the hand without an inner line. Adding a part
    // shifts this range.
    for (size_t i = 1; i + 2 < parts.size(); ++i) {
        parts[i](cr);
        SetColor(cr, ink, 0.55);
        cairo_stroke(cr);
        // Filling after the stroke covers its inner half, so a thin, faint line stays round the
        // finger.
        parts[i](cr);
        SetColor(cr, {1, 1, 1});
        cairo_fill(cr);
    }
    // Soft shade on the right of the hand.
    cairo_save(cr);
    all(cr);
    cairo_clip(cr);
    InnerShadow(cr, all, 8, 6, 18, 0.25, Hex(0x4a3a90));
    cairo_restore(cr);
    // Fingernail.
    Ellipse(cr, 52, 30, 6, 8);
    SetColor(cr, Hex(0xe8e4f6));
    cairo_fill(cr);
    // The sleeve cuff.
    cuff(cr);
    cairo_set_line_width(cr, 7);
    SetColor(cr, ink);
    // Stroked first and filled second, so that 3.5 pixels of ink remain outside the cuff. It is
    // drawn last and hides the palm's lower edge.
    cairo_stroke_preserve(cr);
    SourceLinear(cr, 0, 184, 0, 212, {{0, Hex(0x7aa8ff)}, {1, Hex(0x3a64e0)}});
    cairo_fill(cr);
}

// ---------------------------------------------------------------- cross and rays

void Cross(cairo_t* cr, double w, double h) {
    const double cx = w / 2, cy = h / 2, a = w * 0.34, t = w * 0.1;
    // Both bars go into one path, so the white border drawn first is covered by the fill where the
    // bars cross, and the cross reads as a single piece.
    Shape x = [=](cairo_t* c) {
        Capsule(c, cx - a, cy - a, cx + a, cy + a, t);
        cairo_new_sub_path(c);
        Capsule(c, cx + a, cy - a, cx - a, cy + a, t);
    };
    SoftShadow(cr, x, 0, 3, 5, 0.5);
    x(cr);
    cairo_set_line_width(cr, 8);
    SetColor(cr, {1, 1, 1});
    cairo_stroke_preserve(cr);
    SourceLinear(cr, 0, cy - a, 0, cy + a, {{0, Hex(0xff6a78)}, {1, Hex(0xc8142a)}});
    cairo_fill(cr);
}

void WinRays(cairo_t* cr, double w, double h) {
    const double cx = w / 2, cy = h / 2, r = w / 2;
    const int rays = 18;
    for (int i = 0; i < rays; ++i) {
        double a = i * kTwoPi / rays;
        for (int pass = 0; pass < 2; ++pass) {
            // Rays are 20 degrees apart. The first pass draws a faint wedge 12 degrees wide, the
            // second a brighter core of 8 degrees, which softens the edges and leaves 8 degrees
            // free between rays.
            double half = kTwoPi / rays * (pass ? 0.2 : 0.3);
            cairo_move_to(cr, cx, cy);
            cairo_arc(cr, cx, cy, r, a - half, a + half);
            cairo_close_path(cr);
            // Even rays are stronger than odd ones: their core has an alpha of 0.6 against 0.36,
            // and their wide wedge about 0.26 against 0.16.
            double alpha = (i % 2 ? 0.45 : 0.75) * (pass ? 0.8 : 0.35);
            // The colour fades to nothing at radius r, so the rays end softly before the sprite's
            // border.
            SourceRadial(cr, cx, cy, 0, cx, cy, r,
                         {{0, Hex(0xfff6c0), alpha},
                          {0.5, Hex(0xffd76a), alpha * 0.55},
                          {1, Hex(0xffb23a), 0}});
            cairo_fill(cr);
        }
    }
    // Covers the centre, where the tips of the wedges crowd together.
    Glow(cr, cx, cy, r * 0.6, Hex(0xfff2b0), 0.7);
}

}  // namespace

// Ties sprite names to the functions above. A name is the key under which other code asks for the
// picture, so renaming one here means changing its users as well.
void RegisterUiArt() {
    IconButton("Sprites/UI/go", 220, kGreen, PlayIcon);
    // The picture here is the bumper itself, so the lambda ignores the button colour it is given
    // and adds its own shadow in place of the one for white icons.
    IconButton("Sprites/UI/bumperButton", 220, kGold,
               [](cairo_t* cr, double cx, double cy, double r, Rgb) {
                   SoftShadow(
                       cr, [=](cairo_t* c) { Circle(c, cx, cy, r * 0.56); }, 0, r * 0.05, r * 0.06,
                       0.5, Hex(0x7a4a00));
                   DrawBumper(cr, cx, cy, r * 0.56);
               });
    Sprite::Register("Sprites/UI/badge", {90, 90}, Badge);
    IconButton("Sprites/UI/boost", 170, kPurple, BoostIcon);
    IconButton("Sprites/UI/fastReplay", 150, kBlue, FastReplayIcon);
    IconButton("Sprites/UI/pause", 130, kIndigo, PauseIcon);
    IconButton("Sprites/UI/replay", 200, kOrange, ReplayIcon);
    IconButton("Sprites/UI/menu", 200, kBlue, MenuIcon);
    IconButton("Sprites/UI/next", 200, kGreen, NextIcon);
    IconButton("Sprites/UI/watchVideo", 200, kPink, WatchVideoIcon);
    IconButton("Sprites/UI/leaderboard", 200, kTeal, LeaderboardIcon);
    IconButton("Sprites/UI/facebook", 200, kIndigo, SocialIcon);
    Sprite::Register("Sprites/UI/button", {420, 150}, [](cairo_t* cr, double w, double h) {
        PillButton(cr, w, h, kBlue, kButtonPill);
    });
    Sprite::Register("Sprites/UI/panel", {900, 1150}, Panel);
    Sprite::Register("Sprites/UI/bar", {1080, 170}, Bar);
    Sprite::Register("Sprites/UI/starEmpty", {200, 200},
                     [](cairo_t* cr, double w, double h) { StarSprite(cr, w, h, false); });
    Sprite::Register("Sprites/UI/starGold", {200, 200},
                     [](cairo_t* cr, double w, double h) { StarSprite(cr, w, h, true); });
    // Both hands use the same box and pivot, so switching between them keeps the fingertip on the
    // same spot. Change the pivot, the size and the coordinates in Hand together.
    Sprite::Register("Sprites/UI/hand1", {170, 210},
                     [](cairo_t* cr, double w, double h) { Hand(cr, w, h, false); }, {0.3f, 0.9f});
    Sprite::Register("Sprites/UI/hand2", {170, 210},
                     [](cairo_t* cr, double w, double h) { Hand(cr, w, h, true); }, {0.3f, 0.9f});
    const Rgb sound = Hex(0x7a5cf0);
    IconButton("Sprites/UI/speaker", 130, sound, SpeakerIcon);
    IconButton("Sprites/UI/music", 130, sound, MusicIcon);
    IconButton("Sprites/UI/sound", 130, sound, SoundIcon);
    Sprite::Register("Sprites/UI/cross", {130, 130}, Cross);
    Sprite::Register("Sprites/UI/winRays", {900, 900}, WinRays);
}

}  // namespace zv::art
