/*
 * Sets up a plug-in delegate for editor tests and the files those tests open the editor with. The
 * constructor makes the eight parameters, the editor size limits, a graphics factory that points a
 * headless context at the chosen resource folder, and the Corvale layout; Open then calls
 * OpenWindow, which uses them. Four overrides append to the events log as the editor sends
 * gestures and values. Helpers make temporary resource folders, which are deleted when the program
 * ends, draw test filmstrips with cairo, run checks in a child process and compare colours per
 * channel.
 */
#include "CorvaleEditorTestHost.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <unistd.h>

#include "editor/CorvaleEditor.h"
#include "plugin/CorvaleParamSetup.h"
#include "plugin/CorvaleProduct.h"

namespace corvale_test {
namespace fs = std::filesystem;

CorvaleEditorTestHost::CorvaleEditorTestHost(std::string resourceFolder) : mResourceFolder(std::move(resourceFolder)) {
    namespace product = corvale_product;
    // The parameters must exist before InitCorvaleParams fills them in.
    MakeParams(kNumParams);
    InitCorvaleParams(*this);
    SetEditorConfig(product::kEditorWidth, product::kEditorHeight, product::kEditorMinWidth, product::kEditorMaxWidth,
                    product::kEditorMinHeight, product::kEditorMaxHeight, product::kEditorHostResize);
    // The lambda captures this, so the host must outlive any editor it opens; the resource folder
    // is only applied when the back end is headless.
    mCreateGraphicsFunc = [this]() -> ig::IGraphics* {
        ig::IGraphics* g =
            ig::MakeGraphics(*this, product::kEditorWidth, product::kEditorHeight, product::kEditorFps, 1.f);
        if (auto* headless = dynamic_cast<ig::IGraphicsHeadless*>(g))
            headless->SetResourceFolders(mResourceFolder, "");
        return g;
    };
    mLayoutUIFunc = [](ig::IGraphics* g) { ig::CorvaleLayoutUI(g); };
}

ig::IGraphicsHeadless& CorvaleEditorTestHost::Open() {
    // A null parent: no window system, the headless back end draws off-screen.
    OpenWindow(nullptr);
    return UI();
}

ig::IGraphicsHeadless& CorvaleEditorTestHost::UI() const {
    // Throws instead of returning a null reference when no editor is open or it is not headless.
    auto* g = dynamic_cast<ig::IGraphicsHeadless*>(GetUI());
    if (!g)
        throw std::logic_error("the editor is not open");
    return *g;
}

void CorvaleEditorTestHost::BeginInformHostOfParamChangeFromUI(int paramIdx) {
    // Logged only; the base class is not called for Begin or End.
    events.push_back({HostEvent::Begin, paramIdx, 0.0});
}

void CorvaleEditorTestHost::SendParameterValueFromUI(int paramIdx, double normalizedValue) {
    // Logged before the base call so a Perform always appears ahead of the Change the resulting
    // update causes.
    events.push_back({HostEvent::Perform, paramIdx, normalizedValue});
    ig::IGEditorDelegate::SendParameterValueFromUI(paramIdx, normalizedValue);
}

void CorvaleEditorTestHost::EndInformHostOfParamChangeFromUI(int paramIdx) {
    events.push_back({HostEvent::End, paramIdx, 0.0});
}

void CorvaleEditorTestHost::OnParamChange(int paramIdx) {
    // Records the natural value after the change, not the normalized one.
    events.push_back({HostEvent::Change, paramIdx, GetParam(paramIdx)->Value()});
}

namespace {

// Removes the folders the tests made when the test program ends.
struct MadeFolders {
    std::vector<fs::path> folders;
    ~MadeFolders() {
        // The error_code overload keeps a failed removal from throwing during static destruction
        // at exit.
        std::error_code ignored;
        for (const fs::path& folder : folders)
            fs::remove_all(folder, ignored);
    }
};
MadeFolders gMadeFolders;

}  // namespace

std::string MakeResourceFolder(const std::string& tag, bool withFonts) {
    // The process id keeps the folders of re-executed child processes apart, and the counter keeps
    // repeated tags apart, as in corvale-editor-<pid>-fonts-0.
    static std::atomic<int> counter{0};
    const fs::path folder = fs::temp_directory_path() /
        ("corvale-editor-" + std::to_string(::getpid()) + "-" + tag + "-" + std::to_string(counter++));
    fs::create_directories(folder);
    gMadeFolders.folders.push_back(folder);
    if (!withFonts)
        return folder.string();
    const fs::path roboto = CORVALE_ROBOTO_DIR;
    // copy_file fails on an existing target, which cannot happen in this freshly made folder; the
    // second font is stored under a different name than the package gives it.
    fs::copy_file(roboto / "RobotoTTF/Roboto-Regular.ttf", folder / "Roboto-Regular.ttf");
    fs::copy_file(roboto / "RobotoCondensed-Regular.ttf", folder / "Corvale-RobotoCondensed.ttf");
    return folder.string();
}

std::string CorvaleEditorTestHost::FontsOnlyFolder() {
    // Made on the first call; later calls return the same path.
    static const std::string folder = MakeResourceFolder("fonts");
    return folder;
}

// Frame 0 is RGB(0, 255, 128), frame 100 is RGB(100, 155, 128).
ig::IColor TestFrameColour(int frame) { return ig::IColor(255, frame, 255 - frame, 128); }

namespace {

// 10 columns x 11 rows of frameUnits * scale pixels, frame f at column f / 11,
// row f % 11.
cairo_surface_t* DrawTestFilmstrip(int frameUnits, int scale) {
    // For a 128-unit frame at scale 2, each cell is 256 pixels and the strip 2560 x 2816; 101
    // frames fill 101 of the 110 cells, e.g. frame 100 at column 9, row 1.
    const int edge = frameUnits * scale;
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, edge * 10, edge * 11);
    cairo_t* cr = cairo_create(surface);
    for (int f = 0; f <= 100; ++f) {
        const ig::IColor c = TestFrameColour(f);
        cairo_set_source_rgb(cr, c.R / 255.0, c.G / 255.0, c.B / 255.0);
        cairo_rectangle(cr, edge * (f / 11), edge * (f % 11), edge, edge);
        cairo_fill(cr);
    }
    cairo_destroy(cr);
    return surface;
}

void WriteTestFilmstrip(const std::string& folder, const std::string& name, int frameUnits) {
    // Drawn at twice the frame size to match the @2x in the file names.
    cairo_surface_t* surface = DrawTestFilmstrip(frameUnits, 2);
    const std::string path = folder + "/" + name;
    const cairo_status_t status = cairo_surface_write_to_png(surface, path.c_str());
    // The surface is released before a write failure is thrown.
    cairo_surface_destroy(surface);
    if (status != CAIRO_STATUS_SUCCESS)
        throw std::runtime_error("cannot write " + path);
}

}  // namespace

const std::string& TestFilmstripFolder() {
    static const std::string folder = [] {
        std::string made = MakeResourceFolder("strips");
        WriteTestFilmstrip(made, "CorvaleSmall@2x.png", 128);
        WriteTestFilmstrip(made, "CorvaleLarge@2x.png", 144);
        return made;
    }();
    return folder;
}

void ExitWithCheck(const std::function<std::string()>& check) {
    const std::string failure = check();
    if (!failure.empty())
        std::fputs(failure.c_str(), stderr);
    // Exit code 0 means every check passed; std::exit does not return, as the header's
    // [[noreturn]] requires.
    std::exit(failure.empty() ? 0 : 1);
}

bool NearColour(const ig::IColor& a, const ig::IColor& b, int tolerance) {
    // Each of the four channels must be within the tolerance, inclusive: with 2, channel values 29
    // and 31 still match.
    return std::abs(a.A - b.A) <= tolerance && std::abs(a.R - b.R) <= tolerance && std::abs(a.G - b.G) <= tolerance &&
        std::abs(a.B - b.B) <= tolerance;
}

}  // namespace corvale_test
