#pragma once

#include "iplug/IParam.h"

#include <functional>
#include <memory>
#include <vector>

namespace iplug {

namespace igraphics {
class IGraphics;
}

// Where a parameter change came from.
enum EParamSource {
    kReset = 0,         // the framework's reset of all parameters at initialisation
    kHost = 1,          // host automation or a host edit
    kPresetRecall = 2,  // a preset or a state restore
    kUI = 3,            // the editor
    kDelegate = 4,
    kUnknown = 5
};

// The bridge between the plug-in's parameters and its editor. Owns the
// parameters. Plug-in bases and the toolkit's editor delegate derive from it
// virtually, so one instance has exactly one.
//
// The editor hooks have harmless defaults (no editor); the toolkit overrides
// them. The UI-to-host hooks are overridden by the host glue.
class IEditorDelegate {
public:
    IEditorDelegate() = default;
    virtual ~IEditorDelegate() = default;
    IEditorDelegate(const IEditorDelegate&) = delete;
    IEditorDelegate& operator=(const IEditorDelegate&) = delete;

    // [either thread] nullptr for an index outside 0..NParams()-1.
    IParam* GetParam(int paramIdx) {
        return paramIdx >= 0 && paramIdx < NParams() ? mParams[static_cast<std::size_t>(paramIdx)].get() : nullptr;
    }
    const IParam* GetParam(int paramIdx) const {
        return paramIdx >= 0 && paramIdx < NParams() ? mParams[static_cast<std::size_t>(paramIdx)].get() : nullptr;
    }
    int NParams() const { return static_cast<int>(mParams.size()); }

    // [either thread] Called after parameter paramIdx took a new value. The
    // three-argument form forwards to the one-argument form, dropping source
    // and offset (sampleOffset -1: not inside a block).
    virtual void OnParamChange(int paramIdx, EParamSource source, int sampleOffset = -1);
    virtual void OnParamChange(int /*paramIdx*/) {}
    // [main thread] Editor-side change notice after a preset or state recall.
    virtual void OnParamChangeUI(int /*paramIdx*/, EParamSource /*source*/) {}
    // [main thread] After a preset or state restore: sends every parameter's
    // normalized value to the editor.
    virtual void OnRestoreState();

    // UI -> host. [main thread] SendParameterValueFromUI sets the parameter from
    // a normalized value and calls OnParamChange(idx, kUI); the host glue
    // overrides these three to tell the host about the edit gesture as well.
    virtual void BeginInformHostOfParamChangeFromUI(int /*paramIdx*/) {}
    virtual void SendParameterValueFromUI(int paramIdx, double normalizedValue);
    virtual void EndInformHostOfParamChangeFromUI(int /*paramIdx*/) {}

    // Host/plug-in -> editor. [main thread] The toolkit's delegate overrides it
    // to move the controls bound to paramIdx; without an editor it does nothing.
    virtual void SendParameterValueFromDelegate(int /*paramIdx*/, double /*value*/, bool /*normalized*/) {}

    // Editor window. [main thread] Without an editor: no window.
    virtual void* OpenWindow(void* /*parent*/) { return nullptr; }
    virtual void CloseWindow() {}
    virtual void OnParentWindowResize(int /*width*/, int /*height*/) {}
    virtual bool EditorResizeFromUI(int /*width*/, int /*height*/, bool /*needsPlatformResize*/) { return false; }

    // Makes the editor's graphics context (ownership to the caller) and lays it
    // out; called at every editor opening. Without mCreateGraphicsFunc there is
    // no editor.
    std::function<igraphics::IGraphics*()> mCreateGraphicsFunc;
    std::function<void(igraphics::IGraphics*)> mLayoutUIFunc;

    // Editor size: the configured design size and limits, and the size and draw
    // scale the last editor had when it closed (in memory only, never saved).
    int GetEditorWidth() const { return mEditorWidth; }
    int GetEditorHeight() const { return mEditorHeight; }
    float GetEditorScale() const { return mEditorScale; }
    bool EditorSizeRemembered() const { return mEditorSizeRemembered; }
    void RememberEditorSize(int width, int height, float scale) {
        mEditorWidth = width;
        mEditorHeight = height;
        mEditorScale = scale;
        mEditorSizeRemembered = true;
    }
    int GetMinEditorWidth() const { return mMinEditorWidth; }
    int GetMaxEditorWidth() const { return mMaxEditorWidth; }
    int GetMinEditorHeight() const { return mMinEditorHeight; }
    int GetMaxEditorHeight() const { return mMaxEditorHeight; }
    bool GetHostResizeEnabled() const { return mHostResize; }

protected:
    // [construction] Makes nParams default parameters (the plug-in base calls it).
    void MakeParams(int nParams);
    void SetEditorConfig(int width, int height, int minWidth, int maxWidth, int minHeight, int maxHeight,
                         bool hostResize);

private:
    std::vector<std::unique_ptr<IParam>> mParams;
    int mEditorWidth = 0;
    int mEditorHeight = 0;
    float mEditorScale = 1.0f;
    bool mEditorSizeRemembered = false;
    int mMinEditorWidth = 0;
    int mMaxEditorWidth = 0;
    int mMinEditorHeight = 0;
    int mMaxEditorHeight = 0;
    bool mHostResize = false;
};

}  // namespace iplug
