#include <gtest/gtest.h>

#include "igraphics/IControls.h"
#include "iplug/IParam.h"
#include "ToolkitTestSupport.h"

namespace {

using namespace iplug::igraphics;
using namespace toolkit_test;
using Log = std::vector<std::string>;

// An open headless editor with three overlapping probes: "back" (whole area),
// "mid" bound to parameter 0, "top" attached last.
class MouseRouting : public testing::Test {
protected:
    void SetUp() override {
        dlg.layout = [this](IGraphics* g) {
            back = new ProbeControl(IRECT(0, 0, 720, 464), "back", &log);
            mid = new ProbeControl(IRECT(100, 100, 300, 300), "mid", &log, 0);
            top = new ProbeControl(IRECT(200, 200, 400, 400), "top", &log);
            g->AttachControl(back);
            g->AttachControl(mid);
            g->AttachControl(top);
        };
        dlg.OpenWindow(nullptr);
        ui = dlg.UI();
        log.clear();
    }

    Log log;  // outlives the editor, which may log while closing
    TestDelegate dlg;
    IGraphicsHeadless* ui = nullptr;
    ProbeControl *back = nullptr, *mid = nullptr, *top = nullptr;
};

TEST_F(MouseRouting, HitSearchGoesFromLastAttachedAndSkipsUnavailableControls) {
    EXPECT_EQ(ui->GetMouseControl(250, 250), top);
    top->Hide(true);
    EXPECT_EQ(ui->GetMouseControl(250, 250), mid);
    mid->SetDisabled(true);
    EXPECT_EQ(ui->GetMouseControl(250, 250), back);
    back->SetIgnoreMouse(true);
    EXPECT_EQ(ui->GetMouseControl(250, 250), nullptr);
}

TEST_F(MouseRouting, CapturedControlGetsDragsAndReleaseAnywhereWithOneGesture) {
    ui->MouseDown(150, 150);
    ui->MouseDrag(150, 150);  // no motion: not delivered
    ui->MouseDrag(600, 20);   // far outside, over "back"
    ui->MouseUp(600, 20);
    EXPECT_EQ(log, (Log{"mid down", "mid drag", "mid up"}));
    EXPECT_EQ(dlg.hostLog, (std::vector<std::string>{"begin 0", "end 0"}));
    EXPECT_FLOAT_EQ(mid->lastX, 600.f);
}

TEST_F(MouseRouting, RightPressOnABoundControlOpensTheHostMenuInstead) {
    IMouseMod right;
    right.R = true;
    ui->GetView()->RightMouseDown({150, 150, 150, 150, 1, right});
    ui->GetView()->RightMouseDown({150, 150, 150, 150, 2, right});  // soon after: a press again, not a double-click
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(dlg.hostLog, (std::vector<std::string>{"menu 0", "menu 0"}));
    EXPECT_FALSE(ui->ControlIsCaptured());
}

TEST_F(MouseRouting, EvenClickCountIsADoubleClickOnly) {
    ui->MouseDown(250, 250, {}, 2);
    EXPECT_EQ(log, (Log{"top dblclick"}));
    EXPECT_FALSE(ui->ControlIsCaptured());
    EXPECT_FALSE(ui->GetView()->mScaleResizeDrag);
}

TEST_F(MouseRouting, HoverReachesControlsOnlyWhileTrackingIsOn) {
    ui->MouseMove(250, 250);
    EXPECT_TRUE(log.empty());
    ui->EnableMouseOver(true);
    ui->MouseMove(250, 250);
    ui->MouseMove(150, 150);
    ui->GetView()->MouseExited(false);
    EXPECT_EQ(log, (Log{"top over", "top out", "mid over", "mid out"}));
    EXPECT_FALSE(top->GetMouseIsOver());
}

TEST_F(MouseRouting, ReleaseUpdatesHoverAndMouseOutWaitsForTheRelease) {
    ui->EnableMouseOver(true);
    ui->MouseDown(150, 150);
    ui->GetView()->MouseExited(true);  // left the view mid-drag
    ui->MouseUp(250, 250);
    EXPECT_EQ(log, (Log{"mid down", "mid up", "top over", "top out"}));
}

TEST_F(MouseRouting, HostValuesSkipTheControlHoldingTheMouse) {
    ui->MouseDown(150, 150);
    dlg.SendParameterValueFromDelegate(0, 0.9, true);
    EXPECT_EQ(mid->GetValue(), 0.25);  // as sent at opening
    ui->MouseUp(150, 150);
    dlg.SendParameterValueFromDelegate(0, 50.0, false);
    EXPECT_DOUBLE_EQ(mid->GetValue(), 0.5);
}

// Dropping the capture (a host resize during a knob drag, or closing the
// editor mid-drag) must still release the control and end its gesture.
TEST_F(MouseRouting, DroppedCaptureReleasesTheControlAndEndsItsGesture) {
    auto* knob = new IVKnobControl(IRECT(500, 100, 600, 200), 1, "", DEFAULT_STYLE);
    ui->AttachControl(knob);
    ui->MouseDown(550, 150);
    ui->MouseDrag(550, 140);
    ASSERT_TRUE(ui->IsCursorHidden());
    ASSERT_TRUE(knob->IsMouseDown());
    ASSERT_EQ(dlg.OpenGestures(1), 1);

    dlg.OnParentWindowResize(1000, 700);  // resize while dragging
    EXPECT_FALSE(ui->ControlIsCaptured());
    EXPECT_FALSE(knob->IsMouseDown());
    EXPECT_FALSE(ui->IsCursorHidden());
    EXPECT_EQ(dlg.OpenGestures(1), 0);
    const auto events = dlg.hostLog.size();
    ui->MouseUp(550, 140);  // the real release now finds nothing to end
    EXPECT_EQ(dlg.hostLog.size(), events);

    ui->MouseDown(150, 150);  // "mid", parameter 0
    dlg.CloseWindow();
    EXPECT_EQ(dlg.OpenGestures(0), 0);
    EXPECT_EQ(log.back(), "mid up");
}

}  // namespace
