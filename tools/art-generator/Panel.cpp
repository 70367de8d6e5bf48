// The 720 x 464 panel behind the knobs: a dark anodised plate with a brushed
// grain, a header with the wordmark, two recessed trays for the knob rows,
// scale ticks around every knob, the knob names (the knobs draw no labels)
// and a recessed box under each value read-out. The scale grip draws its own
// tile: it keeps its size on screen, which a tile in the panel cannot.
#include "ArtCommon.h"
#include "editor/CorvaleControls.h"
#include "plugin/CorvaleParams.h"
#include "plugin/CorvaleProduct.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <tuple>
#include <vector>

namespace corvale_art {
namespace {

constexpr int kWidthUnits = corvale_product::kEditorWidth;
constexpr int kHeightUnits = corvale_product::kEditorHeight;

struct KnobArt {
    const char* name;
    double nameX, nameBaseline;  // the name is centred on nameX
    double cx, cy;               // knob centre on the panel
    double box[4];               // value read-out: left, top, right, bottom
    bool large;
};

// Everything comes from the editor's knob table: the knob's centre is the
// filmstrip's knob centre at the knob's frame position, its name sits centred
// just above the frame, and its read-out box is the knob's value box.
KnobArt knobArt(std::size_t paramIdx) {
    const corvale_bitmap::Control& row = corvale_bitmap::kControls[paramIdx];
    const KnobCentre centre = knobCentreInFrame(row.largeKnob);
    const iplug::igraphics::IRECT& frame = row.bitmapRect;
    const iplug::igraphics::IRECT& box = row.valueRect;
    return {kCorvaleSpecs[paramIdx].paramName, frame.MW(),   frame.T - 2.0, frame.L + centre.x, frame.T + centre.y,
            {box.L, box.T, box.R, box.B},      row.largeKnob};
}

constexpr double kHeaderBottom = 60;

// Base plate: a vertical gradient with a horizontal brushed grain worked
// straight into the pixels.
void drawPlate(cairo_t* cr, cairo_surface_t* surface) {
    cairo_pattern_t* base = cairo_pattern_create_linear(0, 0, 0, kHeightUnits);
    cairo_pattern_add_color_stop_rgb(base, 0.0, 0.165, 0.170, 0.152);
    cairo_pattern_add_color_stop_rgb(base, 0.5, 0.128, 0.132, 0.118);
    cairo_pattern_add_color_stop_rgb(base, 1.0, 0.095, 0.098, 0.087);
    cairo_set_source(cr, base);
    cairo_paint(cr);
    cairo_pattern_destroy(base);

    cairo_surface_flush(surface);
    const int w = cairo_image_surface_get_width(surface);
    const int h = cairo_image_surface_get_height(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    unsigned char* data = cairo_image_surface_get_data(surface);
    Noise noise(0x7A4E1C0DEull);
    std::vector<double> white(std::size_t(w) + 64);
    constexpr int streak = 48;  // pixels over which the grain is smeared
    for (int y = 0; y < h; ++y) {
        const double rowLevel = (noise.next() - 0.5) * 2.2;
        for (double& v : white)
            v = noise.next() - 0.5;
        double running = 0.0;
        for (int i = 0; i < streak; ++i)
            running += white[std::size_t(i)];
        auto* row = reinterpret_cast<std::uint32_t*>(data + std::ptrdiff_t(y) * stride);
        for (int x = 0; x < w; ++x) {
            running += white[std::size_t(x + streak)] - white[std::size_t(x)];
            const double grain = rowLevel + running / streak * 9.0 + white[std::size_t(x)] * 1.6;
            const std::uint32_t p = row[x];
            auto channel = [&](int shift) {
                const double c = double((p >> shift) & 0xFF) + grain;
                return std::uint32_t(std::clamp(std::lround(c), 0L, 255L)) << shift;
            };
            row[x] = (p & 0xFF000000u) | channel(16) | channel(8) | channel(0);
        }
    }
    cairo_surface_mark_dirty(surface);

    // Darken towards the edges, as light falls off across a real faceplate.
    cairo_pattern_t* vignette = cairo_pattern_create_radial(360, 200, 120, 360, 232, 470);
    cairo_pattern_add_color_stop_rgba(vignette, 0.0, 0, 0, 0, 0.0);
    cairo_pattern_add_color_stop_rgba(vignette, 1.0, 0, 0, 0, 0.38);
    cairo_set_source(cr, vignette);
    cairo_paint(cr);
    cairo_pattern_destroy(vignette);
}

// A recessed area: darker inside, shadowed along its top and left edge and
// lit along its bottom edge.
void drawTray(cairo_t* cr, double x0, double y0, double x1, double y1) {
    roundedRect(cr, x0, y0 + 0.6, x1, y1 + 0.6, 7);
    cairo_set_source_rgba(cr, 1, 1, 0.95, 0.06);
    cairo_fill(cr);
    roundedRect(cr, x0, y0, x1, y1, 7);
    cairo_set_source_rgba(cr, 0, 0, 0, 0.22);
    cairo_fill(cr);
    cairo_pattern_t* inner = cairo_pattern_create_linear(0, y0, 0, y0 + 6);
    cairo_pattern_add_color_stop_rgba(inner, 0.0, 0, 0, 0, 0.35);
    cairo_pattern_add_color_stop_rgba(inner, 1.0, 0, 0, 0, 0.0);
    roundedRect(cr, x0, y0, x1, y1, 7);
    cairo_set_source(cr, inner);
    cairo_fill(cr);
    cairo_pattern_destroy(inner);
    roundedRect(cr, x0 + 0.25, y0 + 0.25, x1 - 0.25, y1 - 0.25, 6.75);
    cairo_set_line_width(cr, 0.5);
    cairo_set_source_rgba(cr, 0, 0, 0, 0.55);
    cairo_stroke(cr);
}

// The tray of Low Decay and High Decay: centred on the midpoint of the two
// knobs, keeping the gap to the left tray (which ends at 402).
void drawUpperRightTray(cairo_t* cr) {
    const double centre = (knobArt(std::size_t(kLowDecay)).cx + knobArt(std::size_t(kHighDecay)).cx) / 2.0;
    constexpr double left = 410;
    drawTray(cr, left, 68, 2.0 * centre - left, 252);
}

void drawScrew(cairo_t* cr, double x, double y) {
    const double twoPi = 2.0 * std::numbers::pi;
    cairo_arc(cr, x, y + 0.5, 4.6, 0, twoPi);
    cairo_set_source_rgba(cr, 0, 0, 0, 0.5);
    cairo_fill(cr);
    cairo_pattern_t* head = cairo_pattern_create_linear(x - 4, y - 4, x + 4, y + 4);
    cairo_pattern_add_color_stop_rgb(head, 0.0, 0.50, 0.50, 0.47);
    cairo_pattern_add_color_stop_rgb(head, 1.0, 0.16, 0.16, 0.15);
    cairo_arc(cr, x, y, 4.1, 0, twoPi);
    cairo_set_source(cr, head);
    cairo_fill(cr);
    cairo_pattern_destroy(head);
    // Hex socket, turned a little so the screws do not look pasted in.
    const double turn = (x > 360 ? 0.35 : 0.9);
    for (int i = 0; i < 6; ++i) {
        const double a = turn + i * twoPi / 6;
        if (i == 0)
            cairo_move_to(cr, x + 1.9 * std::cos(a), y + 1.9 * std::sin(a));
        else
            cairo_line_to(cr, x + 1.9 * std::cos(a), y + 1.9 * std::sin(a));
    }
    cairo_close_path(cr);
    cairo_set_source_rgb(cr, 0.05, 0.05, 0.045);
    cairo_fill(cr);
}

// Ripples spreading from a point: the product's mark.
void drawMark(cairo_t* cr, double x, double y) {
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    for (int i = 0; i < 4; ++i) {
        const double r = 4.0 + 4.2 * i;
        const double spread = 0.95 - 0.1 * i;
        cairo_new_path(cr);
        cairo_arc(cr, x, y, r, -spread, spread);
        cairo_set_line_width(cr, 2.1 - 0.3 * i);
        setColour(cr, kAccent, 1.0 - 0.2 * i);
        cairo_stroke(cr);
    }
    cairo_arc(cr, x - 1.0, y, 1.9, 0, 2 * std::numbers::pi);
    setColour(cr, kAccent);
    cairo_fill(cr);
}

void drawHeader(cairo_t* cr) {
    // A slightly darker strip, parted from the controls by a machined groove.
    cairo_rectangle(cr, 0, 0, kWidthUnits, kHeaderBottom);
    cairo_pattern_t* band = cairo_pattern_create_linear(0, 0, 0, kHeaderBottom);
    cairo_pattern_add_color_stop_rgba(band, 0.0, 1, 1, 0.95, 0.035);
    cairo_pattern_add_color_stop_rgba(band, 1.0, 0, 0, 0, 0.22);
    cairo_set_source(cr, band);
    cairo_fill(cr);
    cairo_pattern_destroy(band);
    cairo_rectangle(cr, 0, kHeaderBottom - 1.0, kWidthUnits, 1.0);
    cairo_set_source_rgba(cr, 0, 0, 0, 0.6);
    cairo_fill(cr);
    cairo_rectangle(cr, 0, kHeaderBottom, kWidthUnits, 0.6);
    cairo_set_source_rgba(cr, 1, 1, 0.95, 0.07);
    cairo_fill(cr);

    drawScrew(cr, 16, 30);
    drawScrew(cr, 704, 30);
    drawMark(cr, 34, 30);

    // Wordmark: product name, then the maker, right-aligned.
    selectFont(cr, Font::Medium, 23);
    const double nameX = 60;
    const double baseline = 38;
    cairo_set_source_rgba(cr, 0, 0, 0, 0.55);
    showTracked(cr, "Corvale", nameX, baseline + 0.8, 0.6);
    setColour(cr, kCream);
    showTracked(cr, "Corvale", nameX, baseline, 0.6);
    const double corvaleWidth = trackedWidth(cr, "Corvale", 0.6);
    selectFont(cr, Font::Light, 23);
    cairo_set_source_rgba(cr, 0, 0, 0, 0.55);
    showTracked(cr, "Reverb", nameX + corvaleWidth + 7, baseline + 0.8, 0.6);
    setColour(cr, kAccent);
    showTracked(cr, "Reverb", nameX + corvaleWidth + 7, baseline, 0.6);

    selectFont(cr, Font::Medium, 9.5);
    const char* maker = "TARNWICK AUDIO";
    const double tracking = 2.6;
    const double makerRight = 686;
    const double makerX = makerRight - trackedWidth(cr, maker, tracking);
    cairo_set_source_rgba(cr, 0, 0, 0, 0.5);
    showTracked(cr, maker, makerX, 34.3 + 0.7, tracking);
    setColour(cr, rgb255(176, 172, 152));
    showTracked(cr, maker, makerX, 34.3, tracking);
    // A thin rule ahead of the maker's name.
    cairo_rectangle(cr, makerX - 34, 30.6, 24, 0.7);
    setColour(cr, kAccent, 0.7);
    cairo_fill(cr);
}

void drawTicks(cairo_t* cr, const KnobArt& knob) {
    const double inner = knob.large ? 59.5 : 48.0;
    const double outer = knob.large ? 62.5 : 51.0;
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    for (int i = 0; i <= 10; ++i) {
        const double a = knobToCairo(-135.0 + 27.0 * i);
        const bool major = i == 0 || i == 5 || i == 10;
        const double r0 = major ? inner - 0.8 : inner;
        for (const auto& [drop, alpha, shade] : {std::tuple{0.5, 0.6, 0.0}, std::tuple{0.0, 1.0, 1.0}}) {
            cairo_move_to(cr, knob.cx + r0 * std::cos(a), knob.cy + r0 * std::sin(a) + drop);
            cairo_line_to(cr, knob.cx + outer * std::cos(a), knob.cy + outer * std::sin(a) + drop);
            cairo_set_line_width(cr, major ? 1.2 : 0.8);
            if (shade == 0.0)
                cairo_set_source_rgba(cr, 0, 0, 0, alpha);
            else
                setColour(cr, rgb255(196, 192, 170), major ? 0.85 : 0.45);
            cairo_stroke(cr);
        }
    }
}

// The read-out box: fill exactly the colour the editor's typed entry uses,
// sunk into the plate by a shadow above and a lit lip below.
void drawValueBox(cairo_t* cr, const double box[4]) {
    roundedRect(cr, box[0] - 0.6, box[1] - 0.2, box[2] + 0.6, box[3] + 0.9, 3.6);
    cairo_set_source_rgba(cr, 1, 1, 0.95, 0.09);
    cairo_fill(cr);
    roundedRect(cr, box[0] - 0.6, box[1] - 0.8, box[2] + 0.6, box[3] + 0.2, 3.6);
    cairo_set_source_rgba(cr, 0, 0, 0, 0.6);
    cairo_fill(cr);
    roundedRect(cr, box[0], box[1], box[2], box[3], 3);
    setColour(cr, kValueBoxFill);
    cairo_fill(cr);
    cairo_pattern_t* inner = cairo_pattern_create_linear(0, box[1], 0, box[1] + 4);
    cairo_pattern_add_color_stop_rgba(inner, 0.0, 0, 0, 0, 0.45);
    cairo_pattern_add_color_stop_rgba(inner, 1.0, 0, 0, 0, 0.0);
    roundedRect(cr, box[0], box[1], box[2], box[3], 3);
    cairo_set_source(cr, inner);
    cairo_fill(cr);
    cairo_pattern_destroy(inner);
}

void drawName(cairo_t* cr, const KnobArt& knob) {
    selectFont(cr, Font::Medium, 13);
    cairo_set_source_rgba(cr, 0, 0, 0, 0.6);
    showCentred(cr, knob.name, knob.nameX, knob.nameBaseline + 0.7, 0.4);
    setColour(cr, rgb255(214, 210, 188));
    showCentred(cr, knob.name, knob.nameX, knob.nameBaseline, 0.4);
}

// A quiet line of type along the foot of the plate.
void drawFooter(cairo_t* cr) {
    selectFont(cr, Font::Medium, 7.5);
    const char* line = "STEREO ALGORITHMIC REVERB";
    cairo_set_source_rgba(cr, 0, 0, 0, 0.5);
    showTracked(cr, line, 24, 441.6, 2.2);
    setColour(cr, rgb255(120, 119, 104));
    showTracked(cr, line, 24, 441, 2.2);
    cairo_rectangle(cr, 24 + trackedWidth(cr, line, 2.2) + 10, 437.8, 24, 0.7);
    setColour(cr, kAccent, 0.45);
    cairo_fill(cr);
}

// Bevel around the whole plate.
void drawEdge(cairo_t* cr) {
    cairo_rectangle(cr, 0.5, 0.5, kWidthUnits - 1.0, kHeightUnits - 1.0);
    cairo_set_line_width(cr, 1.0);
    cairo_set_source_rgba(cr, 0, 0, 0, 0.7);
    cairo_stroke(cr);
    cairo_rectangle(cr, 1.0, 1.0, kWidthUnits - 2.0, 0.6);
    cairo_set_source_rgba(cr, 1, 1, 0.95, 0.1);
    cairo_fill(cr);
}

}  // namespace

void drawPanel(const std::string& path) {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, int(kWidthUnits * kPixelsPerUnit),
                                                          int(kHeightUnits * kPixelsPerUnit));
    cairo_t* cr = cairo_create(surface);
    cairo_scale(cr, kPixelsPerUnit, kPixelsPerUnit);

    drawPlate(cr, surface);
    drawHeader(cr);
    drawTray(cr, 14, 68, 402, 252);
    drawUpperRightTray(cr);
    drawTray(cr, 14, 258, 706, 416);
    for (std::size_t i = 0; i < corvale_bitmap::kControls.size(); ++i) {
        const KnobArt knob = knobArt(i);
        drawTicks(cr, knob);
        drawValueBox(cr, knob.box);
        drawName(cr, knob);
    }
    drawFooter(cr);
    drawEdge(cr);

    cairo_destroy(cr);
    writePng(surface, path);
    cairo_surface_destroy(surface);
}

}  // namespace corvale_art
