// The editor's side of the plug-in's editor hooks: these strong definitions
// replace the plug-in library's weak no-editor defaults.
#include "CorvaleEditorHooks.h"

#include "Corvale.h"
#include "CorvaleEditor.h"
#include "IGEditorDelegate.h"

iplug::igraphics::IGraphics* CorvaleMakeGraphics(Corvale& plugin, int width, int height, int fps, float scale) {
    return iplug::igraphics::MakeGraphics(plugin, width, height, fps, scale);
}

void CorvaleLayout(iplug::igraphics::IGraphics* graphics) { iplug::igraphics::CorvaleLayoutUI(graphics); }
