// The knob filmstrips: 101 frames in 11 rows and 10 columns, filled column by
// column; frame f shows the value f/100 with its pointer at -135 + 2.7 f
// degrees from 12 o'clock. Light falls from the upper left and stays put
// while the knob turns; only the pointer, the knurling and the value ring move.
#include "ArtCommon.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <tuple>
#include <utility>

namespace corvale_art {
namespace {

constexpr int kFrames = 101;
constexpr int kRows = 11;
constexpr int kColumns = 10;

struct KnobGeometry {
    int frameUnits;     // edge of one frame
    double cx, cy;      // knob centre inside the frame
    double artRadius;   // nothing is drawn farther from the centre
    double artBottom;   // nor below this line
    double ringRadius;  // centre line of the value ring
    double ringWidth;
    double skirtRadius;  // knurled outer edge
    double capRadius;    // machined top
    double shadowDrop;
};

// Centre, radius and bottom limits keep the art inside the part of the frame
// that the editor leaves free of the value read-out below it.
constexpr KnobGeometry kSmall{128, 64.0, 62.0, 46.0, 108.0, 41.0, 2.6, 33.0, 26.5, 2.5};
constexpr KnobGeometry kLarge{144, 72.0, 68.5, 58.0, 127.0, 52.0, 3.2, 42.0, 34.0, 3.0};

constexpr double kStartDegrees = -135.0;
constexpr double kDegreesPerFrame = 2.7;

void drawRing(cairo_t* cr, const KnobGeometry& k, double pointerDegrees) {
    const double a0 = knobToCairo(kStartDegrees);
    const double a1 = knobToCairo(-kStartDegrees);
    const double at = knobToCairo(pointerDegrees);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);

    // Recessed track: a dark groove with a faint lit lower lip.
    cairo_new_path(cr);
    cairo_arc(cr, k.cx, k.cy + 0.45, k.ringRadius, a0, a1);
    cairo_set_line_width(cr, k.ringWidth + 0.9);
    cairo_set_source_rgba(cr, 1.0, 1.0, 1.0, 0.07);
    cairo_stroke(cr);
    cairo_new_path(cr);
    cairo_arc(cr, k.cx, k.cy, k.ringRadius, a0, a1);
    cairo_set_line_width(cr, k.ringWidth + 0.6);
    setColour(cr, rgb255(6, 7, 5));
    cairo_stroke(cr);

