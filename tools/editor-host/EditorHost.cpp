/*
 * Implements an X11 frame for one VST3 plug-in view. The constructor maps a top-level window, and
 * Open embeds the view in it: it sets the frame, sizes the window from getSize, then calls
 * attached with the window id. Sizes change two ways: resizeView logs each request from the view
 * and answers it while answerResizes is set, and HostResize passes the user's size through
 * checkSizeConstraint first. Close must detach the view before the destructor destroys the window
 * and display. The remaining methods query the X server directly for tests: the child window,
 * sizes, focus, _XEMBED_INFO and pixels.
 */
#include "EditorHost.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <cairo.h>

#include <algorithm>
#include <stdexcept>

namespace editorhost {

// ---- window

EditorWindow::EditorWindow() {
    mDisplay = XOpenDisplay(nullptr);
    if (!mDisplay)
        throw std::runtime_error("cannot open the X display");
    const int screen = DefaultScreen(mDisplay);
    // The 100 x 100 size is only a start; Open resizes the window to the view's own size.
    mWindow = XCreateSimpleWindow(mDisplay, RootWindow(mDisplay, screen), 0, 0, 100, 100, 0,
                                  BlackPixel(mDisplay, screen), BlackPixel(mDisplay, screen));
    XStoreName(mDisplay, mWindow, "Corvale Reverb editor host");
    XMapWindow(mDisplay, mWindow);
    XSync(mDisplay, False);
}

EditorWindow::~EditorWindow() {
    // Close runs first so the view is removed while the window it is embedded in still exists.
    Close();
    XDestroyWindow(mDisplay, mWindow);
    XCloseDisplay(mDisplay);
}

tresult EditorWindow::queryInterface(const TUID queriedIid, void** obj) {
    if (!obj)
        return kInvalidArgument;
    // FUnknown and IPlugFrame resolve to this object and IRunLoop to the member loop; addRef and
    // release return constants, so handing out these pointers takes no reference.
    if (FUnknown::iid.matches(queriedIid) || IPlugFrame::iid.matches(queriedIid)) {
        *obj = static_cast<IPlugFrame*>(this);
        return kResultOk;
    }
    if (Linux::IRunLoop::iid.matches(queriedIid)) {
        *obj = static_cast<Linux::IRunLoop*>(&mLoop);
        return kResultOk;
    }
    *obj = nullptr;
    return kNoInterface;
}

tresult EditorWindow::resizeView(IPlugView* view, ViewRect* newSize) {
    // Only the open view may resize, so a request made after Close (mView null) or by another view
    // is refused.
    if (!view || view != mView || !newSize)
        return kInvalidArgument;
    // The request is logged before the answerResizes check, so it is kept even when it goes
    // unanswered.
    resizeRequests.push_back({newSize->getWidth(), newSize->getHeight()});
    if (!answerResizes)
        return kResultOk;
    // X refuses a zero-sized window, so the window gets at least 1 pixel per side while onSize
    // still gets the size asked: a 0 x 300 request gives a 1 x 300 window.
    XResizeWindow(mDisplay, mWindow, unsigned(std::max(1, newSize->getWidth())),
                  unsigned(std::max(1, newSize->getHeight())));
    XSync(mDisplay, False);
    return view->onSize(newSize);
}

tresult EditorWindow::Open(IPlugView* view) {
    // Opening a second view detaches the first; addRef lets the caller drop its own reference
    // right after, as main does.
    Close();
    if (!view)
        return kInvalidArgument;
    view->addRef();
    mView = view;
    view->setFrame(this);
    ViewRect size;
    // A failed or zero getSize leaves the window at its current size.
    if (view->getSize(&size) == kResultOk && size.getWidth() > 0 && size.getHeight() > 0)
        XResizeWindow(mDisplay, mWindow, unsigned(size.getWidth()), unsigned(size.getHeight()));
    XSync(mDisplay, False);
    return view->attached(reinterpret_cast<void*>(mWindow), kPlatformTypeX11EmbedWindowID);
}

void EditorWindow::Close() {
    if (!mView)
        return;
    mView->removed();
    mView->setFrame(nullptr);
    mView->release();
    mView = nullptr;
    XSync(mDisplay, False);
}

ViewRect EditorWindow::HostResize(int width, int height) {
    ViewRect rect{0, 0, width, height};
    // With no view, the requested size is returned unchanged and the window is left alone.
    if (!mView)
        return rect;
    // checkSizeConstraint may adjust rect in place; its return value is ignored and the adjusted
    // rect is used for both the window and onSize.
    mView->checkSizeConstraint(&rect);
    XResizeWindow(mDisplay, mWindow, unsigned(std::max(1, rect.getWidth())), unsigned(std::max(1, rect.getHeight())));
    XSync(mDisplay, False);
    mView->onSize(&rect);
    return rect;
}

void EditorWindow::Sync() const { XSync(mDisplay, False); }

unsigned long EditorWindow::ChildWindow() const {
    ::Window root = 0, parent = 0, *children = nullptr;
    unsigned n = 0;
    if (!XQueryTree(mDisplay, mWindow, &root, &parent, &children, &n))
        return 0;
    // XQueryTree lists children bottom-most first, so this is the lowest child in stacking order.
    const unsigned long child = n > 0 ? children[0] : 0;
    if (children)
        XFree(children);
    return child;
}

bool EditorWindow::WindowSize(unsigned long window, int& width, int& height) const {
    XWindowAttributes attributes{};
    if (!window || !XGetWindowAttributes(mDisplay, window, &attributes))
        return false;
    width = attributes.width;
    height = attributes.height;
    return true;
}

unsigned long EditorWindow::FocusWindow() const {
    ::Window focus = 0;
    int revert = 0;
    XGetInputFocus(mDisplay, &focus, &revert);
    return focus;
}

bool EditorWindow::XEmbedInfo(unsigned long window, long& version, long& flags) const {
    const Atom xembed = XInternAtom(mDisplay, "_XEMBED_INFO", False);
    Atom type = 0;
    int format = 0;
    unsigned long n = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(mDisplay, window, xembed, 0, 2, False, xembed, &type, &format, &n, &after, &data) !=
            Success ||
        !data)
        return false;
    // Xlib returns format-32 property data as an array of long, which is why the data is read as
    // longs.
    const bool ok = n == 2 && format == 32;
    if (ok) {
        version = reinterpret_cast<long*>(data)[0];
        flags = reinterpret_cast<long*>(data)[1];
    }
    XFree(data);
    return ok;
}

