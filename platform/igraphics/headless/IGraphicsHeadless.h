#pragma once
// A graphics context with no window: it draws into its back buffer, takes
// pointer events injected in view and screen coordinates, and records what it
// would have asked of the host and the platform. For tests and tools.

#include <memory>
#include <string>
#include <vector>

#include "igraphics/IGraphics.h"
#include "igraphics/IGraphicsView.h"

namespace iplug::igraphics {

class IGraphicsHeadless : public IGraphics {
public:
    IGraphicsHeadless(IGEditorDelegate& dlg, int w, int h, int fps, float scale);
    ~IGraphicsHeadless() override;

    // Opens the (virtual) view: lays the editor out and sends the parameter values.
    void* OpenWindow(void* parent) override;
    void CloseWindow() override;
    bool IsOpen() const { return mView != nullptr; }
    IGraphicsView_vCorvale_vst3* GetView() const { return mView.get(); }

    // Explicit resource folders; nothing is read from the environment.
    void SetResourceFolders(const std::string& bundleResources, const std::string& musicFolder);

    // ---- injected pointer events. Positions are view pixels; the screen
    // position is the view's screen origin plus the view position, unless given.
    void SetViewScreenOrigin(double x, double y) {
        mOriginX = x;
        mOriginY = y;
    }
    void MouseDown(double x, double y, const IMouseMod& mod = {}, int clickCount = 1);
    void MouseDrag(double x, double y, const IMouseMod& mod = {});
    void MouseUp(double x, double y, const IMouseMod& mod = {});
    void MouseMove(double x, double y, const IMouseMod& mod = {});
    void MouseWheel(double x, double y, float delta, const IMouseMod& mod = {});
    // A drag given by its screen position; the view position follows from the
    // current screen origin.
    void MouseDragScreen(double screenX, double screenY, const IMouseMod& mod = {});

    // ---- what the context asked for
    struct HostResizeRequest {
        int width, height;
    };
    const std::vector<HostResizeRequest>& GetHostResizeRequests() const { return mHostRequests; }
    void ClearHostResizeRequests() { mHostRequests.clear(); }
    // The view's size after the last platform resize, in pixels.
    int ViewWidth() const { return mViewWidth; }
    int ViewHeight() const { return mViewHeight; }
    bool TextEntryOpen() const { return mTextEntryOpen; }

    // ---- frames and pixels
    // Draws the dirty part; false when nothing was dirty.
    bool RenderFrame() { return DrawIfDirty(); }
    // The pixel at (x, y), un-premultiplied; transparent outside the buffer.
    IColor GetPixel(int x, int y) const;
    // Writes the back buffer as PNG; false on failure.
    bool WritePNG(const std::string& path) const;

protected:
    bool RequestHostResize(int pw, int ph, bool needsPlatformResize) override;
    void PlatformResize(bool parentHasResized) override;
    void CreatePlatformTextEntry(const IText& text, const IRECT& bounds, int length, const std::string& str) override;
    void RemovePlatformTextEntry() override { mTextEntryOpen = false; }

private:
    ViewMouseEvent Event(double x, double y, const IMouseMod& mod, int clickCount = 1) const;

    std::unique_ptr<IGraphicsView_vCorvale_vst3> mView;
    double mOriginX = 0, mOriginY = 0;
    std::vector<HostResizeRequest> mHostRequests;
    int mViewWidth = 0, mViewHeight = 0;
    bool mTextEntryOpen = false;
};

}  // namespace iplug::igraphics
