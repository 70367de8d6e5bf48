#pragma once
// The editor's view, independent of the window system: back ends feed it
// pointer events in view pixels and in screen coordinates, and it turns them
// into toolkit points. A drag-resize that began with a press in this view is
// tracked in screen coordinates, so that it stays stable while the view
// changes size (and position) under the pointer.
//
// Screen y grows downward here (X11 root coordinates).

#include "igraphics/IGraphicsStructs.h"

namespace iplug::igraphics {

class IGraphics;

// One pointer event as a back end reports it.
struct ViewMouseEvent {
    double windowX = 0, windowY = 0;  // in the view, pixels, y down
    double screenX = 0, screenY = 0;  // the same point on screen, y down
    int clickCount = 1;               // even: a double-click
    IMouseMod mod;                    // modifier keys; the handler sets the button
};

class IGraphicsView_vCorvale_vst3 {
public:
    explicit IGraphicsView_vCorvale_vst3(IGraphics* graphics) : mGraphics(graphics) {}

    // The graphics context goes away before the view: events then do nothing.
    void Detach() { mGraphics = nullptr; }
    IGraphics* GetGraphics() const { return mGraphics; }

    // Left button (the right-button twins route the same way with R set).
    void MouseDown(const ViewMouseEvent& e) { Press(e, false); }
    void MouseUp(const ViewMouseEvent& e) { Release(e, false); }
    void MouseDragged(const ViewMouseEvent& e) { Drag(e, false); }
    void RightMouseDown(const ViewMouseEvent& e) { Press(e, true); }
    void RightMouseUp(const ViewMouseEvent& e) { Release(e, true); }
    void RightMouseDragged(const ViewMouseEvent& e) { Drag(e, true); }
    // Pointer motion with no button: hover.
    void MouseMoved(const ViewMouseEvent& e);
    // The pointer left the view; during a drag the mouse-out waits for the release.
    void MouseExited(bool duringDrag);
    void ScrollWheel(const ViewMouseEvent& e, float delta);

    // Tracking state, for the back end's and the tests' eyes.
    bool mScaleResizeDrag = false;
    struct ScreenPoint {
        double x = 0, y = 0;
    } mScaleResizeScreenStart;
    float mScaleResizeLocalStartX = 0.f;
    float mScaleResizeLocalStartY = 0.f;
    float mScaleResizeStartDrawScale = 0.f;

    float mPrevX = 0.f, mPrevY = 0.f;
    bool mMouseOutDuringDrag = false;

private:
    // The toolkit point of an event: view position / draw scale. Updates mPrevX/Y.
    IMouseInfo Convert(const ViewMouseEvent& e, bool left, bool right);
    void Press(const ViewMouseEvent& e, bool right);
    void Release(const ViewMouseEvent& e, bool right);
    void Drag(const ViewMouseEvent& e, bool right);

    IGraphics* mGraphics;
};

}  // namespace iplug::igraphics
