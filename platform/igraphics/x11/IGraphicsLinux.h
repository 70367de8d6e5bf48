#pragma once
// The X11 back end: the editor as a child window inside the host's window, on
// a display connection of its own. The connection's events and the redraw
// timer run through the host's run loop (X11Embedder), so every Xlib call
// happens on the host's UI thread. Dirty regions are drawn into the cairo
// back buffer and copied to the window with XPutImage.

#include <memory>
#include <string>

#include "igraphics/IGraphics.h"
#include "igraphics/IGraphicsView.h"
#include "igraphics/x11/X11Embedding.h"

typedef struct _XDisplay Display;
typedef union _XEvent XEvent;

namespace iplug::igraphics {

// X reports single presses only; the click count is ours. A press of the
// same button within kMaxDistance pixels (root coordinates) and kMaxIntervalMs
// (server time) of the previous press continues the count, any other press
// starts again at 1.
class ClickCounter {
public:
    static constexpr int kMaxDistance = 5;
    static constexpr unsigned long kMaxIntervalMs = 400;

    int Press(unsigned button, int rootX, int rootY, unsigned long timeMs);

private:
    unsigned mButton = 0;
    int mX = 0, mY = 0;
    unsigned long mTime = 0;
    int mCount = 0;
};

class IGraphicsLinux : public IGraphics {
public:
    IGraphicsLinux(IGEditorDelegate& dlg, int w, int h, int fps, float scale);
    ~IGraphicsLinux() override;

    // [UI thread] parent: an X11EmbedParent. Opens the connection, creates and
    // maps the child window, lays the editor out, registers with the host's run
    // loop. Returns the child window (an XID) as a pointer, or null when the
    // display, the window or the run loop is not available (nothing is left
    // behind then).
    void* OpenWindow(void* parent) override;
    // [UI thread] Unregisters from the run loop, then destroys the cursors, the
    // window and the connection. Safe to call twice.
    void CloseWindow() override;
    // Deletes now, or once the event dispatch in progress has unwound.
    void Dispose() override;
    bool IsOpen() const { return mDisplay != nullptr; }
    unsigned long GetWindow() const { return mWindow; }

    // [UI thread] The run loop's callbacks: drain the connection's events; the
    // frame timer also draws the dirty part and copies it to the window.
    void ProcessEvents();
    void OnFrameTimer();

    // [UI thread] Keys the host forwards (typed entry only) and its wheel, over
    // the point where the pointer last stood.
    bool OnHostKey(char16_t key, int hostKey) override;
    void OnHostWheel(float distance) override;
    // [UI thread] The host gave the view width x height pixels.
    void SetWindowSize(int width, int height);

    const std::string& GetEntryText() const { return GetTextEntryString(); }

protected:
    void PlatformResize(bool parentHasResized) override;
    bool RequestHostResize(int pw, int ph, bool needsPlatformResize) override;
    void ApplyCursor(ECursor cursor) override;
    void ApplyCursorHidden(bool hidden) override;
    void CreatePlatformTextEntry(const IText& text, const IRECT& bounds, int length, const std::string& str) override;
    void RemovePlatformTextEntry() override;

private:
    void HandleEvent(XEvent& event);
    void HandleKey(XEvent& event);
    // Copies the back buffer's pixels (x, y, w, h) to the window.
    void Blit(int x, int y, int w, int h);
    void UpdateCursor();
    void Teardown();

    // Event dispatch in progress (nesting depth), and a deletion waiting for it.
    class Dispatch;
    int mDispatchDepth = 0;
    bool mDisposed = false;
    Display* mDisplay = nullptr;
    unsigned long mWindow = 0;
    unsigned long mParent = 0;
    X11Embedder* mEmbedder = nullptr;
    void* mVisual = nullptr;
    void* mGC = nullptr;
    int mDepth = 0;
    bool mDirectPixels = false;  // the visual's pixels are the back buffer's (0xAARRGGBB)
    unsigned long mResizeCursor = 0, mBlankCursor = 0;
    std::unique_ptr<IGraphicsView_vCorvale_vst3> mView;
    ClickCounter mClicks;
    unsigned mButtonsDown = 0;  // bit b: button b is held
    double mLastX = 0, mLastY = 0, mLastRootX = 0, mLastRootY = 0;
    bool mPointerInside = false;

    // Exposed area waiting to be copied, in pixels (empty when w <= 0).
    int mExposeX0 = 0, mExposeY0 = 0, mExposeX1 = 0, mExposeY1 = 0;
};

}  // namespace iplug::igraphics
