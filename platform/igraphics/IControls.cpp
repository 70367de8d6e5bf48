/*
 * Implements the stock controls. IBitmapControl maps its value to a frame and draws that frame's
 * slice of the strip. IKnobControlBase turns drags and wheel turns into a normalized value, stores
 * it and sends it through SetDirty(true); it keeps an unsnapped drag accumulator, so a stepped
 * parameter still follows slow drags. IVectorBase splits a rectangle into label, widget and value
 * boxes. IVKnobControl combines both: OnResize lays out the boxes, its SetDirty override refreshes
 * the value text on every redraw request, and Draw paints the label, the knob and the value text.
 */
#include "igraphics/IControls.h"

#include <algorithm>
#include <cmath>

#include "igraphics/IGraphics.h"
#include "iplug/IParam.h"

namespace iplug::igraphics {

// ---- IBitmapControl

IBitmapControl::IBitmapControl(float x, float y, const IBitmap& bitmap, int paramIdx, EBlend blend)
    : IControl(IRECT(x, y, x + bitmap.FW(), y + bitmap.FH()), paramIdx), mBitmap(bitmap) {
    mBlend.mMethod = blend;
}

void IBitmapControl::Draw(IGraphics& g) {
    int frame = 0;
    if (mBitmap.N() > 1) {
        const double v = std::clamp(GetValue(), 0.0, 1.0);  // NaN stays NaN and fails the test below
        // Rounds to the nearest frame. With 5 frames, 0.6 gives int(0.5 + 2.4) = 2 and 0.65 gives
        // int(3.1) = 3.
        frame = v >= 0.0 ? int(0.5 + v * double(mBitmap.N() - 1)) : 0;
    }
    // The offset comes from the frame size in design units and is truncated. Frame 2 of a
    // horizontal strip with 48-unit frames starts at 96.
    const int srcX = mBitmap.GetFramesAreHorizontal() ? int(float(frame) * mBitmap.FW()) : 0;
    const int srcY = mBitmap.GetFramesAreHorizontal() ? 0 : int(float(frame) * mBitmap.FH());
    g.DrawBitmap(mBitmap, mRECT, srcX, srcY, &mBlend);
}

void IBitmapControl::OnRescale() {
    if (GetUI())
        mBitmap = GetUI()->GetScaledBitmap(mBitmap);
}

// ---- IKnobControlBase

IKnobControlBase::IKnobControlBase(const IRECT& bounds, int paramIdx, EDirection direction, double gearing)
    : IControl(bounds, paramIdx), mDirection(direction), mGearing(gearing) {}

void IKnobControlBase::OnMouseDown(float, float, const IMouseMod& mod) {
    mMouseDown = true;
    if (mHideCursorOnDrag && GetUI())
        GetUI()->HideMouseCursor(true, true);
    // The drag builds on this copy rather than on the stored value, so the step snapping in
    // OnMouseDrag never feeds back into later moves.
    mMouseDragValue = GetValue();
    if (mod.R)
        PromptUserInput();
}

void IKnobControlBase::OnMouseUp(float, float, const IMouseMod&) {
    if (mHideCursorOnDrag && GetUI())
        GetUI()->HideMouseCursor(false);
    mMouseDown = false;
    // Redraws only to drop the pressed look. Nothing is sent, because each drag step has already
    // sent its value.
    SetDirty(false);
}

void IKnobControlBase::OnMouseDrag(float, float, float dX, float dY, const IMouseMod& mod) {
    const IRECT dragBounds = GetKnobDragBounds();
    const double extent = mDirection == EDirection::Vertical ? dragBounds.H() : dragBounds.W();
    // Screen y grows downward, so dragging up (negative dY) raises the value.
    const double travel = mDirection == EDirection::Vertical ? -double(dY) : double(dX);
    double gearing = mGearing;
    // Example: with a 100-unit drag area and gearing 4, a 10-unit upward drag adds 10 / 100 / 4 =
    // 0.025, or 0.0025 with the fine modifier.
    if (mod.S || mod.C)
        gearing *= 10.0;
    // A degenerate drag area or gearing would turn the value into NaN for good.
    if (!(extent > 0.0) || !(gearing > 0.0) || !std::isfinite(travel))
        return;
    // Because the accumulator is clamped, dragging back after overshooting 1 lowers the value at
    // once.
    mMouseDragValue = std::clamp(mMouseDragValue + travel / extent / gearing, 0.0, 1.0);
    double v = mMouseDragValue;
    if (const IParam* p = GetParam(); p && p->GetStepped() && p->GetStep() > 0.0) {
        const double natural = p->FromNormalized(v);
        // Snaps in natural units, counted from the minimum. On a linear 0..10 range with step 2,
        // 0.47 gives 4.7; round(4.7 / 2) = 2, so 4 is stored, as 0.4.
        v = p->ToNormalized(p->GetMin() + std::round((natural - p->GetMin()) / p->GetStep()) * p->GetStep());
    }
    SetValue(v);
    SetDirty(true);
}

void IKnobControlBase::OnMouseWheel(float, float, const IMouseMod& mod, float d) {
    const double step = (mod.S || mod.C) ? 0.001 : 0.01;
    const double v = GetValue() + step * double(d);
    // Keeps a non-finite wheel delta out of the stored value.
    if (!std::isfinite(v))
        return;
    SetValue(std::clamp(v, 0.0, 1.0));
    SetDirty(true);
}

// ---- IVectorBase

IVectorBase::IVectorBase(const IVStyle& style, bool labelInWidget, bool valueInWidget)
    : mStyle(style), mLabelInWidget(labelInWidget), mValueInWidget(valueInWidget) {}

void IVectorBase::AttachIControl(IControl* control, const char* label) {
    mControl = control;
    SetLabelStr(label);
}

IRECT IVectorBase::MakeRects(const IRECT& parent, bool hasHandle) {
    IGraphics* g = mControl ? mControl->GetUI() : nullptr;
    // Without a graphics context the height is that of a default-constructed IRECT.
    const auto textHeight = [g](const IText& text, const std::string& str) {
        IRECT measured;
        if (g)
            g->MeasureText(text, str.c_str(), measured);
        return measured.H();
    };

    IRECT clickable = parent;
    // Each layout starts from empty boxes, so a label that has since been turned off leaves no
    // stale strip.
    mLabelBounds = IRECT();
    if (mStyle.showLabel && !mLabelStr.empty() && !mLabelInWidget) {
        const float h = textHeight(mStyle.labelText, mLabelStr);
        if (mStyle.labelPosition == ELabelPosition::Above) {
            mLabelBounds = parent.GetFromTop(h);
            clickable = parent.GetReducedFromTop(h);
        } else {
            mLabelBounds = parent.GetFromBottom(h);
            clickable = parent.GetReducedFromBottom(h);
        }
    }

    mWidgetBounds = clickable.GetScaledAboutCentre(mStyle.widgetFrac);
    mValueBounds = IRECT();
    if (mStyle.showValue && mValueInWidget) {
        mValueBounds = mWidgetBounds;
    } else if (mStyle.showValue) {
        // Measured from the value text as it is at layout time, which is why OnInit fills it in
        // before the first OnResize.
        const float h = textHeight(mStyle.valueText, mValueStr);
        switch (mStyle.valueText.mVAlign) {
        case EVAlign::Top:
            mValueBounds = mWidgetBounds.GetFromTop(h);
            mWidgetBounds = mWidgetBounds.GetReducedFromTop(h);
            break;
        case EVAlign::Bottom:
            mValueBounds = mWidgetBounds.GetFromBottom(h);
            mWidgetBounds = mWidgetBounds.GetReducedFromBottom(h);
            break;
        case EVAlign::Middle:  // centred text overlays the widget, which keeps its height
            mValueBounds = mWidgetBounds.GetCentredInside(mWidgetBounds.W(), h);
            break;
        }
    }
    // Pads the widget inward by the shadow offset (the last two padding arguments), leaving room
    // for the shadow.
    if (hasHandle && mStyle.drawShadows && !mStyle.emboss)
        mWidgetBounds = mWidgetBounds.GetPadded(0.f, 0.f, -mStyle.shadowOffset, -mStyle.shadowOffset);
    return clickable;
}

// ---- IVKnobControl

IVKnobControl::IVKnobControl(const IRECT& bounds, int paramIdx, const char* label, const IVStyle& style,
                             bool valueIsEditable, bool valueInWidget, float a1, float a2, float aAnchor,
                             EDirection direction, double gearing, float trackSize)
    : IKnobControlBase(bounds, paramIdx, direction, gearing), IVectorBase(style, false, valueInWidget),
      mValueIsEditable(valueIsEditable), mAngle1(a1), mAngle2(a2), mAnchorAngle(aAnchor), mTrackSize(trackSize) {
    // Registers this control with the mix-in, so MakeRects measures text through this control's
    // graphics context.
    AttachIControl(this, label);
    mText = style.valueText;
    mHideCursorOnDrag = style.hideCursor;
}

void IVKnobControl::OnInit() { SetDirty(false); }

void IVKnobControl::OnResize() {
    // The target becomes the area without the label strip, while IsHit narrows hits to the widget
    // and value boxes.
    SetTargetRECT(MakeRects(mRECT));
    SetDirty(false);
}

void IVKnobControl::SetDirty(bool triggerAction, int valIdx) {
    IControl::SetDirty(triggerAction, valIdx);
    // Runs on every redraw request, including values from the delegate, so the read-out follows
    // the host as well as drags.
    if (const IParam* p = GetParam())
        SetValueStr(p->GetDisplayForValue(p->FromNormalized(GetValue()), true).c_str());
}

bool IVKnobControl::IsHit(float x, float y) const {
    return (mStyle.showValue && mValueIsEditable && mValueBounds.Contains(x, y)) || mWidgetBounds.Contains(x, y);
}

IRECT IVKnobControl::GetKnobDragBounds() {
    const IRECT& a = mWidgetBounds;
    // Example: an 80 x 40 widget gives a 20 x 40 box, so 40 units of vertical travel make one
    // gearing; a 60 x 80 widget gives 60 x 30.
    if (a.W() > a.H())
        return a.GetCentredInside(std::max(1.f, a.H() / 2.f), a.H());
    return a.GetCentredInside(a.W(), a.W() / 2.f);
}

void IVKnobControl::OnMouseDown(float x, float y, const IMouseMod& mod) {
    if (mStyle.showValue && mValueIsEditable && mValueBounds.Contains(x, y)) {
        PromptUserInput(mValueBounds);
    } else {
        IKnobControlBase::OnMouseDown(x, y, mod);
    }
    // Redraws in both cases: to show the pressed colour, or to hide the value text while typed
    // entry is open, since Draw skips it for the control in entry.
    SetDirty(false);
}

void IVKnobControl::OnMouseUp(float x, float y, const IMouseMod& mod) {
    IKnobControlBase::OnMouseUp(x, y, mod);
    // Sends the value on release, so a press and release without any drag still reports the value.
    SetDirty(true);
}

// For a single-slot knob, GetValIdxForPos gives 0, so only that slot is reset, and no press
// happens.
void IVKnobControl::OnMouseDblClick(float x, float y, const IMouseMod&) { SetValueToDefault(GetValIdxForPos(x, y)); }

void IVKnobControl::Draw(IGraphics& g) {
    if (mStyle.showLabel && !mLabelBounds.Empty())
        g.DrawText(mStyle.labelText, mLabelStr.c_str(), mLabelBounds, &mBlend);
    DrawWidget(g);
    if (mStyle.showValue && g.GetControlInTextEntry() != this)
        g.DrawText(mText, mValueStr.c_str(), mValueBounds, &mBlend);
}

void IVKnobControl::DrawWidget(IGraphics& g) {
    // The largest square that leaves a track width free on each side. A widget no larger than 2 x
    // trackSize draws nothing.
    const float size = std::min(mWidgetBounds.W(), mWidgetBounds.H()) - 2.f * mTrackSize;
    if (!(size > 0.f))
        return;
    const IRECT knob = mWidgetBounds.GetCentredInside(size, size);
    const float r = size / 2.f;
    g.FillRoundRect(GetColor(mMouseDown ? kPR : kFG), knob, r, &mBlend);
    if (mStyle.drawFrame)
        g.DrawRoundRect(GetColor(kFR), knob, r, &mBlend, mStyle.frameThickness);
    // 0 degrees points up; angles grow clockwise.
    const double v = std::clamp(GetValue(), 0.0, 1.0);
    // A linear sweep between the two angles. With -135 and 135, a value of 0.5 points at 0 degrees
    // (straight up) and 1 points at 135 degrees.
    const double radians = (mAngle1 + v * (mAngle2 - mAngle1)) * 3.14159265358979323846 / 180.0;
    const float cx = knob.MW(), cy = knob.MH();
    // Sine gives the x offset, and the cosine is negated because screen y grows downward.
    g.DrawLine(GetColor(kX1), cx, cy, cx + float(std::sin(radians)) * r, cy - float(std::cos(radians)) * r, &mBlend,
               mTrackSize);
}

}  // namespace iplug::igraphics
