/*
 * Default delegate behaviour: the three-argument change notice forwards to the one-argument one, a
 * UI edit sets the parameter and reports it with source kUI, a restore pushes every value to the
 * editor, and the setup calls build the parameters and the editor limits.
 */
#include "iplug/IEditorDelegate.h"

namespace iplug {

void IEditorDelegate::OnParamChange(int paramIdx, EParamSource /*source*/, int /*sampleOffset*/) {
    OnParamChange(paramIdx);
}

void IEditorDelegate::OnRestoreState() {
    // Values are sent normalized, with the flag set to true.
    for (int i = 0; i < NParams(); ++i)
        SendParameterValueFromDelegate(i, GetParam(i)->GetNormalized(), true);
}

void IEditorDelegate::SendParameterValueFromUI(int paramIdx, double normalizedValue) {
    IParam* param = GetParam(paramIdx);
    // An index out of range is ignored.
    if (!param)
        return;
    param->SetNormalized(normalizedValue);
    OnParamChange(paramIdx, kUI, -1);
}

void IEditorDelegate::MakeParams(int nParams) {
    // Any existing parameters are replaced.
    mParams.clear();
    for (int i = 0; i < nParams; ++i)
        mParams.push_back(std::make_unique<IParam>());
}

void IEditorDelegate::SetEditorConfig(int width, int height, int minWidth, int maxWidth, int minHeight, int maxHeight,
                                      bool hostResize) {
    mEditorWidth = width;
    mEditorHeight = height;
    mEditorScale = 1.0f;
    // A new configuration discards any remembered editor size.
    mEditorSizeRemembered = false;
    mMinEditorWidth = minWidth;
    mMaxEditorWidth = maxWidth;
    mMinEditorHeight = minHeight;
    mMaxEditorHeight = maxHeight;
    mHostResize = hostResize;
}

}  // namespace iplug
