// Renders the editor of a Corvale instance, headless, to a PNG.
//
//   corvale-render-editor --out FILE.png [--scale S] [--preset N] [--resources DIR]
//
// --scale: the draw scale, 0.5..4 (default 1). --preset: a factory preset
// index to show (default: the parameters' defaults). --resources: a folder
// holding the art and fonts, as the bundle's Contents/Resources does; by
// default the resources of the bundle in the build tree this tool was built in.
// Exits 0 when the PNG was written, 2 on bad arguments, 1 otherwise (among
// them a folder without the editor's art: nothing is written then).
#include <charconv>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>

#include "plugin/Corvale.h"
#include "editor/CorvaleEditor.h"
#include "editor/CorvaleKnobControl.h"
#include "igraphics/IControls.h"
#include "igraphics/IGEditorDelegate.h"
#include "igraphics/IGraphics.h"
#include "igraphics/headless/IGraphicsHeadless.h"

namespace {

using namespace iplug::igraphics;

constexpr const char* kUsage =
    "usage: corvale-render-editor --out FILE.png [--scale 0.5..4] [--preset 0..%d] [--resources DIR]\n"
    "  --resources defaults to %s\n";

template <typename T>
bool Parse(std::string_view text, T& value) {
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return ec == std::errc() && end == text.data() + text.size();
}

int Refuse(const std::string& why) {
    std::fprintf(stderr, "corvale-render-editor: %s\n", why.c_str());
    std::fprintf(stderr, kUsage, kNumPresets - 1, CORVALE_DEFAULT_RESOURCES);
    return 2;
}

// How many of the editor's images the layout asked for, and how many of those
// it got: the panel and the knobs' filmstrips.
struct ArtCount {
    int wanted = 0, loaded = 0;
};

ArtCount CountArt(const IGraphics& g) {
    ArtCount art;
    for (int i = 0; i < g.NControls(); ++i) {
        const IBitmap* bitmap = nullptr;
        if (const auto* picture = dynamic_cast<const IBitmapControl*>(g.GetControl(i)))
            bitmap = &picture->GetBitmap();
        else if (const auto* knob = dynamic_cast<const CorvaleKnobControl*>(g.GetControl(i)))
            bitmap = &knob->GetFilmstrip();
        if (bitmap) {
            ++art.wanted;
            art.loaded += bitmap->IsValid() ? 1 : 0;
        }
    }
    return art;
}

}  // namespace

int main(int argc, char** argv) {
    std::string resources = CORVALE_DEFAULT_RESOURCES, out;
    float scale = 1.f;
    int preset = -1;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--help") {
            std::printf(kUsage, kNumPresets - 1, CORVALE_DEFAULT_RESOURCES);
            return 0;
        }
        if (arg != "--out" && arg != "--scale" && arg != "--preset" && arg != "--resources")
            return Refuse("unknown option " + std::string(arg));
        if (i + 1 >= argc)
            return Refuse(std::string(arg) + " needs a value");
        const std::string value = argv[++i];
        if (arg == "--out") {
            out = value;
        } else if (arg == "--resources") {
            resources = value;
        } else if (arg == "--scale") {
            if (!Parse(value, scale))
                return Refuse("--scale " + value + ": not a number");
            if (!std::isfinite(scale))
                return Refuse("--scale " + value + ": not a finite number");
            if (!(scale >= 0.5f && scale <= 4.f))
                return Refuse("--scale " + value + ": not in 0.5..4");
        } else if (!Parse(value, preset) || preset < 0 || preset >= kNumPresets) {
            return Refuse("--preset " + value + ": not a factory preset index (0.." + std::to_string(kNumPresets - 1) +
                          ")");
        }
    }
    if (out.empty())
        return Refuse("--out is required");
    std::error_code error;
    if (!std::filesystem::is_directory(resources, error)) {
        std::fprintf(stderr, "corvale-render-editor: %s is not a folder\n", resources.c_str());
        return 1;
    }

    Corvale::SetEditorFactory(&MakeCorvaleEditor);  // as the bundle does when it loads
    Corvale plugin{iplug::InstanceInfo{}};
    if (preset >= 0)
        plugin.RestorePreset(preset);

    // The plug-in's own factory, pointed at the given resources before the
    // layout loads anything.
    auto makeGraphics = plugin.mCreateGraphicsFunc;
    plugin.mCreateGraphicsFunc = [&]() -> IGraphics* {
        IGraphics* g = makeGraphics ? makeGraphics() : nullptr;
        if (auto* headless = dynamic_cast<IGraphicsHeadless*>(g))
            headless->SetResourceFolders(resources, "");
        return g;
    };
    plugin.OpenWindow(nullptr);
    auto* ui = dynamic_cast<IGraphicsHeadless*>(plugin.GetUI());
    if (!ui) {
        std::fprintf(stderr, "corvale-render-editor: the plug-in made no headless editor\n");
        return 1;
    }
    // Without its images the editor draws a bare background: no use as a render.
    const ArtCount art = CountArt(*ui);
    if (art.wanted == 0 || art.loaded < art.wanted) {
        plugin.CloseWindow();
        std::fprintf(stderr,
                     "corvale-render-editor: %s lacks the editor's art: %d of %d images loaded (the folder must hold "
                     "the panel and knob PNGs, as the bundle's Contents/Resources does)\n",
                     resources.c_str(), art.loaded, art.wanted);
        return 1;
    }
    ui->Resize(ui->Width(), ui->Height(), scale, false);
    ui->RenderFrame();
    const bool written = ui->WritePNG(out);
    plugin.CloseWindow();
    if (!written) {
        std::fprintf(stderr, "corvale-render-editor: cannot write %s\n", out.c_str());
        return 1;
    }
    return 0;
}