    if (pointerDegrees <= kStartDegrees)
        return;
    // The lit part of the ring: a soft glow under a bright core.
    for (const auto& [widthScale, alpha] : {std::pair{3.2, 0.07}, std::pair{2.0, 0.14}}) {
        cairo_new_path(cr);
        cairo_arc(cr, k.cx, k.cy, k.ringRadius, a0, at);
        cairo_set_line_width(cr, k.ringWidth * widthScale);
        setColour(cr, kAccent, alpha);
        cairo_stroke(cr);
    }
    cairo_new_path(cr);
    cairo_arc(cr, k.cx, k.cy, k.ringRadius, a0, at);
    cairo_set_line_width(cr, k.ringWidth);
    setColour(cr, kAccent);
    cairo_stroke(cr);
    cairo_new_path(cr);
    cairo_arc(cr, k.cx, k.cy, k.ringRadius, a0, at);
    cairo_set_line_width(cr, k.ringWidth * 0.35);
    setColour(cr, rgb255(222, 232, 180), 0.55);
    cairo_stroke(cr);
}

// A circular edge catching the light: bright at the upper left, fading across
// the middle, dark at the lower right.
void strokeLitEdge(cairo_t* cr, const KnobGeometry& k, double radius, double width, double litAlpha, double middleAlpha,
                   double darkAlpha) {
    const double r = radius;
    cairo_pattern_t* edge = cairo_pattern_create_linear(k.cx - r, k.cy - r, k.cx + r, k.cy + r);
    cairo_pattern_add_color_stop_rgba(edge, 0.0, 1.0, 1.0, 0.95, litAlpha);
    cairo_pattern_add_color_stop_rgba(edge, 0.5, 1.0, 1.0, 0.95, middleAlpha);
    cairo_pattern_add_color_stop_rgba(edge, 1.0, 0.0, 0.0, 0.0, darkAlpha);
    cairo_set_source(cr, edge);
    cairo_set_line_width(cr, width);
    cairo_new_path(cr);
    cairo_arc(cr, k.cx, k.cy, r, 0.0, 2.0 * std::numbers::pi);
    cairo_stroke(cr);
    cairo_pattern_destroy(edge);
}

void drawShadow(cairo_t* cr, const KnobGeometry& k) {
    const double sy = k.cy + k.shadowDrop;
    cairo_pattern_t* shadow = cairo_pattern_create_radial(k.cx, sy, k.skirtRadius - 5.0, k.cx, sy, k.skirtRadius + 5.5);
    cairo_pattern_add_color_stop_rgba(shadow, 0.0, 0.0, 0.0, 0.0, 0.75);
    cairo_pattern_add_color_stop_rgba(shadow, 0.45, 0.0, 0.0, 0.0, 0.35);
    cairo_pattern_add_color_stop_rgba(shadow, 1.0, 0.0, 0.0, 0.0, 0.0);
    cairo_set_source(cr, shadow);
    cairo_arc(cr, k.cx, sy, k.skirtRadius + 5.5, 0.0, 2.0 * std::numbers::pi);
    cairo_fill(cr);
    cairo_pattern_destroy(shadow);
}

void drawSkirt(cairo_t* cr, const KnobGeometry& k, double pointerDegrees) {
    const double r = k.skirtRadius;
    cairo_pattern_t* body = cairo_pattern_create_linear(k.cx - r, k.cy - r, k.cx + r * 0.6, k.cy + r);
    cairo_pattern_add_color_stop_rgb(body, 0.0, 0.33, 0.34, 0.31);
    cairo_pattern_add_color_stop_rgb(body, 0.5, 0.17, 0.18, 0.16);
    cairo_pattern_add_color_stop_rgb(body, 1.0, 0.07, 0.075, 0.065);
    cairo_set_source(cr, body);
    cairo_arc(cr, k.cx, k.cy, r, 0.0, 2.0 * std::numbers::pi);
    cairo_fill(cr);
    cairo_pattern_destroy(body);

    // Knurling: fine ridges that turn with the knob. Each ridge is a lit flank
    // and a dark flank; how much light a flank catches depends on where it
    // faces, so the ridges fade towards the lower right.
    const int ridges = k.frameUnits == kLarge.frameUnits ? 84 : 72;
    const double inner = k.capRadius + 1.8;
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
    for (int i = 0; i < ridges; ++i) {
        const double degrees = pointerDegrees + 360.0 * i / ridges;
        const double a = knobToCairo(degrees);
        const double facing = std::cos(a + std::numbers::pi * 0.75);  // 1 towards the upper left
        const double lit = 0.05 + 0.16 * std::max(0.0, facing);
        for (const auto& [offset, colour, alpha] :
             {std::tuple{0.0, 1.0, lit}, std::tuple{360.0 / ridges / 2.0, 0.0, 0.45}}) {
            const double b = knobToCairo(degrees + offset);
            cairo_move_to(cr, k.cx + inner * std::cos(b), k.cy + inner * std::sin(b));
            cairo_line_to(cr, k.cx + (r - 0.4) * std::cos(b), k.cy + (r - 0.4) * std::sin(b));
            cairo_set_line_width(cr, 0.55);
            cairo_set_source_rgba(cr, colour, colour, colour * 0.96, alpha);
            cairo_stroke(cr);
        }
    }

    // Rim of the skirt.
    strokeLitEdge(cr, k, r - 0.4, 0.8, 0.35, 0.04, 0.6);
}

// Brightness of the machined top at an angle: concentric turning marks catch
// the light in two opposite lobes, across the light's direction.
double sheen(double cairoAngle) {
    const double c = std::cos(2.0 * (cairoAngle - std::numbers::pi * 0.25 + 0.35));
    return 0.23 + 0.16 * std::pow(0.5 + 0.5 * c, 3.0);
}

void drawCap(cairo_t* cr, const KnobGeometry& k) {
    const double r = k.capRadius;
    const double twoPi = 2.0 * std::numbers::pi;

    // Chamfer between skirt and top.
    cairo_pattern_t* chamfer = cairo_pattern_create_linear(k.cx - r, k.cy - r, k.cx + r, k.cy + r);
    cairo_pattern_add_color_stop_rgb(chamfer, 0.0, 0.62, 0.63, 0.58);
    cairo_pattern_add_color_stop_rgb(chamfer, 0.55, 0.18, 0.185, 0.17);
    cairo_pattern_add_color_stop_rgb(chamfer, 1.0, 0.05, 0.05, 0.045);
    cairo_set_source(cr, chamfer);
    cairo_arc(cr, k.cx, k.cy, r + 1.3, 0.0, twoPi);
    cairo_fill(cr);
    cairo_pattern_destroy(chamfer);

    // Turned top: a cone of sheen as a mesh of thin wedges, which cairo
    // shades smoothly (it has no conic gradient).
    cairo_pattern_t* mesh = cairo_pattern_create_mesh();
    constexpr int wedges = 144;
    for (int i = 0; i < wedges; ++i) {
        const double a0 = twoPi * i / wedges;
        const double a1 = twoPi * (i + 1) / wedges;
        const double s0 = sheen(a0);
        const double s1 = sheen(a1);
        cairo_mesh_pattern_begin_patch(mesh);
        cairo_mesh_pattern_move_to(mesh, k.cx, k.cy);
        cairo_mesh_pattern_line_to(mesh, k.cx + (r + 0.5) * std::cos(a0), k.cy + (r + 0.5) * std::sin(a0));
        cairo_mesh_pattern_line_to(mesh, k.cx + (r + 0.5) * std::cos(a1), k.cy + (r + 0.5) * std::sin(a1));
        cairo_mesh_pattern_set_corner_color_rgb(mesh, 0, 0.28, 0.285, 0.265);
        cairo_mesh_pattern_set_corner_color_rgb(mesh, 1, s0, s0 * 1.01, s0 * 0.94);
        cairo_mesh_pattern_set_corner_color_rgb(mesh, 2, s1, s1 * 1.01, s1 * 0.94);
        cairo_mesh_pattern_end_patch(mesh);
    }
    cairo_set_source(cr, mesh);
    cairo_arc(cr, k.cx, k.cy, r, 0.0, twoPi);
    cairo_fill(cr);
    cairo_pattern_destroy(mesh);

    // Turning marks: fine concentric grooves of varying depth.
    Noise noise(0xC0A1E5u + unsigned(k.frameUnits));
    cairo_set_line_width(cr, 0.22);
    for (double radius = 1.0; radius < r; radius += 0.45) {
        const double depth = noise.next();
        cairo_set_source_rgba(cr, depth < 0.5 ? 0.0 : 1.0, depth < 0.5 ? 0.0 : 1.0, depth < 0.5 ? 0.0 : 0.95,
                              0.03 + 0.05 * std::abs(depth - 0.5));
        cairo_arc(cr, k.cx, k.cy, radius, 0.0, twoPi);
        cairo_stroke(cr);
    }

    // A broad soft light from the upper left, and shade to the lower right.
    cairo_pattern_t* light =
        cairo_pattern_create_radial(k.cx - r * 0.45, k.cy - r * 0.55, 0.0, k.cx - r * 0.2, k.cy - r * 0.25, r * 1.25);
    cairo_pattern_add_color_stop_rgba(light, 0.0, 1.0, 1.0, 0.95, 0.16);
    cairo_pattern_add_color_stop_rgba(light, 0.6, 1.0, 1.0, 0.95, 0.02);
    cairo_pattern_add_color_stop_rgba(light, 1.0, 0.0, 0.0, 0.0, 0.32);
    cairo_set_source(cr, light);
    cairo_arc(cr, k.cx, k.cy, r, 0.0, twoPi);
    cairo_fill(cr);
    cairo_pattern_destroy(light);

    // Crisp edge of the top face.
    strokeLitEdge(cr, k, r - 0.25, 0.5, 0.5, 0.08, 0.55);
}

void drawPointer(cairo_t* cr, const KnobGeometry& k, double pointerDegrees) {
    const double a = knobToCairo(pointerDegrees);
    const double dx = std::cos(a);
    const double dy = std::sin(a);
    const double r0 = k.capRadius * 0.42;
    const double r1 = k.capRadius - 2.6;
    const double width = k.frameUnits == kLarge.frameUnits ? 2.6 : 2.2;
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    // Engraved groove, then the cream inlay, lit on its upper side.
    cairo_move_to(cr, k.cx + r0 * dx, k.cy + r0 * dy);
    cairo_line_to(cr, k.cx + r1 * dx, k.cy + r1 * dy);
    cairo_set_line_width(cr, width + 1.3);
    cairo_set_source_rgba(cr, 0.0, 0.0, 0.0, 0.7);
    cairo_stroke(cr);
    cairo_move_to(cr, k.cx + r0 * dx, k.cy + r0 * dy + 0.3);
    cairo_line_to(cr, k.cx + r1 * dx, k.cy + r1 * dy + 0.3);
    cairo_set_line_width(cr, width);
    cairo_set_source_rgba(cr, 1.0, 1.0, 1.0, 0.12);
    cairo_stroke(cr);
    cairo_move_to(cr, k.cx + r0 * dx, k.cy + r0 * dy);
    cairo_line_to(cr, k.cx + r1 * dx, k.cy + r1 * dy);
    cairo_set_line_width(cr, width * 0.78);
    setColour(cr, kCream);
    cairo_stroke(cr);
}

void drawFrame(cairo_t* cr, const KnobGeometry& k, int frame) {
    const double pointerDegrees = kStartDegrees + kDegreesPerFrame * frame;
    cairo_save(cr);
    // Keep every frame clear of its neighbours (2 pixels of transparent
    // margin) and of the area the editor keeps for the read-out below.
    cairo_rectangle(cr, 1.0, 1.0, k.frameUnits - 2.0, k.artBottom - 1.0);
    cairo_clip(cr);
    cairo_arc(cr, k.cx, k.cy, k.artRadius, 0.0, 2.0 * std::numbers::pi);
    cairo_clip(cr);
    drawRing(cr, k, pointerDegrees);
    drawShadow(cr, k);
    drawSkirt(cr, k, pointerDegrees);
    drawCap(cr, k);
    drawPointer(cr, k, pointerDegrees);
    cairo_restore(cr);
}

}  // namespace

KnobCentre knobCentreInFrame(bool large) {
    const KnobGeometry& k = large ? kLarge : kSmall;
    return {k.cx, k.cy};
}

void drawFilmstrip(const std::string& path, bool large) {
    const KnobGeometry& k = large ? kLarge : kSmall;
    const int framePixels = int(k.frameUnits * kPixelsPerUnit);
    cairo_surface_t* surface =
        cairo_image_surface_create(CAIRO_FORMAT_ARGB32, framePixels * kColumns, framePixels * kRows);
    cairo_t* cr = cairo_create(surface);
    cairo_scale(cr, kPixelsPerUnit, kPixelsPerUnit);
    for (int f = 0; f < kFrames; ++f) {
        cairo_save(cr);
        cairo_translate(cr, k.frameUnits * (f / kRows), k.frameUnits * (f % kRows));
        drawFrame(cr, k, f);
        cairo_restore(cr);
    }
    cairo_destroy(cr);
    writePng(surface, path);
    cairo_surface_destroy(surface);
}

}  // namespace corvale_art
