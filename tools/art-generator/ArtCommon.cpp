/*
 * Shared cairo text and shape helpers for image output. Fonts are loaded once through FreeType
 * into four cairo faces held in file-level state. They are selected with hinting off and grey
 * antialiasing, and can be drawn with per-letter tracking. The file also offers a
 * rounded-rectangle path, a knob-angle conversion and PNG writing. loadFonts must run before
 * selectFont, and releaseFonts after the last drawing; load and write failures throw
 * std::runtime_error.
 */
#include "ArtCommon.h"

#include <array>
#include <cairo-ft.h>
#include <cmath>
#include <ft2build.h>
#include FT_FREETYPE_H
#include <numbers>
#include <stdexcept>

namespace corvale_art {
namespace {

FT_Library gLibrary = nullptr;
// Indexed by the Font value; entries stay null until loaded.
std::array<cairo_font_face_t*, 4> gFaces{};
const cairo_user_data_key_t kFaceKey{};

cairo_font_face_t* loadFace(const std::string& path) {
    FT_Face face = nullptr;
    if (FT_New_Face(gLibrary, path.c_str(), 0, &face) != 0)
        throw std::runtime_error("cannot load font " + path);
    cairo_font_face_t* cairoFace = cairo_ft_font_face_create_for_ft_face(face, 0);
    // cairo may keep the face beyond our last use; it frees the FT_Face with it.
    cairo_font_face_set_user_data(cairoFace, &kFaceKey, face, [](void* p) { FT_Done_Face(static_cast<FT_Face>(p)); });
    return cairoFace;
}

}  // namespace

// If a later face fails, the exception leaves earlier faces and the library in place; releaseFonts
// still frees them because it skips null entries.
void loadFonts(const std::string& fontFolder) {
    if (FT_Init_FreeType(&gLibrary) != 0)
        throw std::runtime_error("cannot start FreeType");
    gFaces[int(Font::Light)] = loadFace(fontFolder + "/RobotoTTF/Roboto-Light.ttf");
    gFaces[int(Font::Regular)] = loadFace(fontFolder + "/RobotoTTF/Roboto-Regular.ttf");
    gFaces[int(Font::Medium)] = loadFace(fontFolder + "/RobotoTTF/Roboto-Medium.ttf");
    gFaces[int(Font::Condensed)] = loadFace(fontFolder + "/RobotoCondensed-Regular.ttf");
}

void releaseFonts() {
    // By reference, so each slot is reset to null and a second release finds nothing to destroy.
    for (auto*& face : gFaces) {
        if (face)
            cairo_font_face_destroy(face);
        face = nullptr;
    }
    // Drop cairo's font caches, which still hold the faces, before FreeType goes.
    cairo_debug_reset_static_data();
    if (gLibrary)
        FT_Done_FreeType(gLibrary);
    gLibrary = nullptr;
}

// Hinting and hinted metrics are off, so glyph advances scale in proportion to size.
// cairo_set_font_options copies the options, so they can be destroyed right away.
void selectFont(cairo_t* cr, Font font, double sizeUnits) {
    cairo_set_font_face(cr, gFaces[int(font)]);
    cairo_set_font_size(cr, sizeUnits);
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
    cairo_set_font_options(cr, options);
    cairo_font_options_destroy(options);
}

double trackedWidth(cairo_t* cr, const std::string& text, double tracking) {
    cairo_text_extents_t extents;
    cairo_text_extents(cr, text.c_str(), &extents);
    // Tracking falls between letters, giving size - 1 gaps. Example: "ABC" with tracking 2 adds 4.
    // The empty check avoids the unsigned wrap of 0 - 1.
    return extents.x_advance + tracking * double(text.empty() ? 0 : text.size() - 1);
}

void showTracked(cairo_t* cr, const std::string& text, double x, double y, double tracking) {
    // Without tracking, the whole string is drawn in one call from the same origin.
    if (tracking == 0.0) {
        cairo_move_to(cr, x, y);
        cairo_show_text(cr, text.c_str());
        return;
    }
    // The texts here are ASCII, so one byte is one letter.
    for (char letter : text) {
        const char one[2] = {letter, '\0'};
        cairo_text_extents_t extents;
        cairo_text_extents(cr, one, &extents);
        cairo_move_to(cr, x, y);
        cairo_show_text(cr, one);
        // Each letter starts where the previous advance plus tracking ended, matching the sum
        // trackedWidth computes.
        x += extents.x_advance + tracking;
    }
}

void roundedRect(cairo_t* cr, double x0, double y0, double x1, double y1, double radius) {
    const double half = std::numbers::pi / 2.0;
    // The new sub-path keeps any earlier current point from joining this shape. Each arc joins the
    // previous one with a straight line, which forms the sides; the arcs run clockwise from the
    // top-right corner.
    cairo_new_sub_path(cr);
    cairo_arc(cr, x1 - radius, y0 + radius, radius, -half, 0.0);
    cairo_arc(cr, x1 - radius, y1 - radius, radius, 0.0, half);
    cairo_arc(cr, x0 + radius, y1 - radius, radius, half, 2.0 * half);
    cairo_arc(cr, x0 + radius, y0 + radius, radius, 2.0 * half, 3.0 * half);
    cairo_close_path(cr);
}

// Knob angles run clockwise from straight up, while cairo's zero points right. Example: knob 0
// becomes -π/2 (up), and knob 180 becomes π/2 (down).
double knobToCairo(double knobDegrees) { return (knobDegrees - 90.0) * std::numbers::pi / 180.0; }

void writePng(cairo_surface_t* surface, const std::string& path) {
    if (cairo_surface_write_to_png(surface, path.c_str()) != CAIRO_STATUS_SUCCESS)
        throw std::runtime_error("cannot write " + path);
}

}  // namespace corvale_art
