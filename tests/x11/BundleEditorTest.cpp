// The plug-in's editor loaded from the bundle as a host loads it, in a
// private X server: what the window shows, the corner and knob under a real
// pointer, host-set sizes, and reopening.

#include <cairo.h>
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "EditorHost.h"
#include "XvfbSession.h"
#include "support/TypedEntryPixels.h"
#include "vst3host/HostObjects.h"

namespace x11test {
namespace {

using namespace Steinberg;

constexpr Vst::ParamID kPresetId = 65537;
constexpr int kHallPreset = 4;
// The knob of parameter 0 ("Pre-delay"): the middle of its widget area.
constexpr int kKnobX = 115, kKnobY = 333;

// Pixels that differ (RGB) between a window capture and a PNG file; -1 when
// the sizes differ or the file cannot be read.
int DifferingPixels(const std::vector<std::uint32_t>& shot, int w, int h, const std::string& png) {
    cairo_surface_t* ref = cairo_image_surface_create_from_png(png.c_str());
    int differing = -1;
    if (cairo_surface_status(ref) == CAIRO_STATUS_SUCCESS && cairo_image_surface_get_width(ref) == w &&
        cairo_image_surface_get_height(ref) == h) {
        differing = 0;
        const unsigned char* data = cairo_image_surface_get_data(ref);
        const int stride = cairo_image_surface_get_stride(ref);
        for (int y = 0; y < h; ++y) {
            const auto* row = reinterpret_cast<const std::uint32_t*>(data + std::ptrdiff_t(y) * stride);
            for (int x = 0; x < w; ++x)
                differing += (row[x] & 0xFFFFFFu) != shot[std::size_t(y) * std::size_t(w) + std::size_t(x)];
        }
    }
    cairo_surface_destroy(ref);
    return differing;
}

class BundleEditor : public ::testing::Test {
protected:
    void SetUp() override {
        if (!XvfbInstalled())
            GTEST_SKIP() << "Xvfb is not installed";
        xvfb = std::make_unique<XvfbSession>();
        ASSERT_TRUE(xvfb->Ok()) << "Xvfb did not start";
        errorsAtStart = XvfbSession::ErrorCount();
        host = std::make_unique<editorhost::EditorWindow>();
        module = std::make_unique<vst3host::Module>(CORVALE_BUNDLE_PATH);
        // The module stays mapped after the host's unload: the toolkit keeps its
        // loaded fonts for the life of the module on purpose (cairo may still
        // hold their faces, whose destructors are module code), and unmapping
        // would show them to the leak checker as lost.
        ::dlopen(vst3host::Module::moduleFile(CORVALE_BUNDLE_PATH).c_str(), RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
        const PClassInfo2 info = vst3host::findEffectClass(module->factory());
        instance = std::make_unique<vst3host::Instance>(module->factory(), info.cid, hostApp);
    }
    void TearDown() override {
        if (host)
            host->Close();
        instance.reset();
        module.reset();
        host.reset();
        if (xvfb) {
            EXPECT_EQ(XvfbSession::ErrorCount(), errorsAtStart) << "X protocol errors";
        }
    }

    void Open() {
        IPlugView* view = instance->controller->createView("editor");
        ASSERT_TRUE(view);
        ASSERT_EQ(host->Open(view), kResultOk);
        view->release();
        Frames();
    }
    void Frames(int ms = 100) { host->Loop().RunFor(ms); }
    void Pointer(const std::string& args) {
        ASSERT_TRUE(Xdotool(args)) << args;
        host->Sync();
        Frames();
    }
    static std::string At(int x, int y) { return "mousemove " + std::to_string(x) + " " + std::to_string(y); }
    void ExpectSize(int w, int h) {
        int cw = 0, ch = 0;
        ASSERT_TRUE(host->WindowSize(host->ChildWindow(), cw, ch));
        EXPECT_EQ(cw, w);
        EXPECT_EQ(ch, h);
        ViewRect size;
        host->View()->getSize(&size);
        EXPECT_EQ(size.getWidth(), w);
        EXPECT_EQ(size.getHeight(), h);
    }
    // The window equals the headless render of the editor at this scale,
    // showing the given factory preset.
    void ExpectWindowEqualsHeadlessRender(const char* scale, int preset) {
        const std::string png = ::testing::TempDir() + "headless-" + std::to_string(::getpid()) + ".png";
        const std::string command = std::string("'") + RENDER_EDITOR + "' --resources '" + CORVALE_BUNDLE_PATH +
            "/Contents/Resources' --scale " + scale + " --out '" + png + "' --preset " + std::to_string(preset);
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
        int w = 0, h = 0;
        const std::vector<std::uint32_t> shot = host->Capture(host->ChildWindow(), w, h);
        EXPECT_EQ(DifferingPixels(shot, w, h, png), 0) << "scale " << scale;
        std::filesystem::remove(png);
    }

    std::unique_ptr<XvfbSession> xvfb;
    int errorsAtStart = 0;
    std::unique_ptr<editorhost::EditorWindow> host;
    vst3host::HostApplication hostApp{u"Editor host"};
    std::unique_ptr<vst3host::Module> module;
    std::unique_ptr<vst3host::Instance> instance;
};

TEST_F(BundleEditor, WindowShowsExactlyTheHeadlessRender) {
    instance->controller->setParamNormalized(kPresetId, kHallPreset / 5.0);
    Open();
    ExpectSize(720, 464);
    ExpectWindowEqualsHeadlessRender("1", kHallPreset);
    host->HostResize(1080, 696);
    Frames();
    ExpectSize(1080, 696);
    ExpectWindowEqualsHeadlessRender("1.5", kHallPreset);
}

TEST_F(BundleEditor, CornerDragEndsWithTheHostAtOneHundredTwentyFivePercent) {
    Open();
    Pointer(At(710, 455) + " mousedown 1");
    Pointer(At(810, 555));
    Pointer("mouseup 1");
    ASSERT_FALSE(host->resizeRequests.empty());
    EXPECT_EQ(host->resizeRequests.back().width, 900);
    EXPECT_EQ(host->resizeRequests.back().height, 580);
    ExpectSize(900, 580);
    ExpectWindowEqualsHeadlessRender("1.25", 0);
}

TEST_F(BundleEditor, KnobDragIsOneGestureThatMovesTheParameter) {
    Open();
    const double before = instance->controller->getParamNormalized(0);
    Pointer(At(kKnobX, kKnobY) + " mousedown 1");
    Pointer(At(kKnobX, kKnobY - 40));
    Pointer("mouseup 1");
    EXPECT_EQ(instance->handler.begins, 1);
    EXPECT_GE(instance->handler.performs, 1);
    EXPECT_EQ(instance->handler.ends, 1);
    EXPECT_GT(instance->controller->getParamNormalized(0), before);
}

// The typed-entry field in the real window reads as an input: outline, fill
// and text in the entry's colours, the opening text selected, a caret after
// the text; typing replaces the text and the caret follows it.
TEST_F(BundleEditor, TypedEntryFieldShowsOutlineCaretAndSelection) {
    Open();
    constexpr std::uint32_t kEntryFill = 0x0E120D, kEntryInk = 0xEAE7D3;
    for (const int scale : {1, 2}) {
        SCOPED_TRACE(scale);
        host->HostResize(720 * scale, 464 * scale);
        Frames();
        // Pre-delay's value box (73, 382, 157, 404), in window pixels.
        const int left = 73 * scale, top = 382 * scale, right = 157 * scale, bottom = 404 * scale;
        const auto look = [&] {
            int w = 0, h = 0;
            const std::vector<std::uint32_t> shot = host->Capture(host->ChildWindow(), w, h);
            return typed_entry::Inspect(
                [&](int x, int y) { return x >= 0 && y >= 0 && x < w && y < h ? shot[std::size_t(y * w + x)] : 0u; },
                left, top, right, bottom, 3 * scale, kEntryInk, kEntryFill);
        };
        Pointer(At((left + right) / 2, (top + bottom) / 2) + " click --repeat 2 --delay 60 1");
        Pointer(At(2500, 1900));  // away: no hover outline
        const typed_entry::Look opened = look();
        EXPECT_TRUE(opened.outline);
        EXPECT_TRUE(opened.filled);
        EXPECT_GT(opened.textColumns, 20 * scale);
        EXPECT_EQ(opened.caretWidth, scale);
        EXPECT_GE(opened.caretHeight, 13 * scale);
        EXPECT_EQ(opened.fillBetweenGlyphs, 0);  // selected

        Pointer("type 62.5");
        const typed_entry::Look typed = look();
        EXPECT_TRUE(typed.outline);
        EXPECT_EQ(typed.caretWidth, scale);
        EXPECT_GT(typed.fillBetweenGlyphs, 0);

        Pointer("key Return");
        EXPECT_FALSE(look().outline);
        EXPECT_NEAR(instance->controller->getParamNormalized(0), 62.5 / 200.0, 1e-9);
    }
}

TEST_F(BundleEditor, ReopeningKeepsSizeAndScaleAndClosingMidDragEndsTheGesture) {
    Open();
    host->HostResize(1080, 696);
    Frames();
    Pointer(At(kKnobX * 3 / 2, kKnobY * 3 / 2) + " mousedown 1");
    Pointer(At(kKnobX * 3 / 2, kKnobY * 3 / 2 - 30));
    host->Close();  // with the button still down
    EXPECT_EQ(instance->handler.begins, 1);
    EXPECT_EQ(instance->handler.ends, 1);
    Xdotool("mouseup 1 mousemove 2500 1900");                  // away: no hover outline in the comparison
    instance->controller->setParamNormalized(kPresetId, 0.0);  // the defaults again, to compare with the render

    IPlugView* view = instance->controller->createView("editor");
    ASSERT_TRUE(view);
    ViewRect size;
    view->getSize(&size);
    EXPECT_EQ(size.getWidth(), 1080);
    EXPECT_EQ(size.getHeight(), 696);
    ASSERT_EQ(host->Open(view), kResultOk);
    view->release();
    Frames();
    ExpectSize(1080, 696);
    ExpectWindowEqualsHeadlessRender("1.5", 0);
}

// With the editor open, a host in general is told inside its program change;
// Ardour, which must not be told there, from the editor's timer.
TEST_F(BundleEditor, AProgramChangeIsToldToTheHostInsideItsCallOrFromTheEditorsTimer) {
    vst3host::HostApplication ardour{u"Ardour"};
    for (const bool isArdour : {false, true}) {
        SCOPED_TRACE(isArdour ? "Ardour" : "another host");
        if (isArdour) {
            host->Close();
            instance = std::make_unique<vst3host::Instance>(module->factory(),
                                                            vst3host::findEffectClass(module->factory()).cid, ardour);
        }
        Open();
        double reread = -1;  // the host re-reads Decay when told, as hosts do
        instance->handler.onRestart = [&](int32) { reread = instance->controller->getParamNormalized(2); };
        ASSERT_EQ(instance->controller->setParamNormalized(kPresetId, kHallPreset / 5.0), kResultOk);
        EXPECT_EQ(instance->handler.restarts, isArdour ? 0 : 1);
        Frames();
        EXPECT_EQ(instance->handler.restarts, 1);
        EXPECT_EQ(instance->handler.lastRestartFlags, Vst::kParamValuesChanged);
        EXPECT_NEAR(reread, instance->controller->plainParamToNormalized(2, 3.6), 1e-12);
    }
    host->Close();
    instance.reset();  // before the host application it was given
}

// A right press under a real pointer: on a knob, the host's own menu for its
// parameter at the press, in the view's pixels; on the bare panel, or in a
// host without menus, nothing. Never an edit, a gesture or a moved value.
struct RightPress {
    const char* name;
    bool hostOffersMenus;
    double scale;
    bool onKnob;
};

void PrintTo(const RightPress& row, std::ostream* out) { *out << row.name; }

class BundleEditorRightPress : public BundleEditor, public ::testing::WithParamInterface<RightPress> {};

TEST_P(BundleEditorRightPress, AsksTheHostForItsMenuOnlyOnAKnob) {
    const RightPress& row = GetParam();
    instance->handler.offersContextMenus = row.hostOffersMenus;
    Open();
    if (row.scale != 1.0) {
        host->HostResize(int(720 * row.scale), int(464 * row.scale));
        Frames();
    }
    const int x = int((row.onKnob ? kKnobX : 20) * row.scale), y = int((row.onKnob ? kKnobY : 20) * row.scale);
    const double before = instance->controller->getParamNormalized(0);
    Pointer(At(x, y) + " click 3");
    Pointer(At(x, y) + " click 3");  // twice in quick succession: two presses, not a double-click
    EXPECT_EQ(instance->handler.begins + instance->handler.performs + instance->handler.ends, 0);
    EXPECT_EQ(instance->controller->getParamNormalized(0), before);
    if (!row.hostOffersMenus || !row.onKnob) {
        EXPECT_TRUE(instance->handler.menus.empty());
        return;
    }
    ASSERT_EQ(instance->handler.menus.size(), 2u);
    for (const vst3host::ContextMenu::Record& menu : instance->handler.menus) {
        EXPECT_EQ(menu.view, host->View());
        EXPECT_TRUE(menu.forParameter);
        EXPECT_EQ(menu.paramId, 0u);
        EXPECT_EQ(menu.popups, (std::vector<std::pair<int32, int32>>{{x, y}}));
        EXPECT_TRUE(menu.released);
    }
}

INSTANTIATE_TEST_SUITE_P(Table, BundleEditorRightPress,
                         ::testing::Values(RightPress{"KnobAtOneHundredPercent", true, 1.0, true},
                                           RightPress{"KnobAtOneHundredFiftyPercent", true, 1.5, true},
                                           RightPress{"BarePanel", true, 1.0, false},
                                           RightPress{"HostWithoutMenus", false, 1.0, true}),
                         [](const ::testing::TestParamInfo<RightPress>& row) { return row.param.name; });

}  // namespace
}  // namespace x11test
