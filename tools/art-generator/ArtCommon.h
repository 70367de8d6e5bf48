// Shared helpers of the art generator: colours, a seeded noise source, fonts
// and text placement. Everything is drawn in design units; a surface is
// scaled by kPixelsPerUnit before drawing, so the art is made at scale 2.
#pragma once

#include <cairo.h>
#include <cstdint>
#include <string>

namespace corvale_art {

inline constexpr double kPixelsPerUnit = 2.0;

struct Rgb {
    double r, g, b;
};

// Colour from 0..255 components.
constexpr Rgb rgb255(int r, int g, int b) { return {r / 255.0, g / 255.0, b / 255.0}; }

inline void setColour(cairo_t* cr, Rgb c, double alpha = 1.0) { cairo_set_source_rgba(cr, c.r, c.g, c.b, alpha); }

// The palette the editor's own drawing uses (value text, outline, accent),
// repeated here so the art sits with it.
inline constexpr Rgb kPanelBase = rgb255(29, 30, 27);
inline constexpr Rgb kValueBoxFill = rgb255(14, 18, 13);
inline constexpr Rgb kCream = rgb255(234, 231, 211);
inline constexpr Rgb kAccent = rgb255(168, 182, 119);

// xorshift64*: a fixed, library-independent noise source, so the art is the
// same on every build.
class Noise {
public:
    explicit Noise(std::uint64_t seed) : mState(seed ? seed : 0x9E3779B97F4A7C15ull) {}
    // Uniform in [0, 1).
    double next() {
        mState ^= mState >> 12;
        mState ^= mState << 25;
        mState ^= mState >> 27;
        return double((mState * 0x2545F4914F6CDD1Dull) >> 11) * 0x1.0p-53;
    }

private:
    std::uint64_t mState;
};

enum class Font { Light, Regular, Medium, Condensed };

// Loads the Roboto faces from a folder of the Debian fonts-roboto-unhinted
// layout (RobotoTTF/Roboto-*.ttf, RobotoCondensed-*.ttf). Throws on a
// missing file.
void loadFonts(const std::string& fontFolder);
void releaseFonts();

// Selects a face and a size in design units, with hinting off so that the
// layout does not depend on the pixel grid.
void selectFont(cairo_t* cr, Font font, double sizeUnits);

// Width of a text set with extra tracking (units between letters).
double trackedWidth(cairo_t* cr, const std::string& text, double tracking);

// Draws a text whose baseline starts at (x, y), with tracking.
void showTracked(cairo_t* cr, const std::string& text, double x, double y, double tracking);

// Draws a text centred on x with its baseline at y.
inline void showCentred(cairo_t* cr, const std::string& text, double x, double y, double tracking = 0.0) {
    showTracked(cr, text, x - trackedWidth(cr, text, tracking) / 2.0, y, tracking);
}

void roundedRect(cairo_t* cr, double x0, double y0, double x1, double y1, double radius);

// Angle of a knob position as cairo measures it (0 = 3 o'clock, clockwise):
// knob angles are counted from 12 o'clock, clockwise.
double knobToCairo(double knobDegrees);

// Writes the surface as PNG; throws on failure.
void writePng(cairo_surface_t* surface, const std::string& path);

// Where a filmstrip frame's knob centre sits, in units from the frame's
// top-left corner.
struct KnobCentre {
    double x, y;
};
KnobCentre knobCentreInFrame(bool large);

// The panel and the two filmstrips.
void drawPanel(const std::string& path);
void drawFilmstrip(const std::string& path, bool large);

}  // namespace corvale_art
