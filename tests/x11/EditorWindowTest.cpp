// The editor's view in a real X server: attachment inside the host's window,
// drawing, pointer input from xdotool, host and editor resizes, and closing
// at any moment.

#include <cairo.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <memory>
#include <string>

#include "EditorHost.h"
#include "iplug/IParam.h"
#include "vst3view/PlugView.h"
#include "X11TestSupport.h"
#include "XvfbSession.h"
#include "igraphics/x11/IGraphicsLinux.h"

namespace x11test {
namespace {

using Steinberg::kResultFalse;
using Steinberg::kResultOk;
using Steinberg::kResultTrue;
using Steinberg::ViewRect;

TEST(ClickCounter, CountsPressesOfOneButtonCloseInPlaceAndTime) {
    struct Press {
        unsigned button;
        int x, y;
        unsigned long timeMs;
        int expectedCount;
    };
    const Press presses[] = {
        {1, 100, 100, 1000, 1},       {1, 102, 99, 1050, 2},   // a double-click
        {1, 100, 100, 1300, 3},                                // a third, still within 400 ms of the second
        {1, 100, 100, 1900, 1},                                // 600 ms later: a new click
        {1, 106, 100, 2000, 1},                                // 6 px away
        {3, 106, 100, 2050, 1},                                // another button
        {3, 106, 100, 2450, 2},                                // exactly 400 ms
        {1, 50, 50, 0xFFFFFFF0ul, 1}, {1, 50, 50, 0x10ul, 2},  // across the server clock's wrap
    };
    ClickCounter counter;
    for (const Press& p : presses) {
        SCOPED_TRACE(p.timeMs);
        EXPECT_EQ(counter.Press(p.button, p.x, p.y, p.timeMs), p.expectedCount);
    }
}

// What a host learns before any window exists.
TEST(PlugView, AnswersBeforeAttachment) {
    TestPlug plug;
    auto* view = new iplug::PlugView(plug, nullptr);
    EXPECT_EQ(view->isPlatformTypeSupported("X11EmbedWindowID"), kResultTrue);
    for (const char* type : {"HWND", "NSView", "", "X11EmbedWindowID "})
        EXPECT_EQ(view->isPlatformTypeSupported(type), kResultFalse) << type;
    EXPECT_EQ(view->isPlatformTypeSupported(nullptr), kResultFalse);
    EXPECT_EQ(view->canResize(), kResultTrue);

    ViewRect size;
    EXPECT_EQ(view->getSize(&size), kResultOk);
    EXPECT_EQ(size.getWidth(), 720);
    EXPECT_EQ(size.getHeight(), 464);
    plug.RememberEditorSize(720, 464, 1.25f);  // as a closed editor leaves it
    view->getSize(&size);
    EXPECT_EQ(size.getWidth(), 900);
    EXPECT_EQ(size.getHeight(), 580);

    struct Case {
        int w, h, expectedW, expectedH;
    };
    for (const Case c : {Case{1080, 696, 1080, 696}, Case{100, 50, 240, 154}, Case{5000, 3000, 2160, 1392},
                         Case{-20, 900, 240, 900}}) {
        ViewRect r{10, 20, 10 + c.w, 20 + c.h};
        EXPECT_EQ(view->checkSizeConstraint(&r), kResultTrue);
        EXPECT_EQ(r.left, 10);
        EXPECT_EQ(r.top, 20);
        EXPECT_EQ(r.getWidth(), c.expectedW) << c.w;
        EXPECT_EQ(r.getHeight(), c.expectedH) << c.h;
    }
    // No frame, hence no run loop: no editor.
    EXPECT_EQ(view->attached(reinterpret_cast<void*>(1ul), "X11EmbedWindowID"), kResultFalse);
    EXPECT_FALSE(plug.GetUI());
    EXPECT_EQ(view->release(), 0u);
}

class EditorWindow : public ::testing::Test {
protected:
    void SetUp() override {
        if (!XvfbInstalled())
            GTEST_SKIP() << "Xvfb is not installed";
        xvfb = std::make_unique<XvfbSession>();
        ASSERT_TRUE(xvfb->Ok()) << "Xvfb did not start";
        errorsAtStart = XvfbSession::ErrorCount();
        host = std::make_unique<editorhost::EditorWindow>();
    }
    void TearDown() override {
        host.reset();
        if (xvfb) {
            EXPECT_EQ(XvfbSession::ErrorCount(), errorsAtStart) << "X protocol errors";
        }
    }

