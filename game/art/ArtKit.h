#pragma once
// The drawing kit shared by the game's art: colours, rounded shapes, gradients, the soft light
// and shade every sprite uses (light from the top-left), stars and a seeded random source for
// scattered details. Everything draws in the caller's cairo units (canvas units, y down).
#include <cairo.h>

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

namespace zv::art {

inline constexpr double kPi = 3.14159265358979323846;
inline constexpr double kTwoPi = 2 * kPi;

struct Rgb {
    double r = 1, g = 1, b = 1;
};

/// 0xRRGGBB.
constexpr Rgb Hex(uint32_t v) {
    return {((v >> 16) & 0xff) / 255.0, ((v >> 8) & 0xff) / 255.0, (v & 0xff) / 255.0};
}
Rgb Mix(Rgb a, Rgb b, double t);
inline Rgb Lighten(Rgb c, double t) {
    return Mix(c, {1, 1, 1}, t);
}
inline Rgb Darken(Rgb c, double t) {
    return Mix(c, {0, 0, 0}, t);
}
void SetColor(cairo_t* cr, Rgb c, double alpha = 1);

/// A colour stop of a gradient.
struct Stop {
    double offset;
    Rgb color;
    double alpha = 1;
};
/// Sets a linear gradient from (x0, y0) to (x1, y1) as the source.
void SourceLinear(cairo_t* cr, double x0, double y0, double x1, double y1,
                  std::initializer_list<Stop> stops);
/// Sets a radial gradient between two circles as the source.
void SourceRadial(cairo_t* cr, double cx0, double cy0, double r0, double cx1, double cy1, double r1,
                  std::initializer_list<Stop> stops);

/// A shape that can be traced again and again (to fill, stroke and clip it).
using Shape = std::function<void(cairo_t*)>;

void RoundedRect(cairo_t* cr, double x, double y, double w, double h, double r);
void Circle(cairo_t* cr, double cx, double cy, double r);
void Ellipse(cairo_t* cr, double cx, double cy, double rx, double ry);
/// A closed polygon whose corners are rounded by `radius` (clamped to half of each edge).
void RoundedPolygon(cairo_t* cr, const std::vector<double>& xy, double radius);
/// Star points: `points` tips at `outer`, valleys at `inner`, the first tip at `angle`.
std::vector<double> StarPoints(double cx, double cy, double outer, double inner, int points,
                               double angle = -kPi / 2);
/// A star with rounded tips and valleys.
void Star(cairo_t* cr, double cx, double cy, double outer, double inner, int points,
          double rounding, double angle = -kPi / 2);
/// A capsule: a line from (x0, y0) to (x1, y1) with round ends, `r` thick on each side.
void Capsule(cairo_t* cr, double x0, double y0, double x1, double y1, double r);

/// A soft shadow of `shape`, moved by (dx, dy), fading out over `spread`.
void SoftShadow(cairo_t* cr, const Shape& shape, double dx, double dy, double spread, double alpha,
                Rgb color = {0.02, 0.0, 0.1});
/// A soft shade inside `shape` along its edge, strongest on the side away from (dx, dy): with
/// a light from the top-left, pass a positive offset to darken the bottom-right.
void InnerShadow(cairo_t* cr, const Shape& shape, double dx, double dy, double width, double alpha,
                 Rgb color = {0.02, 0.0, 0.1});
/// Strokes `shape` with a light top-left and a darker bottom-right edge over the box.
void Rim(cairo_t* cr, const Shape& shape, double width, double x0, double y0, double x1, double y1,
         Rgb light, double lightAlpha, Rgb dark, double darkAlpha);
/// A glossy highlight: a soft white ellipse fading downwards, rotated by `angle`.
void Gloss(cairo_t* cr, double cx, double cy, double rx, double ry, double alpha, double angle = 0);
/// A soft round glow: `color` at the centre fading to nothing at `r`.
void Glow(cairo_t* cr, double cx, double cy, double r, Rgb color, double alpha);
/// A four-pointed twinkle.
void Twinkle(cairo_t* cr, double cx, double cy, double r, Rgb color, double alpha);

/// The usual finish of a round object of radius `r`: a shade at the bottom-right, a thin
/// light rim at the top-left and a dark outline.
void SphereShade(cairo_t* cr, double cx, double cy, double r, double shade);

/// The game's framed panel in a w x h box: a soft shadow (moved down by `shadowDrop`, spread
/// over `shadowSpread`), a lit frame in the `frame` gradient and a rounded body inside it in the
/// `body` gradient, both running top to bottom. Returns the body's shape, to clip what is drawn
/// on it (header bands, speckles).
Shape FramedPanel(cairo_t* cr, double w, double h, std::initializer_list<Stop> frame,
                  std::initializer_list<Stop> body, double shadowDrop, double shadowSpread,
                  double shadowAlpha, double rimAlpha = 0.8);

/// The warm header band across the top of a framed panel's body, `band` high below the body's
/// inset `b`, with its gloss, its seam and the shade it casts. Draw it clipped to the body.
void HeaderBand(cairo_t* cr, double w, double b, double band);

/// Draws `shape` white with a soft dark drop below, the look of every button icon.
void Icon(cairo_t* cr, const Shape& shape, Rgb shadow, double drop = 4);

/// A glossy round button face filling a w x h box, in `base` colour, with a soft drop shadow
/// below it. Returns the face's radius; its centre is (w / 2, h / 2 - drop / 2).
double RoundButton(cairo_t* cr, double w, double h, Rgb base);

/// Draws a button's white icon around the face's centre (cx, cy); `r` is the face's radius.
using IconFn = std::function<void(cairo_t* cr, double cx, double cy, double r, Rgb base)>;
/// Registers a `size` x `size` round button under `path`: the face in `base`, then `icon`, if
/// any, drawn over it.
void IconButton(const std::string& path, double size, Rgb base, IconFn icon);

/// Where a pill button's face sits in its w x h box (all in canvas units but the shares).
struct PillLook {
    double dropShare;    ///< the drop shadow's offset, a share of the box's height
    double cornerShare;  ///< the corner radius, a share of the height above the drop
    double side;         ///< the margin left and right
    double top;          ///< the margin above
    double heightTrim;   ///< what the face is short of the height above the drop
};
/// A glossy pill button face in `base` colour, stretched over the box, with a soft drop
/// shadow below it.
void PillButton(cairo_t* cr, double w, double h, Rgb base, const PillLook& look);

/// A white plus on a green disc of radius `br` centred on (bx, by), ringed in white
/// `ringWidth` wide, over a soft shadow `shadowDrop` below it that fades over `shadowSpread`:
/// the "add" badge of the sign-in and invite buttons.
void PlusBadge(cairo_t* cr, double bx, double by, double br, double shadowDrop, double shadowSpread,
               double ringWidth);

/// A small deterministic random source for scattered details (stars, sprinkles).
class Rng {
  public:
    explicit Rng(uint32_t seed) : state_(seed ? seed : 1) {}
    /// Uniform in [0, 1).
    double Next();
    double Range(double lo, double hi) { return lo + (hi - lo) * Next(); }

  private:
    uint32_t state_;
};

// The art of each theme, registered by RegisterGameArt.
void RegisterBallArt();
void RegisterBoardArt();
void RegisterUiArt();
void RegisterEffectArt();

/// The bumper: a glossy cyan ring of radius `r` (shared by the bumper and its button).
void DrawBumper(cairo_t* cr, double cx, double cy, double r);

}  // namespace zv::art
