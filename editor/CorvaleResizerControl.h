#pragma once
// The corner control that scales the whole editor. A press on its grip starts
// a drag-resize on the graphics context, whose drag routing turns pointer
// movement into a draw scale; the release leaves the nearest allowed scale
// pending, which the context's mouse-up routing applies. A double-click
// returns to 100 %. Its geometry is in design units divided by the draw
// scale, so it keeps its size on screen.

#include <vector>

#include "igraphics/IControl.h"

namespace iplug::igraphics {

class IRasterScaleCornerDragControl : public IControl {
public:
    // [main thread] The geometry taken from bounds (only its right and bottom
    // count) lasts until the control is attached; from then on it follows the
    // context's design size and draw scale. scales: any order, kept sorted;
    // an empty list never snaps.
    IRasterScaleCornerDragControl(const IRECT& bounds, float cornerSize, std::vector<float> scales,
                                  const IColor& normalColor, const IColor& hoverColor, const IColor& dragColor,
                                  const IText& labelText);
    ~IRasterScaleCornerDragControl() override;

    // A left press starts a drag-resize; a right press does nothing.
    void OnMouseDown(float x, float y, const IMouseMod& mod) override;
    // Ends a drag-resize this control started: leaves the nearest allowed
    // scale pending unless Shift is held or the scale did not move.
    void OnMouseUp(float x, float y, const IMouseMod& mod) override;
    // Back to draw scale 1 at the current design size.
    void OnMouseDblClick(float x, float y, const IMouseMod& mod) override;
    // Diagonal resize cursor while the pointer is over the hit square.
    void OnMouseOver(float x, float y, const IMouseMod& mod) override;
    void OnMouseOut() override;
    void OnRescale() override { UpdateGeometry(); }
    void OnResize() override { UpdateGeometry(); }
    void OnAttached() override;
    // The transparent-by-default grip triangle and, while scaling, the label
    // with the percentage a release would snap to. Allocates nothing.
    void Draw(IGraphics& g) override;
    bool IsHit(float x, float y) const override { return mHitRect.Contains(x, y); }

    // The allowed scale nearest to b: on a tie the smaller; b itself for an
    // empty list; a NaN distance never wins.
    float NearestScale(float b) const;

    const IRECT& GetGripRect() const { return mGripRect; }
    const IRECT& GetHitRect() const { return mHitRect; }
    float GetScaleAtMouseDown() const { return mScaleAtMouseDown; }
    const std::vector<float>& GetScales() const { return mScales; }

protected:
    float mCornerSize;
    float mScaleAtMouseDown = 1.f;
    bool mCursorChanged = false;
    ECursor mPrevCursor = ECursor::ARROW;
    IRECT mHitRect;
    IRECT mGripRect;
    IText mLabelText;
    IColor mNormalColor, mHoverColor, mDragColor;
    std::vector<float> mScales;

private:
    void UpdateGeometry();
    IText mScaledLabelText;  // mLabelText at 12 points on screen, kept current by UpdateGeometry
};

// The editor's corner control: a plain tile a shade lighter than the panel,
// exactly the hit square, under the base drawing, and two engraved diagonal
// strokes on top of it.
class CorvaleResizerControl : public IRasterScaleCornerDragControl {
public:
    using IRasterScaleCornerDragControl::IRasterScaleCornerDragControl;
    void Draw(IGraphics& g) override;

    static constexpr IColor kTileColor{255, 42, 44, 39};
};

}  // namespace iplug::igraphics
