/*
 * Keeps the toolkit vector knob's binding and drag handling, but replaces its geometry and drawing
 * with its kControls row. The constructor lays the base out on layoutRect, then widens its own
 * rectangle to cover the frame and the read-out. OnResize reapplies the row's rectangles after
 * each base layout. Draw maps the value to a filmstrip frame. Each mouse handler first reloads the
 * value from the parameter, then hands the event on.
 */
#include "editor/CorvaleKnobControl.h"

#include "igraphics/IGraphics.h"
#include "iplug/IParam.h"

namespace iplug::igraphics {
namespace {

constexpr int kFrameRows = 11;
constexpr int kLastFrame = 100;

// The read-out: condensed, cream on the value box's dark green-black.
const IText kValueText{22.f, IColor(255, 234, 231, 211), "Corvale-Condensed",       EAlign::Center, EVAlign::Middle,
                       0.f,  IColor(255, 14, 18, 13),    IColor(255, 234, 231, 211)};

}  // namespace

CorvaleKnobControl::CorvaleKnobControl(const corvale_bitmap::Control& record, int paramIdx, const char* label,
                                       const IVStyle& style, const IBitmap& bitmap)
    : IVKnobControl(record.layoutRect, paramIdx, label, style, true, false, -135.f, 135.f, -135.f, EDirection::Vertical,
                    4.0, 2.f),
      mLayoutRecord(&record), mFilmstrip(bitmap) {
    // Covers the filmstrip frame and the read-out, so a redraw refreshes both.
    SetRECT(record.bitmapRect.Union(record.valueRect));
    SetText(kValueText);
}

CorvaleKnobControl::~CorvaleKnobControl() = default;

void CorvaleKnobControl::RefreshFromParameter() {
    if (const IParam* param = GetParam())
        SetValue(param->GetNormalized());
}

void CorvaleKnobControl::OnMouseDown(float x, float y, const IMouseMod& mod) {
    RefreshFromParameter();
    IKnobControlBase::OnMouseDown(x, y, mod);
    // Marks the knob for redraw without sending the value to the parameter.
    SetDirty(false);
}

void CorvaleKnobControl::OnMouseUp(float x, float y, const IMouseMod& mod) {
    RefreshFromParameter();
    IKnobControlBase::OnMouseUp(x, y, mod);
}

void CorvaleKnobControl::OnMouseDblClick(float x, float y, const IMouseMod& mod) {
    RefreshFromParameter();
    // Typed entry opens over the row's value box rather than the base layout's value bounds.
    if (GetStyle().showValue && GetValueBounds().Contains(x, y))
        PromptUserInput(mLayoutRecord->valueRect, 0);
    else
        IVKnobControl::OnMouseDblClick(x, y, mod);
}

void CorvaleKnobControl::OnResize() {
    MakeRects(mLayoutRecord->layoutRect, false);
    // Read while mWidgetBounds still holds the base layout; the override returns this stored copy.
    mDragBounds = IVKnobControl::GetKnobDragBounds();
    mWidgetBounds = mLayoutRecord->knobRect;
    mValueBounds = mLayoutRecord->valueRect;
    // Presses land on the knob and its value box, not on the wider drawing area.
    SetTargetRECT(mLayoutRecord->knobRect.Union(mLayoutRecord->valueRect));
    mMouseIsOver = false;
    SetDirty(false);
}

int CorvaleKnobControl::FrameForValue(double value) {
    // Zero, negative values and NaN all fail this test and give frame 0.
    if (!(value > 0.0))
        return 0;  // also a NaN, whose conversion to int is undefined
    if (value >= 1.0)
        return kLastFrame;
    // Example: 0.125 gives 12.5 + 0.5 = 13.0, which becomes frame 13; 0.004 gives 0.9, which
    // becomes frame 0.
    return static_cast<int>(value * 100.0 + 0.5);
}

void CorvaleKnobControl::Draw(IGraphics& g) {
    const corvale_bitmap::Control& r = *mLayoutRecord;
    const int frame = FrameForValue(GetValue());
    // Frames run down the columns. Value 0.5 gives frame 50, which is column 4 and row 6, so a
    // large knob reads its source at offset (576, 864).
    g.DrawBitmap(mFilmstrip, r.bitmapRect, (frame / kFrameRows) * r.frameSize, (frame % kFrameRows) * r.frameSize,
                 GetBlend());
    // While this knob is being edited, the entry field replaces the read-out.
    if (g.GetControlInTextEntry() != this)
        g.DrawText(GetText(), GetValueStr().c_str(), r.valueRect, GetBlend());
    if (IsDisabled() || !(GetMouseIsOver() || IsMouseDown()))
        return;
    // The outline is brighter while pressed (alpha 220) than on hover (alpha 100), and is inset by
    // one unit inside the value box.
    const IColor outline(IsMouseDown() ? 220 : 100, 210, 203, 164);
    g.DrawRoundRect(outline, IRECT(r.valueRect.L + 1.f, r.valueRect.T + 1.f, r.valueRect.R - 1.f, r.valueRect.B - 1.f),
                    3.f, GetBlend(), 1.f);
}

}  // namespace iplug::igraphics
