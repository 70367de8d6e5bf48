#pragma once

// How the plug-in reaches its editor without depending on it: the editor
// library defines these two functions; the plug-in library carries weak
// defaults (no editor) that the editor's definitions replace at link time.

namespace iplug::igraphics {
class IGraphics;
}

class Corvale;

// [main thread] Makes the editor's graphics context for plug-in, width x height
// design units at fps frames per second and draw scale `scale`; ownership goes
// to the caller. The default returns nullptr: no editor.
iplug::igraphics::IGraphics* CorvaleMakeGraphics(Corvale& plugin, int width, int height, int fps, float scale);

// [main thread] Lays out the editor on a new graphics context. The default does
// nothing.
void CorvaleLayout(iplug::igraphics::IGraphics* graphics);
