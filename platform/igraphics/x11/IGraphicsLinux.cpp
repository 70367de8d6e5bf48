/*
 * Hosts the editor as a child X window on its own display connection, inside the host window
 * passed to OpenWindow. OpenWindow creates the window, cursors and GC, then registers the
 * connection's fd and a frame timer with the embedder; those callbacks run ProcessEvents, which
 * feeds HandleEvent and turns X input into view calls, and OnFrameTimer, which draws the dirty
 * area and copies it plus any exposed area to the window through Blit. Every entry from the host
 * or run loop holds a Dispatch guard, so a Dispose issued inside a callback postpones deletion
 * until the outermost one returns. Teardown releases the run-loop registrations and X resources
 * for CloseWindow and the destructor.
 */
#include "igraphics/x11/IGraphicsLinux.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/cursorfont.h>
#include <X11/keysym.h>
#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "igraphics/IGEditorDelegate.h"

namespace iplug::igraphics {

// Returns the press's click count. The masked difference is taken modulo 2^32, so with mTime
// 0xFFFFFF00 and timeMs 0x40 the interval is 0x140 = 320 ms, which is within 400 and continues the
// count. The first press ever starts at 1 because mCount is 0.
int ClickCounter::Press(unsigned button, int rootX, int rootY, unsigned long timeMs) {
    // Server time is a 32-bit millisecond counter that wraps; unsigned
    // subtraction keeps the interval right across the wrap.
    const unsigned long interval = (timeMs - mTime) & 0xFFFFFFFFul;
    const bool continues = mCount > 0 && button == mButton && std::abs(rootX - mX) <= kMaxDistance &&
        std::abs(rootY - mY) <= kMaxDistance && interval <= kMaxIntervalMs;
    mCount = continues ? mCount + 1 : 1;
    mButton = button;
    mX = rootX;
    mY = rootY;
    mTime = timeMs;
    return mCount;
}

namespace {

// Events the child window selects at creation; types that HandleEvent does not list fall through
// to its default case.
constexpr long kEventMask = ExposureMask | ButtonPressMask | ButtonReleaseMask | PointerMotionMask | EnterWindowMask |
    LeaveWindowMask | KeyPressMask | StructureNotifyMask | FocusChangeMask;

// Only Shift, Control and Mod1 are read from the X state mask; all other modifier bits are
// dropped.
IMouseMod ModifiersOf(unsigned state) {
    IMouseMod mod;
    mod.S = (state & ShiftMask) != 0;
    mod.C = (state & ControlMask) != 0;
    mod.A = (state & Mod1Mask) != 0;
    return mod;
}

// clickCount defaults to 1 for every event that is not a counted button press.
ViewMouseEvent ViewEvent(double x, double y, double rootX, double rootY, unsigned state, int clickCount = 1) {
    ViewMouseEvent e;
    e.windowX = x;
    e.windowY = y;
    e.screenX = rootX;
    e.screenY = rootY;
    e.clickCount = clickCount;
    e.mod = ModifiersOf(state);
    return e;
}

}  // namespace

IGraphicsLinux::IGraphicsLinux(IGEditorDelegate& dlg, int w, int h, int fps, float scale)
    : IGraphics(dlg, w, h, fps, scale) {
    // Resource folders are set at construction, before any window exists.
    ResourceFolders folders;
    folders.bundleResources = BundleResourcesFolder();
    folders.musicFolder = DefaultMusicFolder();
    SetResourceFolders(folders);
}

// Marks event dispatch. A host may remove the view from inside it (told of
// an edit, say): the window and the connection go at once, but this object,
// whose methods are still on the stack, is deleted only when the outermost
// dispatch ends. Nothing may touch the object after a Dispatch ends.
class IGraphicsLinux::Dispatch {
public:
    // Each guard adds one level; copying is deleted so that each scope counts exactly once.
    explicit Dispatch(IGraphicsLinux& g) : mG(g) { ++mG.mDispatchDepth; }
    ~Dispatch() {
        // Deletes only when the outermost guard ends and Dispose asked for deletion in the
        // meantime; after this the object is gone.
        if (--mG.mDispatchDepth == 0 && mG.mDisposed)
            delete &mG;
    }
    Dispatch(const Dispatch&) = delete;
    Dispatch& operator=(const Dispatch&) = delete;

private:
    IGraphicsLinux& mG;
};

IGraphicsLinux::~IGraphicsLinux() {
    // Forces CloseWindow to release the view, which it keeps while any dispatch is counted.
    mDispatchDepth = 0;
    CloseWindow();
}

void IGraphicsLinux::Dispose() {
    // Inside a callback only the flag is set; ProcessEvents' loop and OnFrameTimer check it and
    // stop.
    if (mDispatchDepth > 0)
        mDisposed = true;
    else
        delete this;
}

void* IGraphicsLinux::OpenWindow(void* parent) {
    // A second call returns the window already open.
    if (mView)
        return reinterpret_cast<void*>(mWindow);
    const auto* embed = static_cast<const X11EmbedParent*>(parent);
    // Needs both a host window and an embedder; without either, nothing is created.
    if (!embed || !embed->window || !embed->embedder)
        return nullptr;

    mDisplay = XOpenDisplay(nullptr);
    if (!mDisplay)
        return nullptr;
    mParent = embed->window;
    mEmbedder = embed->embedder;

    XSetWindowAttributes attributes{};
    attributes.event_mask = kEventMask;
    attributes.background_pixmap = None;  // no flash of a background colour: the back buffer covers it
    attributes.border_pixel = 0;
    // X rejects a zero width or height, so each side is at least 1.
    mWindow = XCreateWindow(mDisplay, mParent, 0, 0, unsigned(std::max(1, WindowWidth())),
                            unsigned(std::max(1, WindowHeight())), 0, CopyFromParent, InputOutput, CopyFromParent,
                            CWEventMask | CWBackPixmap | CWBorderPixel, &attributes);
    XWindowAttributes actual{};
    // Any failure from here on goes through Teardown, which closes the connection, so nothing is
    // left behind.
    if (!mWindow || !XGetWindowAttributes(mDisplay, mWindow, &actual)) {
        Teardown();
        return nullptr;
    }
    mVisual = actual.visual;

    // XEmbed: protocol version 0, mapped.
    const Atom xembedInfo = XInternAtom(mDisplay, "_XEMBED_INFO", False);
    const long info[2] = {0, 1};
    XChangeProperty(mDisplay, mWindow, xembedInfo, xembedInfo, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(info), 2);

    mResizeCursor = XCreateFontCursor(mDisplay, XC_bottom_right_corner);
    // A blank cursor from a 1x1 empty bitmap: hides the pointer, also during
    // the implicit grab of a drag.
    char empty = 0;
    const Pixmap blank = XCreateBitmapFromData(mDisplay, mWindow, &empty, 1, 1);
    XColor black{};
    mBlankCursor = XCreatePixmapCursor(mDisplay, blank, blank, &black, &black, 0, 0);
    XFreePixmap(mDisplay, blank);

    mGC = XCreateGC(mDisplay, mWindow, 0, nullptr);
    mDepth = actual.depth;
    // Direct copying needs a TrueColor visual whose red, green and blue masks sit exactly where
    // the back buffer's 0xAARRGGBB pixels have them; any other visual takes the per-pixel path in
    // Blit.
    mDirectPixels = actual.visual->c_class == TrueColor && (mDepth == 24 || mDepth == 32) &&
        actual.visual->red_mask == 0xFF0000ul && actual.visual->green_mask == 0xFF00ul &&
        actual.visual->blue_mask == 0xFFul;

    const int fd = ConnectionNumber(mDisplay);
    // For 60 fps the interval is 1000/60 = 16 ms; fps 0 gives 1000 ms and anything above 1000 fps
    // gives 1 ms.
    const unsigned intervalMs = unsigned(std::max(1, 1000 / std::max(1, GetFPS())));
    // Both callbacks capture this, so Teardown must unregister them before the object goes.
    if (!mEmbedder->RegisterFd(fd, [this] { ProcessEvents(); }) ||
        !mEmbedder->RegisterTimer(intervalMs, [this] { OnFrameTimer(); })) {
        Teardown();
        return nullptr;
    }

    // The view exists only once registration succeeded, and its presence marks the window as open
    // for the check at the top.
    mView = std::make_unique<IGraphicsView_vCorvale_vst3>(this);
    XMapWindow(mDisplay, mWindow);
    XFlush(mDisplay);
    OnViewOpened(1.f);
    // Applies whatever cursor state was already set before the window existed.
    UpdateCursor();
    return reinterpret_cast<void*>(mWindow);
}

void IGraphicsLinux::CloseWindow() {
    // The view's handlers may be on the stack: it goes with this object then.
    if (mDispatchDepth == 0) {
        if (mView)
            mView->Detach();
        mView.reset();
    }
    Teardown();
}

void IGraphicsLinux::Teardown() {
    // Unregistering first keeps the run loop from calling into a closed connection.
    if (mEmbedder) {
        mEmbedder->UnregisterTimer();
        mEmbedder->UnregisterFd();
        mEmbedder = nullptr;
    }
    if (mDisplay) {
        if (mGC)
            XFreeGC(mDisplay, static_cast<GC>(mGC));
        if (mResizeCursor)
            XFreeCursor(mDisplay, mResizeCursor);
        if (mBlankCursor)
            XFreeCursor(mDisplay, mBlankCursor);
        if (mWindow)
            XDestroyWindow(mDisplay, mWindow);
        // Closing the connection also ends a pointer grab still held by a drag.
        XCloseDisplay(mDisplay);
    }
    // Zeroing everything makes a second call a no-op.
    mResizeCursor = mBlankCursor = 0;
    mGC = nullptr;
    mWindow = 0;
    mDisplay = nullptr;
    // Buttons held when the window closed must not count as held in a later window.
    mButtonsDown = 0;
}

// ---- events

void IGraphicsLinux::ProcessEvents() {
    Dispatch dispatch(*this);
    // Rechecked after every event because a handler may dispose this object or close the window.
    while (!mDisposed && mDisplay && XPending(mDisplay) > 0) {
        XEvent event;
        XNextEvent(mDisplay, &event);
        HandleEvent(event);
    }
}

void IGraphicsLinux::HandleEvent(XEvent& event) {
    // Events for other windows, or arriving after close, are dropped.
    if (!mView || !mDisplay || event.xany.window != mWindow)
        return;
    switch (event.type) {
    case Expose: {
        const XExposeEvent& e = event.xexpose;
        // The pending rectangle is empty when X1 <= X0; the first expose sets it, later ones widen
        // it to the union. For example, (0,0,10,10) then (20,5,5,5) gives x 0..25, y 0..10.
        if (mExposeX1 <= mExposeX0) {
            mExposeX0 = e.x, mExposeY0 = e.y, mExposeX1 = e.x + e.width, mExposeY1 = e.y + e.height;
        } else {
            mExposeX0 = std::min(mExposeX0, e.x), mExposeY0 = std::min(mExposeY0, e.y);
            mExposeX1 = std::max(mExposeX1, e.x + e.width), mExposeY1 = std::max(mExposeY1, e.y + e.height);
        }
        break;
    }
    case ButtonPress: {
        const XButtonEvent& e = event.xbutton;
        mLastX = e.x, mLastY = e.y, mLastRootX = e.x_root, mLastRootY = e.y_root;
        // Button4 scrolls by +1, Button5 by -1.
        if (e.button == Button4 || e.button == Button5) {
            mView->ScrollWheel(ViewEvent(e.x, e.y, e.x_root, e.y_root, e.state), e.button == Button4 ? 1.f : -1.f);
            break;
        }
        // Only left and right presses go on to the view.
        if (e.button != Button1 && e.button != Button3)
            break;  // 6/7: horizontal wheel, ignored
        // A press outside the entry field completes the entry first.
        if (GetControlInTextEntry()) {
            const float s = GetDrawScale();
            // The entry bounds are in unscaled editor units, so pixel coordinates are divided by
            // the draw scale. A press inside the field is not recorded in mButtonsDown, so its
            // release is dropped too.
            if (GetTextEntryBounds().Contains(float(e.x) / s, float(e.y) / s))
                break;
            const std::string text = GetTextEntryString();  // completing clears the entry's text
            SetControlValueAfterTextEdit(text);
        }
        // Clicks are counted only for presses that reach the view.
        const int clicks = mClicks.Press(e.button, e.x_root, e.y_root, e.time);
        mButtonsDown |= 1u << e.button;
        const ViewMouseEvent ve = ViewEvent(e.x, e.y, e.x_root, e.y_root, e.state, clicks);
        if (e.button == Button1)
            mView->MouseDown(ve);
        else
            mView->RightMouseDown(ve);
        break;
    }
    case ButtonRelease: {
        const XButtonEvent& e = event.xbutton;
        if (e.button != Button1 && e.button != Button3)
            break;
        if (!(mButtonsDown & (1u << e.button)))
            break;  // its press went to the entry field
        mButtonsDown &= ~(1u << e.button);
        mLastX = e.x, mLastY = e.y, mLastRootX = e.x_root, mLastRootY = e.y_root;
        const ViewMouseEvent ve = ViewEvent(e.x, e.y, e.x_root, e.y_root, e.state);
        if (e.button == Button1)
            mView->MouseUp(ve);
        else
            mView->RightMouseUp(ve);
        break;
    }
    case MotionNotify: {
        // Only the latest of the queued motions matters: each drag-resize step
        // redraws the whole editor.
        while (XCheckTypedWindowEvent(mDisplay, mWindow, MotionNotify, &event)) {}
        const XMotionEvent& e = event.xmotion;
        mLastX = e.x, mLastY = e.y, mLastRootX = e.x_root, mLastRootY = e.y_root;
        const ViewMouseEvent ve = ViewEvent(e.x, e.y, e.x_root, e.y_root, e.state);
        // With both buttons held, the left drag wins.
        if (mButtonsDown & (1u << Button1))
            mView->MouseDragged(ve);
        else if (mButtonsDown & (1u << Button3))
            mView->RightMouseDragged(ve);
        else
            mView->MouseMoved(ve);
        break;
    }
    case EnterNotify:
        mPointerInside = true;
        // Entering while a button is held sends nothing; the drag's motion events report the
        // position instead.
        if (!mButtonsDown)
            mView->MouseMoved(ViewEvent(event.xcrossing.x, event.xcrossing.y, event.xcrossing.x_root,
                                        event.xcrossing.y_root, event.xcrossing.state));
        break;
    case LeaveNotify: {
        const XCrossingEvent& e = event.xcrossing;
        mPointerInside = false;
        // NotifyGrab crossings fall into neither branch and are not reported to the view.
        if (e.mode == NotifyNormal)
            mView->MouseExited(mButtonsDown != 0);
        // The grab of a drag ended outside the window: the hover ends now.
        else if (e.mode == NotifyUngrab)
            mView->MouseExited(false);
        break;
    }
    case KeyPress:
        HandleKey(event);
        break;
    default:
        break;
    }
}

void IGraphicsLinux::HandleKey(XEvent& event) {
    char text[8] = {};
    KeySym sym = NoSymbol;
    // XLookupString yields at most 8 bytes here; only a single-byte result is passed on as a
    // character, otherwise the character is '\0'.
    const int n = XLookupString(&event.xkey, text, int(sizeof(text)), &sym, nullptr);
    int virtualKey = kKeyNone;
    // Only Return, keypad Enter, Escape and Backspace become virtual keys; every other key is sent
    // as kKeyNone.
    if (sym == XK_Return || sym == XK_KP_Enter)
        virtualKey = kKeyReturn;
    else if (sym == XK_Escape)
        virtualKey = kKeyEscape;
    else if (sym == XK_BackSpace)
        virtualKey = kKeyBackspace;
    TextEntryKey(n == 1 ? text[0] : '\0', virtualKey);
}

bool IGraphicsLinux::OnHostKey(char16_t key, int hostKey) {
    // Guarded because the host may close or dispose the editor while handling the key.
    Dispatch dispatch(*this);
    return IGraphics::OnHostKey(key, hostKey);
}

void IGraphicsLinux::OnHostWheel(float distance) {
    Dispatch dispatch(*this);
    if (mView && mDisplay)
        mView->ScrollWheel(ViewEvent(mLastX, mLastY, mLastRootX, mLastRootY, 0), distance);
}

// ---- frames

void IGraphicsLinux::OnFrameTimer() {
    Dispatch dispatch(*this);
    // Input is drained before drawing, so the frame reflects it.
    ProcessEvents();
    // Checked again after ProcessEvents, which may have closed or disposed the editor.
    if (mDisposed || !mDisplay || !mView || !GetSurface())
        return;
    IRECT dirty;
    if (IsDirty(dirty)) {
        Draw(dirty);
        // The redrawn pixels, rounded outward, plus one for antialiased edges.
        const double s = double(GetDrawScale()) * double(GetPlatformWindowScale());
        const int x0 = int(std::floor(dirty.L * s)) - 1, y0 = int(std::floor(dirty.T * s)) - 1;
        const int x1 = int(std::ceil(dirty.R * s)) + 1, y1 = int(std::ceil(dirty.B * s)) + 1;
        Blit(x0, y0, x1 - x0, y1 - y0);
    }
    // The exposed union is copied from the back buffer without redrawing, then marked empty.
    if (mExposeX1 > mExposeX0) {
        Blit(mExposeX0, mExposeY0, mExposeX1 - mExposeX0, mExposeY1 - mExposeY0);
        mExposeX0 = mExposeX1 = 0;
    }
    if (mDisplay)
        XFlush(mDisplay);
}

void IGraphicsLinux::Blit(int x, int y, int w, int h) {
    cairo_surface_t* source = GetSurface();
    if (!mDisplay || !mGC || !source)
        return;
    // Clamped to the window: with a width of 100, x 95 and w 10 become w 5; nothing is done when
    // no area remains.
    x = std::max(0, x), y = std::max(0, y);
    w = std::min(w, WindowWidth() - x), h = std::min(h, WindowHeight() - y);
    if (w <= 0 || h <= 0)
        return;
    // Makes cairo's pending drawing land in the buffer before its bytes are read.
    cairo_surface_flush(source);
    auto* data = reinterpret_cast<char*>(cairo_image_surface_get_data(source));
    const int stride = cairo_image_surface_get_stride(source);
    auto* visual = static_cast<Visual*>(mVisual);
    XImage* image = nullptr;
    if (mDirectPixels) {
        // The buffer's 32-bit native pixels are the visual's pixels: hand them over
        // as they are (Xlib swaps bytes if the server wants the other order).
        image = XCreateImage(mDisplay, visual, unsigned(mDepth), ZPixmap, 0, data, unsigned(WindowWidth()),
                             unsigned(WindowHeight()), 32, stride);
        if (!image)
            return;
        image->byte_order = LSBFirst;
        XPutImage(mDisplay, mWindow, static_cast<GC>(mGC), image, x, y, x, y, unsigned(w), unsigned(h));
        image->data = nullptr;  // the buffer stays cairo's
    } else {
        // Any other visual: converted pixel by pixel through its masks.
        image = XCreateImage(mDisplay, visual, unsigned(mDepth), ZPixmap, 0, nullptr, unsigned(w), unsigned(h), 32, 0);
        if (!image)
            return;
        image->data = static_cast<char*>(std::malloc(std::size_t(image->bytes_per_line) * std::size_t(h)));
        if (!image->data) {
            XDestroyImage(image);
            return;
        }
        // Scales an 8-bit channel to the mask's width and position. For a mask of 0xF800, the
        // shift is 11 and there are 5 bits, so 0xFF becomes 0x1F << 11 = 0xF800.
        const auto channel = [](std::uint32_t argb, int shift, unsigned long mask) {
            unsigned long value = (argb >> shift) & 0xFFu;
            int maskShift = 0;
            while (mask && !(mask & 1ul))
                mask >>= 1, ++maskShift;
            int bits = 0;
            for (unsigned long m = mask; m & 1ul; m >>= 1)
                ++bits;
            return bits >= 8 ? (value << (bits - 8)) << maskShift : (value >> (8 - bits)) << maskShift;
        };
        for (int row = 0; row < h; ++row) {
            // Source row y + row, starting at column x of the back buffer.
            const auto* src = reinterpret_cast<const std::uint32_t*>(data + std::ptrdiff_t(y + row) * stride) + x;
            for (int col = 0; col < w; ++col)
                XPutPixel(image, col, row,
                          channel(src[col], 16, visual->red_mask) | channel(src[col], 8, visual->green_mask) |
                              channel(src[col], 0, visual->blue_mask));
        }
        XPutImage(mDisplay, mWindow, static_cast<GC>(mGC), image, 0, 0, x, y, unsigned(w), unsigned(h));
    }
    // In the direct path the data pointer was cleared, so only the image header is freed here.
    XDestroyImage(image);
}

// ---- size

void IGraphicsLinux::PlatformResize(bool) {
    if (!mDisplay || !mWindow)
        return;
    // At least 1 pixel per side, as X requires.
    const int w = std::max(1, WindowWidth()), h = std::max(1, WindowHeight());
    XResizeWindow(mDisplay, mWindow, unsigned(w), unsigned(h));
}

bool IGraphicsLinux::RequestHostResize(int pw, int ph, bool needsPlatformResize) {
    // The base class resizes first; the embedder's answer may come back at once, re-entrantly,
    // through SetWindowSize.
    const bool result = IGraphics::RequestHostResize(pw, ph, needsPlatformResize);
    if (needsPlatformResize && mEmbedder)
        mEmbedder->RequestViewResize(pw, ph);
    return result;
}

void IGraphicsLinux::SetWindowSize(int width, int height) {
    // Non-positive sizes and calls without a window are ignored.
    if (!mDisplay || !mWindow || width <= 0 || height <= 0)
        return;
    XResizeWindow(mDisplay, mWindow, unsigned(width), unsigned(height));
}

// ---- cursors

void IGraphicsLinux::ApplyCursor(ECursor) { UpdateCursor(); }

void IGraphicsLinux::ApplyCursorHidden(bool) { UpdateCursor(); }

void IGraphicsLinux::UpdateCursor() {
    if (!mDisplay || !mWindow)
        return;
    // Hidden takes precedence over the resize cursor.
    if (IsCursorHidden())
        XDefineCursor(mDisplay, mWindow, mBlankCursor);
    else if (GetMouseCursor() == ECursor::SIZENWSE)
        XDefineCursor(mDisplay, mWindow, mResizeCursor);
    else
        XUndefineCursor(mDisplay, mWindow);  // the arrow: the host's own cursor
    XFlush(mDisplay);
}

// ---- typed entry

void IGraphicsLinux::CreatePlatformTextEntry(const IText&, const IRECT&, int, const std::string&) {
    if (mDisplay && mWindow) {
        // Keyboard focus moves to the child so that KeyPress events reach HandleKey while text is
        // being entered.
        XSetInputFocus(mDisplay, mWindow, RevertToParent, CurrentTime);
        XFlush(mDisplay);
    }
}

void IGraphicsLinux::RemovePlatformTextEntry() {
    // The keyboard goes back towards the host (its shortcuts): to the window it
    // gave us, which lives as long as we are attached. Only while we hold it.
    if (mDisplay && mWindow && mParent) {
        ::Window focus = 0;
        int revert = 0;
        XGetInputFocus(mDisplay, &focus, &revert);
        // Focus is handed back only if this window still holds it, so focus the user moved
        // elsewhere stays put.
        if (focus == mWindow)
            XSetInputFocus(mDisplay, mParent, RevertToParent, CurrentTime);
        XFlush(mDisplay);
    }
}

IGraphics* MakePlatformGraphics(IGEditorDelegate& dlg, int w, int h, int fps, float scale) {
    // The caller owns the returned object.
    return new IGraphicsLinux(dlg, w, h, fps, scale);
}

}  // namespace iplug::igraphics
