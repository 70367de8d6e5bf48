#pragma once
// The toolkit's stock controls: a bitmap, the knob behaviour, the vector
// style mix-in and the vector knob that combines them.

#include <string>

#include "igraphics/IBitmap.h"
#include "igraphics/IControl.h"

namespace iplug::igraphics {

// Draws one frame of a bitmap at (x, y), the frame chosen by the value.
class IBitmapControl : public IControl {
public:
    // The rectangle is one frame of the image, in design units.
    IBitmapControl(float x, float y, const IBitmap& bitmap, int paramIdx = kNoParameter,
                   EBlend blend = EBlend::Default);
    void Draw(IGraphics& g) override;
    // Loads the same image again for ceil(screen scale x draw scale).
    void OnRescale() override;
    const IBitmap& GetBitmap() const { return mBitmap; }

protected:
    IBitmap mBitmap;
};

// Knob behaviour: vertical (or horizontal) drags and the wheel change the
// value, which is sent to the plug-in as an editor edit.
class IKnobControlBase : public IControl {
public:
    IKnobControlBase(const IRECT& bounds, int paramIdx = kNoParameter, EDirection direction = EDirection::Vertical,
                     double gearing = 4.0);

    // Sets the pressed flag, starts the drag at the current value, hides the
    // pointer when asked to; a right press opens typed entry instead.
    void OnMouseDown(float x, float y, const IMouseMod& mod) override;
    // Shows the pointer again, clears the pressed flag, redraws; sends nothing.
    void OnMouseUp(float x, float y, const IMouseMod& mod) override;
    // The value moves by -dY / dragHeight / gearing (dX / dragWidth for a
    // horizontal knob), gearing x10 with Shift or Control, clamped to 0..1 and
    // snapped to the parameter's step when it has one, then sent.
    void OnMouseDrag(float x, float y, float dX, float dY, const IMouseMod& mod) override;
    // Adds 0.01 x d (0.001 with Shift or Control), clamped to 0..1, and sends.
    void OnMouseWheel(float x, float y, const IMouseMod& mod, float d) override;

    // The rectangle whose height (width) makes one gearing of travel.
    virtual IRECT GetKnobDragBounds() { return mRECT; }
    bool IsMouseDown() const { return mMouseDown; }
    double GetGearing() const { return mGearing; }
    void SetGearing(double gearing) { mGearing = gearing; }

protected:
    EDirection mDirection;
    double mGearing;
    double mMouseDragValue = 0.0;
    bool mMouseDown = false;
    bool mHideCursorOnDrag = true;
};

// The style, label, value text and the split of a control's area into label
// strip, widget area and value box.
class IVectorBase {
public:
    explicit IVectorBase(const IVStyle& style, bool labelInWidget = false, bool valueInWidget = false);
    virtual ~IVectorBase() = default;

    void AttachIControl(IControl* control, const char* label);
    const IVStyle& GetStyle() const { return mStyle; }
    void SetStyle(const IVStyle& style) { mStyle = style; }
    const IColor& GetColor(EVColor c) const { return mStyle.colorSpec.GetColor(c); }
    void SetLabelStr(const char* s) { mLabelStr = s ? s : ""; }
    void SetValueStr(const char* s) { mValueStr = s ? s : ""; }
    const std::string& GetLabelStr() const { return mLabelStr; }
    const std::string& GetValueStr() const { return mValueStr; }
    const IRECT& GetWidgetBounds() const { return mWidgetBounds; }
    const IRECT& GetLabelBounds() const { return mLabelBounds; }
    const IRECT& GetValueBounds() const { return mValueBounds; }

    // Splits parent: a label strip as tall as the measured label text (above or
    // below, 0 high when the label font is missing), the rest as the widget area
    // scaled by widgetFrac about its centre, and a value box as tall as the
    // measured value text: at the widget's top or bottom (taken from it) or, for
    // vertically centred value text, centred in it. Returns the area that takes
    // the mouse (parent without the label strip).
    IRECT MakeRects(const IRECT& parent, bool hasHandle = false);

protected:
    IControl* mControl = nullptr;
    IVStyle mStyle;
    bool mLabelInWidget;
    bool mValueInWidget;
    std::string mLabelStr;
    std::string mValueStr;
    IRECT mWidgetBounds, mLabelBounds, mValueBounds;
};

// A knob drawn with vector shapes, with a label and a value read-out.
class IVKnobControl : public IKnobControlBase, public IVectorBase {
public:
    IVKnobControl(const IRECT& bounds, int paramIdx, const char* label = "", const IVStyle& style = DEFAULT_STYLE,
                  bool valueIsEditable = false, bool valueInWidget = false, float a1 = -135.f, float a2 = 135.f,
                  float aAnchor = -135.f, EDirection direction = EDirection::Vertical, double gearing = 4.0,
                  float trackSize = 2.f);

    void Draw(IGraphics& g) override;
    virtual void DrawWidget(IGraphics& g);

    // A press in the value box of an editable value opens typed entry; any
    // other press is the knob base's press.
    void OnMouseDown(float x, float y, const IMouseMod& mod) override;
    // The knob base's release, then the value is sent once more.
    void OnMouseUp(float x, float y, const IMouseMod& mod) override;
    // Returns the value under the pointer to its parameter's default and sends it.
    void OnMouseDblClick(float x, float y, const IMouseMod& mod) override;
    // Fills in the value text.
    void OnInit() override;
    // Lays out label, widget and value box; the target becomes the area that
    // takes the mouse.
    void OnResize() override;
    // Inside the value box (when the value is editable) or the widget area.
    bool IsHit(float x, float y) const override;
    // Also refreshes the value text from the value.
    void SetDirty(bool triggerAction = true, int valIdx = kNoValIdx) override;
    // Centred in the widget area: max(1, h/2) x h when wider than tall, else
    // w x w/2.
    IRECT GetKnobDragBounds() override;

protected:
    bool mValueIsEditable;
    float mAngle1, mAngle2, mAnchorAngle;
    float mTrackSize;
};

}  // namespace iplug::igraphics
