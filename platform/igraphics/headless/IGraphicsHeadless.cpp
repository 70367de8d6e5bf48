/*
 * Implements a windowless graphics context. OpenWindow makes a virtual view once and reports it
 * opened at scale 1; CloseWindow detaches and drops it. Injected pointer events become view events
 * carrying both the view position and a screen position (stored origin plus view position), and
 * they are forwarded only while a view exists. Resize requests that need a platform resize are
 * recorded before going to the base class, and a platform resize only refreshes the stored view
 * size. Pixels are read back from the back buffer un-premultiplied, or saved as PNG.
 */
#include "igraphics/headless/IGraphicsHeadless.h"

#include <cairo.h>

#include <cstdint>

namespace iplug::igraphics {

IGraphicsHeadless::IGraphicsHeadless(IGEditorDelegate& dlg, int w, int h, int fps, float scale)
    : IGraphics(dlg, w, h, fps, scale), mViewWidth(WindowWidth()), mViewHeight(WindowHeight()) {}

IGraphicsHeadless::~IGraphicsHeadless() { CloseWindow(); }

void* IGraphicsHeadless::OpenWindow(void*) {
    // A second open returns the existing view without sending the opened notification again.
    if (mView)
        return mView.get();
    mView = std::make_unique<IGraphicsView_vCorvale_vst3>(this);
    mViewWidth = WindowWidth();
    mViewHeight = WindowHeight();
    OnViewOpened(1.f);
    return mView.get();
}

void IGraphicsHeadless::CloseWindow() {
    if (mView)
        mView->Detach();
    mView.reset();
}

void IGraphicsHeadless::SetResourceFolders(const std::string& bundleResources, const std::string& musicFolder) {
    ResourceFolders folders;
    folders.bundleResources = bundleResources;
    folders.musicFolder = musicFolder;
    IGraphics::SetResourceFolders(folders);
}

ViewMouseEvent IGraphicsHeadless::Event(double x, double y, const IMouseMod& mod, int clickCount) const {
    ViewMouseEvent e;
    e.windowX = x;
    e.windowY = y;
    e.screenX = mOriginX + x;
    e.screenY = mOriginY + y;
    e.clickCount = clickCount;
    e.mod = mod;
    return e;
}

void IGraphicsHeadless::MouseDown(double x, double y, const IMouseMod& mod, int clickCount) {
    if (mView)
        mView->MouseDown(Event(x, y, mod, clickCount));
}

void IGraphicsHeadless::MouseDrag(double x, double y, const IMouseMod& mod) {
    if (mView)
        mView->MouseDragged(Event(x, y, mod));
}

void IGraphicsHeadless::MouseDragScreen(double screenX, double screenY, const IMouseMod& mod) {
    // Converts with the current origin: origin (100, 50) and screen (130, 70) give view (30, 20),
    // and Event adds the origin back for the screen fields.
    MouseDrag(screenX - mOriginX, screenY - mOriginY, mod);
}

void IGraphicsHeadless::MouseUp(double x, double y, const IMouseMod& mod) {
    if (mView)
        mView->MouseUp(Event(x, y, mod));
}

void IGraphicsHeadless::MouseMove(double x, double y, const IMouseMod& mod) {
    if (mView)
        mView->MouseMoved(Event(x, y, mod));
}

void IGraphicsHeadless::MouseWheel(double x, double y, float delta, const IMouseMod& mod) {
    if (mView)
        mView->ScrollWheel(Event(x, y, mod), delta);
}

bool IGraphicsHeadless::RequestHostResize(int pw, int ph, bool needsPlatformResize) {
    // Only requests needing a platform resize are recorded, but every request still reaches the
    // base class.
    if (needsPlatformResize)
        mHostRequests.push_back({pw, ph});
    return IGraphics::RequestHostResize(pw, ph, needsPlatformResize);
}

void IGraphicsHeadless::PlatformResize(bool) {
    mViewWidth = WindowWidth();
    mViewHeight = WindowHeight();
}

void IGraphicsHeadless::CreatePlatformTextEntry(const IText&, const IRECT&, int, const std::string&) {
    mTextEntryOpen = true;
}

IColor IGraphicsHeadless::GetPixel(int x, int y) const {
    cairo_surface_t* s = GetSurface();
    if (!s || x < 0 || y < 0 || x >= cairo_image_surface_get_width(s) || y >= cairo_image_surface_get_height(s))
        return COLOR_TRANSPARENT;
    const auto* row = cairo_image_surface_get_data(s) + std::ptrdiff_t(y) * cairo_image_surface_get_stride(s);
    // Cairo ARGB32 keeps each pixel as one native 32-bit word, alpha in the top byte, colour
    // premultiplied by alpha.
    const std::uint32_t argb = reinterpret_cast<const std::uint32_t*>(row)[x];
    const int a = int(argb >> 24);
    // Returning here keeps the division below from dividing by zero.
    if (a == 0)
        return COLOR_TRANSPARENT;
    const auto unpremultiply = [a](std::uint32_t c) {
        // Rounded, not truncated: a = 128 and a premultiplied 64 give (16320 + 64) / 128 = 128.
        return int((c * 255u + std::uint32_t(a) / 2) / std::uint32_t(a));
    };
    return IColor(a, unpremultiply((argb >> 16) & 0xFF), unpremultiply((argb >> 8) & 0xFF), unpremultiply(argb & 0xFF));
}

bool IGraphicsHeadless::WritePNG(const std::string& path) const {
    cairo_surface_t* s = GetSurface();
    // With no surface this returns false and writes nothing.
    return s && cairo_surface_write_to_png(s, path.c_str()) == CAIRO_STATUS_SUCCESS;
}

IGraphics* MakePlatformGraphics(IGEditorDelegate& dlg, int w, int h, int fps, float scale) {
    return new IGraphicsHeadless(dlg, w, h, fps, scale);
}

}  // namespace iplug::igraphics
