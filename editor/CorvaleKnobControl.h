#pragma once
// The editor's knob: the toolkit's vector knob for parameter binding,
// dragging, the wheel and the value text, drawn instead from a filmstrip, with
// the value read-out and a hover outline around it. All of its geometry comes
// from its row of corvale_bitmap::kControls.

#include "editor/CorvaleControls.h"
#include "igraphics/IControls.h"

namespace iplug::igraphics {

class CorvaleKnobControl : public IVKnobControl {
public:
    // [main thread] record: held by reference for the knob's life. bitmap: a
    // filmstrip of 101 frames of record.frameSize units, 11 rows x 10 columns,
    // filled column by column (an empty bitmap draws no frame).
    CorvaleKnobControl(const corvale_bitmap::Control& record, int paramIdx, const char* label, const IVStyle& style,
                       const IBitmap& bitmap);
    ~CorvaleKnobControl() override;

    // Each takes the value from the parameter first, so a press starts from,
    // and a release shows, what the parameter holds now.
    void OnMouseDown(float x, float y, const IMouseMod& mod) override;
    // Sends nothing: the drag already did.
    void OnMouseUp(float x, float y, const IMouseMod& mod) override;
    // In the value box: typed entry; elsewhere: back to the default.
    void OnMouseDblClick(float x, float y, const IMouseMod& mod) override;
    void OnResize() override;
    // At most three drawing calls and no allocation: frame, value text, outline.
    void Draw(IGraphics& g) override;
    IRECT GetKnobDragBounds() override { return mDragBounds; }

    // The filmstrip frame for a value: 0..100, halves rounded up; a NaN gives 0.
    static int FrameForValue(double value);

    const corvale_bitmap::Control& GetLayoutRecord() const { return *mLayoutRecord; }
    const IBitmap& GetFilmstrip() const { return mFilmstrip; }

private:
    void RefreshFromParameter();

    const corvale_bitmap::Control* mLayoutRecord;
    IBitmap mFilmstrip;
    IRECT mDragBounds;
};

}  // namespace iplug::igraphics
