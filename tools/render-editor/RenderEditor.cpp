// Renders the editor of a Corvale instance, headless, to a PNG.
//   corvale-render-editor <resources folder> <draw scale> <out.png> [preset]
// The resources folder is the bundle's Contents/Resources (art and fonts).
// preset: a factory preset index (0..5) to show; default: the defaults.
#include <charconv>
#include <cstdio>
#include <cstring>
#include <string>

#include "Corvale.h"
#include "CorvaleEditor.h"
#include "IGEditorDelegate.h"
#include "IGraphics.h"
#include "headless/IGraphicsHeadless.h"

namespace {

template <typename T>
bool Parse(const char* text, T& value) {
    const char* end = text + std::strlen(text);
    const auto [ptr, ec] = std::from_chars(text, end, value);
    return ec == std::errc() && ptr == end;
}

}  // namespace

int main(int argc, char** argv) {
    float scale = 1.f;
    int preset = -1;
    if (argc < 4 || argc > 5 || !Parse(argv[2], scale) || !(scale >= 0.5f && scale <= 4.f) ||
        (argc == 5 && (!Parse(argv[4], preset) || preset < 0 || preset >= kNumPresets))) {
        std::fprintf(stderr, "usage: %s <resources folder> <draw scale 0.5..4> <out.png> [preset 0..%d]\n", argv[0],
                     kNumPresets - 1);
        return 2;
    }
    const std::string resources = argv[1];
    Corvale plugin{iplug::InstanceInfo{}};
    if (preset >= 0) plugin.RestorePreset(preset);

    // The plug-in's own factory, pointed at the given resources before the
    // layout loads anything.
    auto makeGraphics = plugin.mCreateGraphicsFunc;
    plugin.mCreateGraphicsFunc = [&]() -> iplug::igraphics::IGraphics* {
        iplug::igraphics::IGraphics* g = makeGraphics ? makeGraphics() : nullptr;
        if (auto* headless = dynamic_cast<iplug::igraphics::IGraphicsHeadless*>(g))
            headless->SetResourceFolders(resources, "");
        return g;
    };
    plugin.OpenWindow(nullptr);
    auto* ui = dynamic_cast<iplug::igraphics::IGraphicsHeadless*>(plugin.GetUI());
    if (!ui) {
        std::fprintf(stderr, "%s: the plug-in made no headless editor\n", argv[0]);
        return 1;
    }
    ui->Resize(ui->Width(), ui->Height(), scale, false);
    ui->RenderFrame();
    const bool written = ui->WritePNG(argv[3]);
    plugin.CloseWindow();
    if (!written) {
        std::fprintf(stderr, "%s: cannot write %s\n", argv[0], argv[3]);
        return 1;
    }
    return 0;
}
