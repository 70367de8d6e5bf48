// The editor's side of the plug-in's editor hooks: these strong definitions
// replace the plug-in library's weak no-editor defaults.
#include "CorvaleEditorHooks.h"

#include "Corvale.h"
#include "CorvaleEditor.h"
#include "IGEditorDelegate.h"

iplug::igraphics::IGraphics* CorvaleMakeGraphics(Corvale& plugin, int width, int height, int fps, float scale) {
    // The plug-in's framework base is the toolkit's editor delegate when the
    // host glue provides one; without one there is no editor.
    auto* delegate = dynamic_cast<iplug::igraphics::IGEditorDelegate*>(static_cast<iplug::IEditorDelegate*>(&plugin));
    return delegate ? iplug::igraphics::MakeGraphics(*delegate, width, height, fps, scale) : nullptr;
}

void CorvaleLayout(iplug::igraphics::IGraphics* graphics) { iplug::igraphics::CorvaleLayoutUI(graphics); }
