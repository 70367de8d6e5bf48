/*
 * Tests IVKnobControl in a headless editor. The first part checks how the measured label strip
 * shapes the knob's drag rectangle, with and without the label font loaded. The second part covers
 * behaviour with a parameter attached: drag speed and Shift fine gearing, wheel steps,
 * double-click reset and typed entry in the value box. It also checks that begin and end gestures
 * reach the host log.
 */
#include <gtest/gtest.h>

#include "igraphics/IControls.h"
#include "iplug/IParam.h"
#include "ToolkitTestSupport.h"

namespace {

using namespace iplug::igraphics;
using namespace toolkit_test;

// Both texts take the font named by the case, so an unknown name gives a label that measures zero
// height.
IVStyle KnobStyle(const char* font) {
    const IColor text(255, 226, 224, 213);
    return DEFAULT_STYLE.WithLabelText(IText(15.f, text, font, EAlign::Center, EVAlign::Middle))
        .WithValueText(IText(16.f, text, font, EAlign::Center, EVAlign::Middle));
}

struct RectsCase {
    const char* font;
    IRECT layout;
    IRECT drag;
};

class KnobRects : public testing::TestWithParam<RectsCase> {};

// The label strip is as tall as the measured label (0 without its font), and
// the drag rectangle is centred in the rest.
TEST_P(KnobRects, DragRectangleFollowsTheLabelStrip) {
    const RectsCase c = GetParam();
    TestDelegate dlg;
    IGraphicsHeadless g(dlg, 720, 464, 60, 1.f);
    ASSERT_TRUE(g.LoadFont("Roboto-Regular", kRobotoRegular));
    auto* knob = new IVKnobControl(c.layout, 0, "Pre-delay", KnobStyle(c.font), true);
    g.AttachControl(knob);
    EXPECT_EQ(knob->GetKnobDragBounds(), c.drag);
    // The clickable target still reaches the layout's bottom edge, whatever the label takes off
    // the top.
    EXPECT_EQ(knob->GetTargetRECT().B, c.layout.B);
}

// First row: the layout is 158 wide and 134 high; the label strip takes 15 (282 to 297), leaving
// 119 high, and the drag rectangle is 59.5 wide centred on x 103, from 73.25 to 132.75. With the
// font missing the full 134 stays, giving 67 wide, from 69.5 to 136.5.
INSTANTIATE_TEST_SUITE_P(
    Table, KnobRects,
    testing::Values(RectsCase{"Roboto-Regular", {24, 282, 182, 416}, {73.25f, 297, 132.75f, 416}},
                    RectsCase{"Roboto-Regular", {26, 83, 217, 267}, {79.25f, 98, 163.75f, 267}},
                    RectsCase{"Roboto-Regular", {432, 113, 564, 255}, {466.25f, 128, 529.75f, 255}},
                    RectsCase{"Missing-Font", {24, 282, 182, 416}, {69.5f, 282, 136.5f, 416}},  // 134 high
                    RectsCase{
                        "Missing-Font", {432, 113, 564, 255}, {432, 151, 564, 217}}));  // taller than wide: 132 x 66

class KnobBehaviour : public testing::Test {
protected:
    // The font is loaded inside the layout so every opening measures the label, and the host log
    // is cleared afterwards so it holds only what the test does.
    void SetUp() override {
        dlg.layout = [this](IGraphics* g) {
            g->LoadFont("Roboto-Regular", kRobotoRegular);
            knob = new IVKnobControl(IRECT(24, 282, 182, 416), 0, "Pre-delay", KnobStyle("Roboto-Regular"), true);
            g->AttachControl(knob);
        };
        dlg.OpenWindow(nullptr);
        ui = dlg.UI();
        dlg.hostLog.clear();
    }
    double Param() const { return dlg.GetParam(0)->GetNormalized(); }

    TestDelegate dlg;
    IGraphicsHeadless* ui = nullptr;
    IVKnobControl* knob = nullptr;
};

TEST_F(KnobBehaviour, DragMovesByTravelOverHeightAndGearing) {
    ASSERT_DOUBLE_EQ(knob->GetValue(), 0.25);  // sent at opening
    ui->MouseDown(100, 320);                   // on the body, above the value box
    EXPECT_TRUE(ui->IsCursorHidden());
    // 119 pixels is the drag rectangle's height (297 to 416), and at gearing 4 it moves a quarter
    // of the range: 0.25 to 0.5.
    ui->MouseDrag(100, 320 - 119);  // one drag height up at gearing 4
    EXPECT_NEAR(Param(), 0.5, 1e-12);
    IMouseMod fine;
    fine.S = true;
    // With Shift held, the next 119 pixels at gearing 40 add only 0.025, giving 0.525.
    ui->MouseDrag(100, 320 - 238, fine);  // one more, gearing 40
    EXPECT_NEAR(Param(), 0.525, 1e-12);
    ui->MouseDrag(100, -5000);  // clamped
    EXPECT_DOUBLE_EQ(Param(), 1.0);
    ui->MouseUp(100, -5000);
    EXPECT_FALSE(ui->IsCursorHidden());
    // The drag is bracketed by one begin and one end gesture for parameter 0.
    EXPECT_EQ(dlg.hostLog.front(), "begin 0");
    EXPECT_EQ(dlg.hostLog.back(), "end 0");
}

TEST_F(KnobBehaviour, WheelStepsAndDoubleClickDefault) {
    // Each wheel unit steps 0.01, so 3 gives 0.28; with Control a unit is 0.001, so -10 gives
    // 0.27.
    ui->MouseWheel(100, 320, 3.f);
    EXPECT_NEAR(Param(), 0.28, 1e-12);
    IMouseMod control;
    control.C = true;
    ui->MouseWheel(100, 320, -10.f, control);
    EXPECT_NEAR(Param(), 0.27, 1e-12);
    ui->MouseWheel(100, 320, -1000.f);
    EXPECT_DOUBLE_EQ(Param(), 0.0);
    // A double-click on the body returns the value to 0.25, the same value sent at opening.
    ui->MouseDown(100, 330, {}, 2);  // on the knob body, not the value box
    EXPECT_DOUBLE_EQ(Param(), 0.25);
}

TEST_F(KnobBehaviour, PressInValueBoxOpensTypedEntryWhichParsesAndClamps) {
    const IRECT box = knob->GetValueBounds();
    ASSERT_FALSE(box.Empty());
    // A press at the box centre opens typed entry, pre-filled with the parameter's display text.
    ui->MouseDown(box.MW(), box.MH());
    ASSERT_EQ(ui->GetControlInTextEntry(), knob);
    EXPECT_EQ(ui->GetTextEntryString(), dlg.GetParam(0)->GetDisplay(false));
    ui->SetControlValueAfterTextEdit("40");
    EXPECT_DOUBLE_EQ(dlg.GetParam(0)->Value(), 40.0);

    ui->MouseDown(box.MW(), box.MH());
    ui->SetControlValueAfterTextEdit("");  // nothing parsable: nothing changes
    EXPECT_DOUBLE_EQ(dlg.GetParam(0)->Value(), 40.0);
    ui->MouseDown(box.MW(), box.MH());
    ui->SetControlValueAfterTextEdit("-5");  // below the range: the minimum
    EXPECT_DOUBLE_EQ(dlg.GetParam(0)->Value(), 0.0);
    // Once the edit is applied, no control is left in text entry.
    EXPECT_EQ(ui->GetControlInTextEntry(), nullptr);
}

}  // namespace
