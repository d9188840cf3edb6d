#include "app/Icon.h"

#include <cairo.h>

#include <cmath>
#include <cstdio>

#include "engine/render/Sprite.h"

namespace zv {

namespace {

// Draws a registered sprite with its box centred at (x, y), `width` wide, in icon pixels.
void Place(cairo_t* cr, const char* path, double x, double y, double width, double turn = 0) {
    std::shared_ptr<Sprite> sprite = Sprite::Find(path);
    if (!sprite || !sprite->draw()) return;
    const Vec2 size = sprite->size();
    const double scale = width / size.x;
    cairo_save(cr);
    cairo_translate(cr, x, y);
    cairo_rotate(cr, turn);
    cairo_scale(cr, scale, scale);
    cairo_translate(cr, -size.x / 2, -size.y / 2);
    sprite->draw()(cr, size.x, size.y);
    cairo_restore(cr);
}

void RoundedSquare(cairo_t* cr, double side, double radius) {
    const double pi = 3.14159265358979;
    cairo_new_path(cr);
    cairo_arc(cr, side - radius, radius, radius, -pi / 2, 0);
    cairo_arc(cr, side - radius, side - radius, radius, 0, pi / 2);
    cairo_arc(cr, radius, side - radius, radius, pi / 2, pi);
    cairo_arc(cr, radius, radius, radius, pi, 3 * pi / 2);
    cairo_close_path(cr);
}

}  // namespace

bool WriteIcon(const std::string& file, int size) {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, size, size);
    cairo_t* cr = cairo_create(surface);
    const double s = size;

    // The board: a rounded square of the menu's night blue, lighter at the top.
    RoundedSquare(cr, s, s * 0.18);
    cairo_pattern_t* sky = cairo_pattern_create_linear(0, 0, 0, s);
    cairo_pattern_add_color_stop_rgb(sky, 0, 48 / 255., 44 / 255., 104 / 255.);
    cairo_pattern_add_color_stop_rgb(sky, 1, 18 / 255., 16 / 255., 42 / 255.);
    cairo_set_source(cr, sky);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(sky);
    cairo_clip(cr);

    // A saw at the upper left, the cup below, and the ball dropping between them.
    Place(cr, "Sprites/Level/saw", s * 0.22, s * 0.28, s * 0.46, 0.3);
    Place(cr, "Sprites/Level/cup", s * 0.62, s * 0.80, s * 0.62);
    Place(cr, "Sprites/Ball/starBall", s * 0.63, s * 0.33, s * 0.40);

    cairo_destroy(cr);
    cairo_surface_flush(surface);
    const cairo_status_t status = cairo_surface_write_to_png(surface, file.c_str());
    cairo_surface_destroy(surface);
    if (status != CAIRO_STATUS_SUCCESS) {
        std::fprintf(stderr, "zorvane: cannot write the icon %s: %s\n", file.c_str(),
                     cairo_status_to_string(status));
        return false;
    }
    return true;
}

}  // namespace zv
