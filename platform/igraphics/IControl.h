#pragma once
// The control base: a rectangle that draws itself, takes the mouse and is
// bound to zero or more parameters through its values (normalized, 0..1).

#include <functional>
#include <string>
#include <vector>

#include "igraphics/IGraphicsStructs.h"

namespace iplug {
class IParam;
}

namespace iplug::igraphics {

class IGraphics;
class IGEditorDelegate;

class IControl {
public:
    using IActionFunction = std::function<void(IControl*)>;

    // [main thread] bounds is both the drawing and the target rectangle.
    explicit IControl(const IRECT& bounds, int paramIdx = kNoParameter, IActionFunction actionFunc = nullptr);
    virtual ~IControl();
    IControl(const IControl&) = delete;
    IControl& operator=(const IControl&) = delete;

    // Mouse: positions in design units. The base sets the hover flag and redraws
    // when it changes; the other mouse handlers do nothing, except a
    // double-click, which is a press.
    virtual void OnMouseDown(float x, float y, const IMouseMod& mod);
    virtual void OnMouseUp(float x, float y, const IMouseMod& mod);
    virtual void OnMouseDrag(float x, float y, float dX, float dY, const IMouseMod& mod);
    virtual void OnMouseDblClick(float x, float y, const IMouseMod& mod);
    virtual void OnMouseWheel(float x, float y, const IMouseMod& mod, float d);
    virtual void OnMouseOver(float x, float y, const IMouseMod& mod);
    virtual void OnMouseOut();

    // Attaching runs OnInit, OnResize, OnRescale, OnAttached in this order.
    virtual void OnInit() {}
    virtual void OnResize() {}
    virtual void OnRescale() {}
    virtual void OnAttached() {}

    virtual void Draw(IGraphics& g) = 0;
    // The default: inside the target rectangle (half-open).
    virtual bool IsHit(float x, float y) const { return mTargetRECT.Contains(x, y); }

    // Flags the control for redrawing. With triggerAction the values (one, or
    // all for kNoValIdx) are sent as editor edits and the action function runs.
    virtual void SetDirty(bool triggerAction = true, int valIdx = kNoValIdx);
    // A host-side value: stored and redrawn, nothing sent back.
    virtual void SetValueFromDelegate(double value, int valIdx = 0);
    // A value the user typed or chose: stored and sent.
    virtual void SetValueFromUserInput(double value, int valIdx = 0);
    // The parameter's default (kNoValIdx: every value), stored and sent.
    virtual void SetValueToDefault(int valIdx = kNoValIdx);
    // Typed entry finished with str: the parameter parses it; text that is not a
    // number is ignored.
    virtual void OnTextEntryCompletion(const char* str, int valIdx);
    virtual int GetValIdxForPos(float x, float y) const;

    // Opens typed entry for a value over bounds (default: the control's rectangle),
    // starting with the parameter's display text without its unit.
    void PromptUserInput(int valIdx = 0);
    void PromptUserInput(const IRECT& bounds, int valIdx = 0);

    int NVals() const { return static_cast<int>(mVals.size()); }
    double GetValue(int valIdx = 0) const;
    void SetValue(double value, int valIdx = 0);
    int GetParamIdx(int valIdx = 0) const;
    void SetParamIdx(int paramIdx, int valIdx = 0);
    // The bound parameter, or null.
    const IParam* GetParam(int valIdx = 0) const;

    const IRECT& GetRECT() const { return mRECT; }
    void SetRECT(const IRECT& r) { mRECT = r; }
    const IRECT& GetTargetRECT() const { return mTargetRECT; }
    void SetTargetRECT(const IRECT& r) { mTargetRECT = r; }
    void SetTargetAndDrawRECTs(const IRECT& r) { mRECT = mTargetRECT = r; }

    const IText& GetText() const { return mText; }
    void SetText(const IText& t) { mText = t; }
    const IBlend* GetBlend() const { return &mBlend; }
    void SetBlend(const IBlend& b) { mBlend = b; }
    int GetTextEntryLength() const { return mTextEntryLength; }
    void SetTextEntryLength(int n) { mTextEntryLength = n; }

    void Hide(bool hide);
    bool IsHidden() const { return mHide; }
    void SetDisabled(bool disable);
    bool IsDisabled() const { return mDisabled; }
    void SetIgnoreMouse(bool ignore) { mIgnoreMouse = ignore; }
    bool GetIgnoreMouse() const { return mIgnoreMouse; }
    bool GetMouseIsOver() const { return mMouseIsOver; }
    bool IsDirty() const { return mDirty; }
    void ClearDirty() { mDirty = false; }
    int GetTag() const { return mTag; }
    const std::string& GetGroup() const { return mGroup; }

    void SetActionFunction(IActionFunction f) { mActionFunc = std::move(f); }

    // Set by IGraphics::AttachControl; null before.
    IGraphics* GetUI() const { return mGraphics; }
    IGEditorDelegate* GetDelegate() const { return mDelegate; }
    void SetUI(IGraphics* g, IGEditorDelegate* d) {
        mGraphics = g;
        mDelegate = d;
    }
    void SetTagAndGroup(int tag, std::string group) {
        mTag = tag;
        mGroup = std::move(group);
    }

protected:
    struct Val {
        int paramIdx = kNoParameter;
        double value = 0.0;
    };

    IRECT mRECT;
    IRECT mTargetRECT;
    IText mText;
    IBlend mBlend;
    std::vector<Val> mVals;
    IActionFunction mActionFunc;
    int mTextEntryLength = 7;
    int mTag = -1;
    std::string mGroup;
    bool mHide = false;
    bool mDisabled = false;
    bool mIgnoreMouse = false;
    bool mMouseIsOver = false;
    bool mDirty = true;

private:
    IGraphics* mGraphics = nullptr;
    IGEditorDelegate* mDelegate = nullptr;
};

}  // namespace iplug::igraphics
