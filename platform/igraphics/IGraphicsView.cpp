#include "igraphics/IGraphicsView.h"

#include "igraphics/IGraphics.h"

namespace iplug::igraphics {

IMouseInfo IGraphicsView_vCorvale_vst3::Convert(const ViewMouseEvent& e, bool left, bool right) {
    IMouseInfo info;
    const float s = mGraphics ? mGraphics->GetDrawScale() * mGraphics->GetPlatformWindowScale() : 1.f;
    info.x = mPrevX = float(e.windowX) / s;
    info.y = mPrevY = float(e.windowY) / s;
    info.ms = e.mod;
    info.ms.L = left;
    info.ms.R = right;
    return info;
}

void IGraphicsView_vCorvale_vst3::Press(const ViewMouseEvent& e, bool right) {
    const IMouseInfo info = Convert(e, !right, right);
    if (!mGraphics)
        return;
    // 2, 4, ...: a double-click, and only that. The right button has none: a
    // quick second right press is a press again (a menu, not a reset).
    if (!right && (e.clickCount & 1) == 0) {
        mGraphics->OnMouseDblClick(info.x, info.y, info.ms);
        return;
    }
    mGraphics->OnMouseDown({info});
    if (mGraphics->mDragResizeInProgress) {
        mScaleResizeDrag = true;
        mScaleResizeScreenStart = {e.screenX, e.screenY};
        mScaleResizeLocalStartX = info.x;
        mScaleResizeLocalStartY = info.y;
        mScaleResizeStartDrawScale = mGraphics->GetDrawScale();
    }
}

void IGraphicsView_vCorvale_vst3::Drag(const ViewMouseEvent& e, bool right) {
    const float prevX = mPrevX, prevY = mPrevY;
    IMouseInfo info = Convert(e, !right, right);
    if (!mGraphics)
        return;
    if (mScaleResizeDrag && mGraphics->mDragResizeInProgress) {
        // Pointer travel on screen since the press, added to the press's position
        // as if the view's top-left corner had stayed put: independent of how the
        // view moved or changed size meanwhile. Screen y grows downward, like the
        // view's, so both axes add.
        const float dx = float(e.screenX - mScaleResizeScreenStart.x);
        const float dy = float(e.screenY - mScaleResizeScreenStart.y);
        const float s = mGraphics->GetDrawScale();
        info.x = (mScaleResizeStartDrawScale * mScaleResizeLocalStartX + dx) / s;
        info.y = (mScaleResizeStartDrawScale * mScaleResizeLocalStartY + dy) / s;
    }
    if (mGraphics->GetControlInTextEntry())
        return;  // the entry field has the pointer
    info.dX = info.x - prevX;
    info.dY = info.y - prevY;
    mGraphics->OnMouseDrag({info});
}

void IGraphicsView_vCorvale_vst3::Release(const ViewMouseEvent& e, bool right) {
    const IMouseInfo info = Convert(e, !right, right);
    if (!mGraphics)
        return;
    mGraphics->OnMouseUp({info});
    mScaleResizeDrag = false;
    if (mMouseOutDuringDrag) {
        mGraphics->OnMouseOut();
        mMouseOutDuringDrag = false;
    }
}

void IGraphicsView_vCorvale_vst3::MouseMoved(const ViewMouseEvent& e) {
    const IMouseInfo info = Convert(e, false, false);
    if (mGraphics)
        mGraphics->OnMouseOver(info.x, info.y, info.ms);
}

void IGraphicsView_vCorvale_vst3::MouseExited(bool duringDrag) {
    if (!mGraphics)
        return;
    if (duringDrag)
        mMouseOutDuringDrag = true;
    else
        mGraphics->OnMouseOut();
}

void IGraphicsView_vCorvale_vst3::ScrollWheel(const ViewMouseEvent& e, float delta) {
    const IMouseInfo info = Convert(e, false, false);
    if (mGraphics)
        mGraphics->OnMouseWheel(info.x, info.y, info.ms, delta);
}

}  // namespace iplug::igraphics
