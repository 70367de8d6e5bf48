/*
 * Runs the editor window's open and close cycle through a TestDelegate. It checks that each
 * delegate instance remembers its own last size and scale, and that parameter values reach
 * controls at opening. It checks that opening again replaces the live editor, and that a null or
 * missing graphics factory yields no editor. Repeated cycles must leave no controls, cached
 * bitmaps or open parameter gestures behind.
 */
#include <gtest/gtest.h>

#include "igraphics/IControls.h"
#include "ToolkitTestSupport.h"
#include "igraphics/draw/CairoResources.h"

namespace {

using namespace iplug::igraphics;
using namespace toolkit_test;

// Keeps a static count of live instances so tests can see that closing or reopening the editor
// destroyed every control the layout attached.
class CountedControl : public IControl {
public:
    explicit CountedControl(const IRECT& r, int paramIdx) : IControl(r, paramIdx) { ++alive; }
    ~CountedControl() override { --alive; }
    void Draw(IGraphics&) override {}
    static inline int alive = 0;
};

// At scale 1.5 the 720-wide design gives a 1080-wide view, and reopening the same delegate
// restores it; a separate delegate still opens at scale 1.
TEST(EditorWindow, EachInstanceRemembersSizeAndScaleOfItsLastEditor) {
    TestDelegate first, second;
    ASSERT_NE(first.OpenWindow(nullptr), nullptr);
    first.UI()->Resize(720, 464, 1.5f, true);
    first.CloseWindow();
    EXPECT_EQ(first.GetUI(), nullptr);

    first.OpenWindow(nullptr);
    EXPECT_EQ(first.UI()->GetDrawScale(), 1.5f);
    EXPECT_EQ(first.UI()->ViewWidth(), 1080);
    EXPECT_EQ(first.layouts, 2);  // laid out anew at every opening

    second.OpenWindow(nullptr);
    EXPECT_EQ(second.UI()->GetDrawScale(), 1.f);

    // A host fallback size is remembered too.
    second.OnParentWindowResize(1000, 700);
    second.CloseWindow();
    second.OpenWindow(nullptr);
    EXPECT_EQ(second.UI()->Width(), 1000);
    EXPECT_EQ(second.UI()->Height(), 700);
}

TEST(EditorWindow, OpeningSendsParameterValuesAndReopeningReplacesTheEditor) {
    TestDelegate dlg;
    CountedControl* control = nullptr;
    dlg.layout = [&](IGraphics* g) {
        // The layout keeps the control pointer so the test can read the value the delegate sends
        // while opening.
        control = static_cast<CountedControl*>(g->AttachControl(new CountedControl(IRECT(0, 0, 10, 10), 1)));
    };
    // The value 80 reaches the control as the normalized 0.8.
    dlg.GetParam(1)->Set(80.0);
    dlg.OpenWindow(nullptr);
    EXPECT_DOUBLE_EQ(control->GetValue(), 0.8);
    dlg.OpenWindow(nullptr);  // still open: the old editor goes first
    // One live control means the first editor's control was destroyed before the second layout
    // made its own.
    EXPECT_EQ(CountedControl::alive, 1);
    dlg.CloseWindow();
    EXPECT_EQ(CountedControl::alive, 0);
}

TEST(EditorWindow, NoFactoryOrNullContextMeansNoEditor) {
    TestDelegate dlg;
    // A factory that returns null and then no factory at all both make OpenWindow return null; the
    // closing and sending that follow must cope with there being no editor.
    dlg.mCreateGraphicsFunc = [] { return static_cast<IGraphics*>(nullptr); };
    EXPECT_EQ(dlg.OpenWindow(nullptr), nullptr);
    dlg.mCreateGraphicsFunc = nullptr;
    EXPECT_EQ(dlg.OpenWindow(nullptr), nullptr);
    dlg.CloseWindow();  // harmless
    dlg.SendParameterValueFromDelegate(0, 0.5, true);
}

TEST(EditorWindow, RepeatedOpeningAndClosingKeepsNothingBehind) {
    TempFolder tmp;
    const std::string image = UniqueName("Panel");
    WriteSolidPNG(tmp / image, 64, 32, COLOR_WHITE);
    TestDelegate dlg;
    dlg.resourceFolder = tmp.Path().string();
    dlg.layout = [&](IGraphics* g) {
        g->AttachPanelBackground(IPattern(COLOR_BLACK));
        g->AttachControl(new IBitmapControl(0, 0, g->LoadBitmap(image, 1, false, 2)));
        g->AttachControl(new CountedControl(IRECT(0, 0, 10, 10), 0));
        g->AttachControl(new IVKnobControl(IRECT(20, 20, 120, 120), 1));
    };
    dlg.OpenWindow(nullptr);
    // Measured after one opening, so the bitmap's first load is the baseline and later cycles must
    // add no cache entries.
    const std::size_t cached = draw::CachedBitmapCount();
    for (int i = 0; i < 30; ++i) {
        dlg.OpenWindow(nullptr);
        // The press lands inside the knob's rectangle, so a gesture on parameter 1 is still open
        // at closing; OpenGestures(1) being 0 afterwards shows that closing ended it.
        dlg.UI()->MouseDown(50, 50);  // closing mid-drag, too
        dlg.UI()->RenderFrame();
        dlg.CloseWindow();
    }
    EXPECT_EQ(CountedControl::alive, 0);
    EXPECT_EQ(draw::CachedBitmapCount(), cached);
    EXPECT_EQ(dlg.OpenGestures(1), 0);
}

}  // namespace
