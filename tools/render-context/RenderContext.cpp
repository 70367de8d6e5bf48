// Draws a toolkit context without a window at a given draw scale and writes
// the back buffer as a PNG: a background, an optional image, two vector knobs
// with their labels and values, and the drawing primitives.
//
//   render-context --out context.png [--scale 1.5] [--width 360 --height 232]
//                  [--font file.ttf] [--image name.png] [--resources folder]
//
// Exits 0 when the PNG was written, 2 on bad arguments, 1 otherwise.

#include <charconv>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "IControls.h"
#include "IGEditorDelegate.h"
#include "IParam.h"
#include "headless/IGraphicsHeadless.h"

namespace {

using namespace iplug::igraphics;

// Supplies the two parameters the knobs bind to by index: 0 is Decay and 1 is Mix.
class DemoDelegate : public IGEditorDelegate {
public:
  DemoDelegate() {
    MakeParams(2);
    // Decay runs from 0.1 to 20 s with an exponential shape and starts at 2 s.
    GetParam(0)->InitDouble("Decay", 2.0, 0.1, 20.0, 0.01, "s", 0, "", iplug::IParam::EShape::kExponential);
    GetParam(1)->InitDouble("Mix", 35.0, 0.0, 100.0, 0.1, "%");
  }
};

// Shapes a control draws with every drawing call the toolkit offers.
class PrimitivesControl : public IControl {
public:
  // The control only draws, so mouse input goes to the controls beneath it.
  explicit PrimitivesControl(const IRECT& r) : IControl(r) { SetIgnoreMouse(true); }
  void Draw(IGraphics& g) override {
    const IRECT r = mRECT;
    g.FillRoundRect(IColor(220, 24, 24, 24), r, 4.f);
    g.DrawRoundRect(IColor(220, 255, 255, 255), r, 4.f);
    // The triangle sits in the bottom-right corner, inset 2 px, with 18 px legs: (R-20,B-2),
    // (R-2,B-20), (R-2,B-2).
    g.FillTriangle(IColor(255, 168, 182, 119), r.R - 20, r.B - 2, r.R - 2, r.B - 20, r.R - 2, r.B - 2);
    // The line runs from near the bottom-left corner up to a point 40 px right of the left edge,
    // is 2 px thick and uses no blend.
    g.DrawLine(IColor(255, 237, 225, 192), r.L + 4, r.B - 4, r.L + 40, r.T + 4, nullptr, 2.f);
  }
};

bool ParseFloat(std::string_view s, float& out) {
  // The whole text must be a number. "1.5x" stops at 'x', and an empty or out-of-range value sets
  // ec, so both return false.
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  return ec == std::errc() && end == s.data() + s.size();
}

bool ParseInt(std::string_view s, int& out) {
  // As with ParseFloat, "12 " fails on the trailing space and an empty value fails.
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  return ec == std::errc() && end == s.data() + s.size();
}

int Usage() {
  std::fprintf(stderr,
               "usage: render-context --out file.png [--scale s (0.5..4)] [--width w --height h]\n"
               "                      [--font file.ttf] [--image name.png] [--resources folder]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::string out, font = "/usr/share/fonts/truetype/roboto/unhinted/RobotoTTF/Roboto-Regular.ttf", image, resources;
  float scale = 1.f;
  int width = 360, height = 232;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    // Every option takes a value, so an option in the last place is a usage error.
    if (i + 1 >= argc) return Usage();
    const char* value = argv[++i];
    bool ok = true;
    // If an option is repeated, its last value wins.
    if (arg == "--out") out = value;
    else if (arg == "--scale") ok = ParseFloat(value, scale) && scale >= 0.5f && scale <= 4.f;
    else if (arg == "--width") ok = ParseInt(value, width) && width > 0 && width <= 2160;
    else if (arg == "--height") ok = ParseInt(value, height) && height > 0 && height <= 1392;
    else if (arg == "--font") font = value;
    else if (arg == "--image") image = value;
    else if (arg == "--resources") resources = value;
    else ok = false;
    // An unknown option, or a number outside its range such as --width 0, stops the tool with exit
    // code 2.
    if (!ok) return Usage();
  }
  if (out.empty()) return Usage();

  DemoDelegate dlg;
  // The lambdas capture width, height, scale, resources, font and image by reference and read them
  // only when the delegate calls them.
  dlg.mCreateGraphicsFunc = [&]() -> IGraphics* {
    auto* g = new IGraphicsHeadless(dlg, width, height, 60, scale);
    g->SetResourceFolders(resources, "");
    return g;
  };
  dlg.mLayoutUIFunc = [&](IGraphics* g) {
    g->AttachPanelBackground(IPattern(IColor(255, 29, 30, 27)));
    // A font that fails to load only prints a warning, and rendering goes on.
    if (!g->LoadFont("Roboto-Regular", font)) std::fprintf(stderr, "render-context: font not loaded: %s\n", font.c_str());
    if (!image.empty()) {
      const IBitmap bitmap = g->LoadBitmap(image, 1, false, 2);
      if (!bitmap.IsValid()) std::fprintf(stderr, "render-context: image not found: %s\n", image.c_str());
      // The bitmap control is attached even when the image is invalid.
      g->AttachControl(new IBitmapControl(0, 0, bitmap));
    }
    const IText text(15.f, IColor(255, 226, 224, 213), "Roboto-Regular", EAlign::Center, EVAlign::Middle);
    IText value = text.WithSize(16.f);
    value.mFGColor = COLOR_BLACK;
    const IVStyle style = DEFAULT_STYLE.WithLabelText(text).WithValueText(value);
    // For 360 x 232, the knobs span x 10..175 and 185..350 over y 10..172, and the primitives
    // strip spans y 182..222.
    const float w = float(g->Width()), h = float(g->Height());
    g->AttachControl(new IVKnobControl(IRECT(10, 10, w / 2 - 5, h - 60), 0, "Decay", style, true));
    g->AttachControl(new IVKnobControl(IRECT(w / 2 + 5, 10, w - 10, h - 60), 1, "Mix", style, true));
    g->AttachControl(new PrimitivesControl(IRECT(10, h - 50, w - 10, h - 10)));
  };
  // If the delegate does not open the window, the tool exits with 1 and writes nothing.
  if (!dlg.OpenWindow(nullptr)) return 1;
  // The cast relies on the factory above, which builds only IGraphicsHeadless.
  auto* g = static_cast<IGraphicsHeadless*>(dlg.GetUI());
  // A frame is drawn once so the back buffer holds the controls before it is written.
  g->RenderFrame();
  if (!g->WritePNG(out)) {
    std::fprintf(stderr, "render-context: could not write %s\n", out.c_str());
    return 1;
  }
  std::printf("%s: %d x %d pixels at draw scale %g\n", out.c_str(), g->WindowWidth(), g->WindowHeight(), double(scale));
  return 0;
}
