#pragma once
// What the host's view of an editor (PlugView, in vst3view/) tells the
// plug-in it belongs to, and how the plug-in has such views made: the VST3
// layer knows views only through these, so it does not depend on the view's
// window system.

#include "vst3/VST3Abi.h"

namespace iplug {

namespace igraphics {
class IGEditorDelegate;
}

// What a view tells the object it belongs to. [UI thread]
class PlugViewListener {
public:
    // The view's editor opened (open) or the view let it go.
    virtual void OnEditorView(Steinberg::IPlugView& view, bool open) = 0;
    // A tick of the open editor's timer on the host's run loop: a moment
    // outside any host call into the plug-in.
    virtual void OnEditorTimer() = 0;

protected:
    ~PlugViewListener() = default;
};

// Makes a view of delegate's editor with one reference, the caller's. owner:
// the object the view belongs to, which it keeps a reference to; listener
// (may be null) must live as long as owner.
using PlugViewFactory = Steinberg::IPlugView* (*)(igraphics::IGEditorDelegate& delegate, Steinberg::FUnknown* owner,
                                                  PlugViewListener* listener);

}  // namespace iplug