std::vector<std::uint32_t> EditorWindow::Capture(unsigned long window, int& width, int& height) const {
    std::vector<std::uint32_t> pixels;
    if (!WindowSize(window, width, height))
        return pixels;
    XImage* image = XGetImage(mDisplay, window, 0, 0, unsigned(width), unsigned(height), AllPlanes, ZPixmap);
    if (!image)
        return pixels;
    pixels.resize(std::size_t(width) * std::size_t(height));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            pixels[std::size_t(y) * std::size_t(width) + std::size_t(x)] =
                std::uint32_t(XGetPixel(image, x, y)) & 0xFFFFFFu;
    XDestroyImage(image);
    return pixels;
}

bool EditorWindow::CapturePNG(unsigned long window, const std::string& path) const {
    int w = 0, h = 0;
    const std::vector<std::uint32_t> pixels = Capture(window, w, h);
    if (pixels.empty())
        return false;
    // Each RGB24 pixel is a 32-bit word with its top byte unused, so the packed values copy
    // straight in; rows go one by one because the stride may exceed w * 4.
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h);
    unsigned char* data = cairo_image_surface_get_data(s);
    const int stride = cairo_image_surface_get_stride(s);
    for (int y = 0; y < h; ++y)
        std::copy_n(pixels.data() + std::size_t(y) * std::size_t(w), w,
                    reinterpret_cast<std::uint32_t*>(data + std::ptrdiff_t(y) * stride));
    // Cairo needs this after its data was written directly, before the surface is used again.
    cairo_surface_mark_dirty(s);
    const bool ok = cairo_surface_write_to_png(s, path.c_str()) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(s);
    return ok;
}

}  // namespace editorhost