    // A new view of the plug-in, attached in the host window.
    void Open() {
        auto* view = new iplug::PlugView(plug, nullptr);
        ASSERT_EQ(host->Open(view), kResultOk);
        view->release();  // the host window holds it
        Frames();
    }
    void Frames(int ms = 80) { host->Loop().RunFor(ms); }
    IGraphicsLinux* UI() const { return static_cast<IGraphicsLinux*>(plug.GetUI()); }
    // xdotool, then time for the events to arrive and be drawn.
    void Pointer(const std::string& args) {
        ASSERT_TRUE(Xdotool(args)) << args;
        host->Sync();
        Frames();
    }
    static std::string At(float x, float y) {
        return "mousemove " + std::to_string(int(x)) + " " + std::to_string(int(y));
    }
    void ExpectChildSize(int w, int h) {
        int cw = 0, ch = 0;
        ASSERT_TRUE(host->WindowSize(host->ChildWindow(), cw, ch));
        EXPECT_EQ(cw, w);
        EXPECT_EQ(ch, h);
    }

    std::unique_ptr<XvfbSession> xvfb;
    int errorsAtStart = 0;
    TestPlug plug;
    std::unique_ptr<editorhost::EditorWindow> host;
};

TEST_F(EditorWindow, OpensAsAnEmbeddedChildAndShowsItsBackBuffer) {
    Open();
    ASSERT_TRUE(UI());
    const unsigned long child = host->ChildWindow();
    ASSERT_NE(child, 0ul);
    EXPECT_EQ(child, UI()->GetWindow());
    ExpectChildSize(720, 464);

    // XEmbed info: version 0, mapped.
    long version = -1, flags = -1;
    ASSERT_TRUE(host->XEmbedInfo(child, version, flags));
    EXPECT_EQ(version, 0);
    EXPECT_EQ(flags, 1);

    // The connection's events and a 60 fps timer through the host's run loop.
    EXPECT_EQ(host->Loop().EventHandlerCount(), 1u);
    EXPECT_EQ(host->Loop().TimerIntervals(), std::vector<Steinberg::Linux::TimerInterval>{16});

    // The window shows the back buffer exactly.
    int w = 0, h = 0;
    const std::vector<std::uint32_t> shot = host->Capture(child, w, h);
    cairo_surface_t* buffer = UI()->GetSurface();
    ASSERT_EQ(w, cairo_image_surface_get_width(buffer));
    ASSERT_EQ(h, cairo_image_surface_get_height(buffer));
    int differing = 0;
    for (int y = 0; y < h; ++y) {
        const auto* row = reinterpret_cast<const std::uint32_t*>(
            cairo_image_surface_get_data(buffer) + std::ptrdiff_t(y) * cairo_image_surface_get_stride(buffer));
        for (int x = 0; x < w; ++x)
            differing += (row[x] & 0xFFFFFFu) != shot[std::size_t(y * w + x)];
    }
    EXPECT_EQ(differing, 0);
    EXPECT_NE(*std::min_element(shot.begin(), shot.end()), *std::max_element(shot.begin(), shot.end()));

    host->Close();
    EXPECT_FALSE(plug.GetUI());
    EXPECT_EQ(host->ChildWindow(), 0ul);
    EXPECT_EQ(host->Loop().EventHandlerCount(), 0u);
    EXPECT_EQ(host->Loop().TimerCount(), 0u);
}

TEST_F(EditorWindow, KnobDragIsOneGestureWithThePointerHidden) {
    Open();
    const double before = plug.GetParam(0)->Value();
    Pointer(At(kKnobCentreX, kKnobCentreY) + " mousedown 1");
    EXPECT_EQ(plug.hostLog, std::vector<std::string>{"begin 0"});
    EXPECT_TRUE(UI()->IsCursorHidden());

    Pointer(At(kKnobCentreX, kKnobCentreY - 40));
    EXPECT_GT(plug.GetParam(0)->Value(), before);
    EXPECT_EQ(plug.OpenGestures(), 1);
    EXPECT_NE(std::find(plug.hostLog.begin(), plug.hostLog.end(), "send 0"), plug.hostLog.end());

    Pointer("mouseup 1");
    EXPECT_EQ(plug.OpenGestures(), 0);
    EXPECT_EQ(plug.hostLog.back(), "end 0");
    EXPECT_FALSE(UI()->IsCursorHidden());
}

TEST_F(EditorWindow, CornerDragAsksTheHostToFollowAndSnaps) {
    Open();
    Pointer(At(710, 455) + " mousedown 1");
    EXPECT_EQ(UI()->GetMouseCursor(), ECursor::SIZENWSE);
    Pointer(At(810, 555));  // +100, +100 on screen
    ASSERT_FALSE(host->resizeRequests.empty());
    // min((710 + 100) / 710, (455 + 100) / 455) = 1.1408...: 821 x 529.
    EXPECT_EQ(host->resizeRequests.back().width, 821);
    EXPECT_EQ(host->resizeRequests.back().height, 529);
    Pointer("mouseup 1");
    EXPECT_EQ(host->resizeRequests.back().width, 900);
    EXPECT_EQ(host->resizeRequests.back().height, 580);
    EXPECT_FLOAT_EQ(UI()->GetDrawScale(), 1.25f);
    ExpectChildSize(900, 580);
    ViewRect size;
    host->View()->getSize(&size);
    EXPECT_EQ(size.getWidth(), 900);
    EXPECT_EQ(size.getHeight(), 580);
}

TEST_F(EditorWindow, HostSizesAreMetByAMatchingScaleOrTakenAtScaleOne) {
    Open();
    struct Case {
        int w, h;
        float scale;
        int designW, designH, childW, childH;
    };
    const Case cases[] = {
        {1080, 696, 1.5f, 720, 464, 1080, 696},
        {1440, 928, 2.f, 720, 464, 1440, 928},
        {901, 580, 901.f / 720.f, 720, 464, 901, 580},
        {1000, 700, 1.f, 1000, 700, 1000, 700},     // no scale fits: the size at scale 1
        {5000, 4000, 1.f, 2160, 1392, 2160, 1392},  // the host's constraint clamps first
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + " x " + std::to_string(c.h));
        host->HostResize(c.w, c.h);
        Frames(40);
        EXPECT_FLOAT_EQ(UI()->GetDrawScale(), c.scale);
        EXPECT_EQ(UI()->Width(), c.designW);
        EXPECT_EQ(UI()->Height(), c.designH);
        ExpectChildSize(c.childW, c.childH);
    }
    EXPECT_TRUE(host->resizeRequests.empty());  // the host's own sizes are never asked back
}

// A host may pass any four int32 as a rectangle: widths and heights beyond
// int32, negative ones, corners at the ends of the range. No arithmetic on
// them may overflow (the sanitizer build halts on a signed overflow), and the
// editor ends within its limits, whether the rectangle is checked, stored
// before the opening or applied to the open editor.
TEST_F(EditorWindow, ExtremeHostRectanglesAreBoundedBeforeAnyArithmetic) {
    constexpr Steinberg::int32 lo = INT32_MIN, hi = INT32_MAX;
    const ViewRect rects[] = {{lo, lo, hi, hi},         {hi, hi, lo, lo}, {hi - 10, hi - 10, hi, hi},
                              {lo, 0, lo + 5000, 3000}, {0, lo, hi, 0},   {lo, lo, lo, lo}};
    const auto withinLimits = [](int w, int h) { return w >= 240 && w <= 2160 && h >= 154 && h <= 1392; };
    for (const ViewRect& extreme : rects) {
        SCOPED_TRACE(std::to_string(extreme.left) + " " + std::to_string(extreme.top) + " " +
                     std::to_string(extreme.right) + " " + std::to_string(extreme.bottom));
        auto* view = new iplug::PlugView(plug, nullptr);
        ViewRect checked = extreme;
        EXPECT_EQ(view->checkSizeConstraint(&checked), kResultTrue);
        EXPECT_LE(checked.left, extreme.left);
        EXPECT_LE(checked.top, extreme.top);
        EXPECT_TRUE(withinLimits(int(std::int64_t(checked.right) - checked.left),
                                 int(std::int64_t(checked.bottom) - checked.top)));

        ViewRect stored = extreme;
        EXPECT_EQ(view->onSize(&stored), kResultOk);  // before attached: applied at the opening
        ASSERT_EQ(host->Open(view), kResultOk);
        view->release();
        Frames(40);
        EXPECT_TRUE(withinLimits(UI()->Width(), UI()->Height())) << UI()->Width() << " x " << UI()->Height();

        ViewRect applied = extreme;
        EXPECT_EQ(host->View()->onSize(&applied), kResultOk);
        Frames(40);
        EXPECT_TRUE(withinLimits(UI()->Width(), UI()->Height())) << UI()->Width() << " x " << UI()->Height();
        host->Close();
    }
}

TEST_F(EditorWindow, ValuesChangedOutsideTheEditorReachItsKnobs) {
    Open();
    IControl* knob = UI()->GetControl(1);
    ASSERT_EQ(knob->GetParamIdx(), 0);
    plug.GetParam(0)->SetNormalized(0.9);  // as automation inside process does: no editor call
    Frames(40);
    EXPECT_DOUBLE_EQ(knob->GetValue(), 0.9);
}

TEST_F(EditorWindow, ClosingMidDragEndsTheGestureAndReopeningKeepsSizeAndScale) {
    Open();
    host->HostResize(1080, 696);
    Frames(40);
    Pointer(At(kKnobCentreX * 1.5f, kKnobCentreY * 1.5f) + " mousedown 1");
    Pointer(At(kKnobCentreX * 1.5f, kKnobCentreY * 1.5f - 30));
    ASSERT_EQ(plug.OpenGestures(), 1);
    host->Close();  // the host closes the window while the button is still down
    EXPECT_EQ(plug.OpenGestures(), 0);
    EXPECT_FALSE(plug.GetUI());
    Xdotool("mouseup 1");

    auto* view = new iplug::PlugView(plug, nullptr);
    ViewRect size;
    view->getSize(&size);
    EXPECT_EQ(size.getWidth(), 1080);
    EXPECT_EQ(size.getHeight(), 696);
    ASSERT_EQ(host->Open(view), kResultOk);
    view->release();
    Frames();
    EXPECT_FLOAT_EQ(UI()->GetDrawScale(), 1.5f);
    ExpectChildSize(1080, 696);
    EXPECT_FALSE(UI()->IsCursorHidden());
}

TEST_F(EditorWindow, ClosingMidCornerDragLeavesNoGrabAndRemembersTheSnappedScale) {
    Open();
    Pointer(At(710, 455) + " mousedown 1");
    Pointer(At(810, 555));
    ASSERT_TRUE(UI()->mDragResizeInProgress);
    ASSERT_FLOAT_EQ(UI()->GetDrawScale(), 810.f / 710.f);
    host->Close();
    Xdotool("mouseup 1");
    EXPECT_FLOAT_EQ(plug.GetEditorScale(), 1.25f);  // where the release would have snapped
    Open();
    ExpectChildSize(900, 580);
    // Nothing of the old drag survives: a knob drag works as a plain drag.
    Pointer(At(kKnobCentreX * 1.25f, kKnobCentreY * 1.25f) + " mousedown 1");
    Pointer("mousemove_relative -- 0 -30 mouseup 1");
    EXPECT_EQ(plug.begins, 1);
    EXPECT_EQ(plug.ends, 1);
}

// A host may close the editor from inside a call the editor makes to it.
TEST_F(EditorWindow, AHostThatRemovesTheViewWhenToldOfAnEditLeavesNothingBehind) {
    Open();
    plug.onBegin = [this] { host->Close(); };
    Pointer(At(kKnobCentreX, kKnobCentreY) + " mousedown 1");
    Xdotool("mouseup 1");
    EXPECT_FALSE(plug.GetUI());
    EXPECT_EQ(plug.OpenGestures(), 0);
    EXPECT_EQ(host->Loop().TimerCount(), 0u);
    EXPECT_EQ(host->ChildWindow(), 0ul);
}

// A host may ask for a second view of the same instance: the newer one owns
// the editor, and removing the older one must not close it.
TEST_F(EditorWindow, ASecondViewTakesTheEditorAndTheFirstLetsItBe) {
    Open();
    editorhost::EditorWindow second;
    auto* view = new iplug::PlugView(plug, nullptr);
    ASSERT_EQ(second.Open(view), kResultOk);
    view->release();
    IGraphics* secondEditor = plug.GetUI();
    ASSERT_TRUE(secondEditor);
    EXPECT_EQ(host->Loop().TimerCount(), 0u);  // the first view's editor was closed
    EXPECT_EQ(second.Loop().TimerCount(), 1u);
    host->Close();
    EXPECT_EQ(plug.GetUI(), secondEditor);
    second.Loop().RunFor(50);
    second.Close();
    EXPECT_FALSE(plug.GetUI());
}

TEST_F(EditorWindow, DoubleClickResetsAndTypedEntryTakesTheKeyboard) {
    Open();
    plug.GetParam(0)->Set(80.0);
    plug.SendParameterValueFromDelegate(0, 80.0, false);
    Pointer(At(kKnobCentreX, kKnobCentreY) + " click --repeat 2 --delay 60 1");
    EXPECT_DOUBLE_EQ(plug.GetParam(0)->Value(), 25.0);

    Pointer(At(kKnobCentreX, kValueBoxY) + " click 1");
    ASSERT_TRUE(UI()->GetControlInTextEntry());
    EXPECT_EQ(host->FocusWindow(), UI()->GetWindow());
    Pointer("type 62.5");
    EXPECT_EQ(UI()->GetEntryText(), "62.5");
    Pointer("key Return");
    EXPECT_FALSE(UI()->GetControlInTextEntry());
    EXPECT_DOUBLE_EQ(plug.GetParam(0)->Value(), 62.5);
    // Without an entry open the host keeps its keys, and the keyboard focus.
    EXPECT_EQ(host->View()->onKeyDown(u'5', 0, 0), kResultFalse);
    EXPECT_EQ(host->FocusWindow(), host->Window());
}

}  // namespace
}  // namespace x11test
