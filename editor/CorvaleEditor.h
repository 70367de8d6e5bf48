#pragma once
// The editor of a Corvale instance: its graphics context, its layout and the
// background image control.

#include "igraphics/IControls.h"

class Corvale;

namespace iplug::igraphics {

class IGEditorDelegate;
class IGraphics;

// The panel image. It keeps the image the layout loaded at scale 2 at every
// draw scale and on every screen, scaled by the toolkit, instead of loading
// it again for the new scale.
class CorvalePanelControl : public IBitmapControl {
public:
    using IBitmapControl::IBitmapControl;
    void OnRescale() override {}
};

// [main thread] A new graphics context of this platform for the delegate, of
// w x h design units at `scale`, redrawn at fps, with the identifiers that
// locate the editor's resources. Ownership passes to the caller.
IGraphics* MakeGraphics(IGEditorDelegate& delegate, int width, int height, int fps, float scale);

// [main thread] Gives plugin its editor: a context of this platform at the
// design size and scale 1, laid out by CorvaleLayoutUI. What fills the
// plug-in's editor slot (Corvale::SetEditorFactory).
void MakeCorvaleEditor(Corvale& plugin);

// The style every knob is built with.
IVStyle CorvaleKnobStyle();

// [main thread] Builds the editor on g: background, panel, eight knobs, the
// corner control. Runs once per context.
void CorvaleLayoutUI(IGraphics* g);

}  // namespace iplug::igraphics
