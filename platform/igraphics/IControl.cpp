/*
 * Implements the control base's value slots and how values travel. User-side setters store a
 * normalized value and go through SetDirty, which sends each bound slot's value to the editor
 * delegate and then runs the action function; values from the delegate are stored and redrawn
 * without being sent back. Every indexed accessor checks the slot index, so an index out of range
 * reads 0 or kNoParameter and writes nothing. Parameter lookups and typed entry need SetUI to have
 * supplied the delegate and graphics; before that they yield null or do nothing.
 */
#include "igraphics/IControl.h"

#include <cmath>

#include "iplug/IEditorDelegate.h"
#include "igraphics/IGEditorDelegate.h"
#include "igraphics/IGraphics.h"
#include "iplug/IParam.h"

namespace iplug::igraphics {

IControl::IControl(const IRECT& bounds, int paramIdx, IActionFunction actionFunc)
    : mRECT(bounds), mTargetRECT(bounds), mActionFunc(std::move(actionFunc)) {
    // A new control has one slot at index 0 even when it is unbound, so the default index
    // arguments work from the start.
    mVals.push_back({paramIdx, 0.0});
}

IControl::~IControl() = default;

void IControl::OnMouseDown(float, float, const IMouseMod&) {}
void IControl::OnMouseUp(float, float, const IMouseMod&) {}
void IControl::OnMouseDrag(float, float, float, float, const IMouseMod&) {}
// The call is virtual, so a subclass's press handler runs for a double-click.
void IControl::OnMouseDblClick(float x, float y, const IMouseMod& mod) { OnMouseDown(x, y, mod); }
void IControl::OnMouseWheel(float, float, const IMouseMod&, float) {}

void IControl::OnMouseOver(float, float, const IMouseMod&) {
    // Redraws only on the change into hover, not on every move over the control.
    const bool was = mMouseIsOver;
    mMouseIsOver = true;
    if (!was)
        SetDirty(false);
}

void IControl::OnMouseOut() {
    const bool was = mMouseIsOver;
    mMouseIsOver = false;
    if (was)
        SetDirty(false);
}

void IControl::SetDirty(bool triggerAction, int valIdx) {
    mDirty = true;
    if (!triggerAction)
        return;
    // kNoValIdx sends every slot and any other index sends only that slot; an index out of range
    // sends nothing, but the action function still runs.
    for (int i = 0; i < NVals(); ++i) {
        if (valIdx != kNoValIdx && i != valIdx)
            continue;
        const int paramIdx = GetParamIdx(i);
        if (paramIdx > kNoParameter && mDelegate)
            mDelegate->SendParameterValueFromUI(paramIdx, GetValue(i));
    }
    if (mActionFunc)
        mActionFunc(this);
}

void IControl::SetValueFromDelegate(double value, int valIdx) {
    // An unchanged value is neither stored nor redrawn; NaN never compares equal, so it is always
    // stored.
    if (GetValue(valIdx) != value) {
        SetValue(value, valIdx);
        SetDirty(false);
    }
}

void IControl::SetValueFromUserInput(double value, int valIdx) {
    SetValue(value, valIdx);
    SetDirty(true, valIdx);
}

void IControl::SetValueToDefault(int valIdx) {
    for (int i = 0; i < NVals(); ++i) {
        if (valIdx != kNoValIdx && i != valIdx)
            continue;
        // Slots without a parameter keep their value; SetDirty then sends only the bound ones.
        if (const IParam* p = GetParam(i))
            SetValue(p->GetDefault(true), i);
    }
    SetDirty(true, valIdx);
}

void IControl::OnTextEntryCompletion(const char* str, int valIdx) {
    const IParam* p = GetParam(valIdx);
    if (!p || !str)
        return;
    const std::optional<double> v = IParam::StringToValue(str);
    if (!v)
        return;  // not a number: the entry is cancelled
    // Clamp in natural units before the inverse shape: outside the range the
    // inverse of an exponential shape is not defined.
    const double natural = std::fmin(std::fmax(*v, p->GetMin()), p->GetMax());
    SetValueFromUserInput(p->ToNormalized(natural), valIdx);
}

// With several slots the base cannot tell which one is under the pointer, so it answers kNoValIdx,
// which means all of them.
int IControl::GetValIdxForPos(float, float) const { return NVals() > 1 ? kNoValIdx : 0; }

void IControl::PromptUserInput(int valIdx) { PromptUserInput(mRECT, valIdx); }

void IControl::PromptUserInput(const IRECT& bounds, int valIdx) {
    const IParam* p = GetParam(valIdx);
    if (!p || !mGraphics)
        return;
    mGraphics->CreateTextEntry(*this, mText, bounds, p->GetDisplay(false), valIdx);
}

double IControl::GetValue(int valIdx) const {
    return valIdx >= 0 && valIdx < NVals() ? mVals[static_cast<std::size_t>(valIdx)].value : 0.0;
}

void IControl::SetValue(double value, int valIdx) {
    if (valIdx >= 0 && valIdx < NVals())
        mVals[static_cast<std::size_t>(valIdx)].value = value;
}

int IControl::GetParamIdx(int valIdx) const {
    return valIdx >= 0 && valIdx < NVals() ? mVals[static_cast<std::size_t>(valIdx)].paramIdx : kNoParameter;
}

void IControl::SetParamIdx(int paramIdx, int valIdx) {
    if (valIdx >= 0 && valIdx < NVals())
        mVals[static_cast<std::size_t>(valIdx)].paramIdx = paramIdx;
}

const IParam* IControl::GetParam(int valIdx) const {
    const int paramIdx = GetParamIdx(valIdx);
    return paramIdx > kNoParameter && mDelegate ? static_cast<const IEditorDelegate*>(mDelegate)->GetParam(paramIdx)
                                                : nullptr;
}

void IControl::Hide(bool hide) {
    mHide = hide;
    SetDirty(false);
}

void IControl::SetDisabled(bool disable) {
    mDisabled = disable;
    SetDirty(false);
}

}  // namespace iplug::igraphics
