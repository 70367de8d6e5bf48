/*
 * Provides the test plug-in and its corner grip for the window tests. The plug-in constructor sets
 * up two parameters, the editor's size limits and a layout of background, knob and grip. Its three
 * host-notification overrides record each gesture step in hostLog, so tests can check the order.
 * The grip re-anchors itself to the bottom-right 20 x 20 area whenever the UI resizes. A press
 * flags a drag-resize, and the release rounds the current draw scale to the nearest step and
 * stores it in mPendingDrawScale.
 */
#include "X11TestSupport.h"

#include <cmath>

#include "iplug/IParam.h"
#include "igraphics/x11/IGraphicsLinux.h"

namespace x11test {

void GripControl::OnResize() {
    // With no UI there are no bounds to place the grip in, so it keeps its empty rectangle.
    if (!GetUI())
        return;
    const IRECT b = GetUI()->GetBounds();
    SetTargetAndDrawRECTs(IRECT(b.R - 20.f, b.B - 20.f, b.R, b.B));
}

void GripControl::OnMouseDown(float, float, const IMouseMod&) {
    GetUI()->mDragResizeInProgress = true;
    GetUI()->SetMouseCursor(ECursor::SIZENWSE);
}

void GripControl::OnMouseUp(float, float, const IMouseMod&) {
    // Only a release that follows a press which flagged a drag-resize snaps the scale; any other
    // release leaves both scale and cursor alone.
    if (!GetUI()->mDragResizeInProgress)
        return;
    const float s = GetUI()->GetDrawScale();
    float best = 1.f;
    // Strict less-than keeps the smaller step on a tie. Example: s = 1.1408 is 0.141 from 1 and
    // 0.109 from 1.25, so 1.25 wins.
    for (const float step : {1.f, 1.25f, 1.5f, 1.75f, 2.f})
        if (std::fabs(step - s) < std::fabs(best - s))
            best = step;
    GetUI()->mPendingDrawScale = best;
    GetUI()->SetMouseCursor(ECursor::ARROW);
}

void GripControl::Draw(IGraphics& g) { g.FillRect(IColor(255, 200, 60, 60), mRECT); }

TestPlug::TestPlug() {
    MakeParams(2);
    for (int i = 0; i < 2; ++i)
        GetParam(i)->InitDouble("Param", 25.0, 0.0, 100.0, 0.1, "%");
    SetEditorConfig(720, 464, 240, 2160, 154, 1392, true);
    mCreateGraphicsFunc = [this]() -> IGraphics* { return new IGraphicsLinux(*this, 720, 464, 60, 1.f); };
    mLayoutUIFunc = [](IGraphics* g) {
        g->EnableMouseOver(true);
        g->AttachPanelBackground(IPattern(IColor(255, 29, 30, 27)));
        g->LoadFont("Roboto-Regular", kRobotoRegular);
        const IText text(16.f, IColor(255, 226, 224, 213), "Roboto-Regular", EAlign::Center, EVAlign::Bottom);
        const IVStyle style = DEFAULT_STYLE.WithShowLabel(false).WithValueText(text).WithHideCursor(true);
        g->AttachControl(new IVKnobControl(IRECT(100.f, 100.f, 260.f, 300.f), 0, "", style, true));
        g->AttachControl(new GripControl());
    };
}

// onBegin runs after the log entry, so a host callback that closes the editor here still finds
// "begin" recorded and counted.
void TestPlug::BeginInformHostOfParamChangeFromUI(int i) {
    ++begins;
    hostLog.push_back("begin " + std::to_string(i));
    if (onBegin)
        onBegin();
}

void TestPlug::SendParameterValueFromUI(int i, double normalized) {
    // The base call runs first, so the "send" entry is logged only after the value has been passed
    // on.
    IGEditorDelegate::SendParameterValueFromUI(i, normalized);
    hostLog.push_back("send " + std::to_string(i));
}

void TestPlug::EndInformHostOfParamChangeFromUI(int i) {
    ++ends;
    hostLog.push_back("end " + std::to_string(i));
}

}  // namespace x11test
