/*
 * Implements the graphics context's core. It keeps the attached controls in attach order and
 * routes pointer events to them through a capture map keyed by pointer id. It also resizes and
 * rescales the editor, runs the typed-entry field, and caches decoded image pixels per image at
 * the resolution the draw scale needs. A mouse-down records a capture and begins host edit
 * gestures for the control's parameters; the matching mouse-up, a second press on that pointer, or
 * ReleaseMouseCapture ends them. OnViewOpened, called by the back end, sets the screen scale, lays
 * out and pushes every parameter's value to the controls.
 */
#include "igraphics/IGraphics.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>

#include "igraphics/IGEditorDelegate.h"
#include "iplug/IParam.h"
#include "igraphics/draw/CairoResources.h"

namespace iplug::igraphics {
namespace {

// The solid background behind every control; it follows the design size.
class BackgroundControl : public IControl {
public:
    // Ignoring the mouse keeps GetMouseControl from ever returning the background, so a click on
    // bare background hits no control.
    BackgroundControl(const IRECT& bounds, const IPattern& pattern) : IControl(bounds), mPattern(pattern) {
        SetIgnoreMouse(true);
    }
    // Re-targets to the whole design area, so the fill still covers 0,0 to w,h after Resize
    // changes the design size.
    void OnResize() override {
        if (GetUI())
            SetTargetAndDrawRECTs(GetUI()->GetBounds());
    }
    void Draw(IGraphics& g) override { g.FillRect(mPattern.mColor, mRECT); }

private:
    IPattern mPattern;
};

// Example: ClampScale(6, 0.5, 4) gives max(0.5, 6) = 6, then min(4, 6) = 4; a scale of 0.2 ends at
// 0.5.
float ClampScale(float scale, float minScale, float maxScale) {
    // In this order a NaN ends at the minimum.
    return std::min(maxScale, std::max(minScale, scale));
}

}  // namespace

// mImageDrawScale starts at the clamped draw scale, so the first ImageResolution already matches;
// the screen scale stays 1 until OnViewOpened.
IGraphics::IGraphics(IGEditorDelegate& dlg, int w, int h, int fps, float scale)
    : mDelegate(dlg), mWidth(w), mHeight(h), mFPS(fps), mDrawScale(ClampScale(scale, kMinDrawScale, kMaxDrawScale)),
      mImageDrawScale(mDrawScale) {
    DrawResize();
}

// Controls go first, together with the cached image pixels, before the surface they were drawn on.
IGraphics::~IGraphics() {
    RemoveAllControls();
    if (mSurface)
        cairo_surface_destroy(mSurface);
}

// Truncates to draw pixels before applying the screen scale. Example: width 301, draw scale 1.25,
// screen scale 2 gives int(376.25) = 376, then 752.
int IGraphics::WindowWidth() const { return int(GetPlatformWindowScale() * float(int(mDrawScale * float(mWidth)))); }

int IGraphics::WindowHeight() const { return int(GetPlatformWindowScale() * float(int(float(mHeight) * mDrawScale))); }

// Applied to the platform even when the cursor does not change.
ECursor IGraphics::SetMouseCursor(ECursor cursor) {
    const ECursor previous = mCursor;
    mCursor = cursor;
    ApplyCursor(cursor);
    return previous;
}

// The lock argument is not used here; an unchanged state reaches no platform call.
void IGraphics::HideMouseCursor(bool hide, bool) {
    if (mCursorHidden == hide)
        return;
    mCursorHidden = hide;
    ApplyCursorHidden(hide);
}

// ---- size and scale

void IGraphics::Resize(int w, int h, float scale, bool needsPlatformResize) {
    // The size limits clamp in place; whether anything was clamped does not matter.
    (void)mDelegate.ConstrainEditorResize(w, h);
    // Compared exactly, so a repeated request with equal values asks nothing of the host.
    scale = ClampScale(scale, mMinScale, mMaxScale);
    if (w == mWidth && h == mHeight && scale == mDrawScale)
        return;

    // During a drag-resize the control that started it stays captured, so that it
    // still receives the release wherever the pointer is by then.
    if (!mDragResizeInProgress)
        ReleaseMouseCapture();

    mDrawScale = scale;
    mWidth = w;
    mHeight = h;
    // During a drag the image resolution stays put so no step waits for a decode; EndDragResize
    // catches up.
    if (!mDragResizeInProgress)
        UpdateImageScale();

    // Same arithmetic as WindowWidth/WindowHeight on the new values. Example: w 400, scale 1.5,
    // window scale 1 gives 600.
    const float ws1 = GetPlatformWindowScale();
    const float ws2 = GetPlatformWindowScale();
    const int pw = int(ws1 * float(int(scale * float(w))));
    const int ph = int(ws2 * float(int(float(h) * scale)));
    // Whether the host took the size is passed on as parentHasResized.
    PlatformResize(RequestHostResize(pw, ph, needsPlatformResize));

    // Every control re-lays and is marked dirty before DrawResize rebuilds the surface; the
    // delegate lays the UI out again only with mLayoutOnResize.
    for (auto& c : mControls) {
        c->OnResize();
        c->SetDirty(false, kNoValIdx);
    }
    DrawResize();
    if (mLayoutOnResize)
        mDelegate.LayoutUI(this);
}

bool IGraphics::RequestHostResize(int pw, int ph, bool needsPlatformResize) {
    return mDelegate.EditorResizeFromUI(pw, ph, needsPlatformResize);
}

// Scale mode multiplies the current scale by the pointer's ratio to the mouse-down point. Example:
// down at (200, 100), scale 1, pointer at (300, 120) gives sx 1.5 and sy 1.2; the smaller, 1.2, is
// taken.
void IGraphics::OnDragResize(float x, float y) {
    if (mResizerMode == EUIResizerMode::Scale) {
        const float s = mDrawScale;
        const float sx = x * s / mMouseDownX;
        const float sy = y * s / mMouseDownY;
        // On a tie, or when either is not a number, the x ratio is taken.
        Resize(mWidth, mHeight, sy < sx ? sy : sx, true);
    } else {
        // The pointer position becomes the design size, clamped to plus or minus 1e6 so the int
        // conversion stays in range; ConstrainEditorResize then applies the real limits.
        Resize(int(std::clamp(x, -1e6f, 1e6f)), int(std::clamp(y, -1e6f, 1e6f)), mDrawScale, true);
    }
}

// Only Scale mode changed the draw scale during the drag, so only then do controls need OnRescale.
void IGraphics::EndDragResize() {
    mDragResizeInProgress = false;
    UpdateImageScale();
    if (mResizerMode != EUIResizerMode::Scale)
        return;
    for (auto& c : mControls) {
        c->OnRescale();
        c->SetDirty(false, kNoValIdx);
    }
}

// ---- controls

IControl* IGraphics::AttachControl(IControl* control, int tag, const std::string& group) {
    // A null control is not attached and comes back as null.
    if (!control)
        return nullptr;
    // Comes before the lifecycle calls, since OnResize and the others may use GetUI, as the
    // background does.
    control->SetUI(this, &mDelegate);
    control->SetTagAndGroup(tag, group);
    control->OnInit();
    control->OnResize();
    control->OnRescale();
    // The last control attached is drawn last and is the first hit-tested.
    mControls.emplace_back(control);
    control->OnAttached();
    return control;
}

void IGraphics::AttachPanelBackground(const IPattern& pattern) {
    AttachControl(new BackgroundControl(GetBounds(), pattern));
}

// Returns the first match in attach order.
IControl* IGraphics::GetControlWithTag(int tag) const {
    for (const auto& c : mControls)
        if (c->GetTag() == tag)
            return c.get();
    return nullptr;
}

// Raw pointers into mControls are cleared before the controls they point to are destroyed.
void IGraphics::RemoveAllControls() {
    mCaptured.clear();
    mMouseOver = nullptr;
    mTextEntryControl = nullptr;
    mControls.clear();
    mImagePixels.clear();
}

void IGraphics::SetAllControlsDirty() {
    for (auto& c : mControls)
        c->SetDirty(false);
}

// A control that binds the same parameter to several values gets each of them set.
void IGraphics::SetControlValueFromDelegate(int paramIdx, double normalized) {
    for (auto& c : mControls) {
        if (ControlIsCaptured(c.get()))
            continue;  // the control holding the mouse ignores the host
        for (int i = 0; i < c->NVals(); ++i)
            if (c->GetParamIdx(i) == paramIdx)
                c->SetValueFromDelegate(normalized, i);
    }
}

// ---- mouse routing

IControl* IGraphics::GetMouseControl(float x, float y) const {
    // Walks from the last attached, the topmost, downwards.
    for (auto it = mControls.rbegin(); it != mControls.rend(); ++it) {
        const IControl& c = **it;
        if (c.IsHidden() || c.IsDisabled() || c.GetIgnoreMouse())
            continue;
        if (c.IsHit(x, y))
            return it->get();
    }
    return nullptr;
}

bool IGraphics::ControlIsCaptured(const IControl* control) const {
    return std::any_of(mCaptured.begin(), mCaptured.end(),
                       [control](const auto& kv) { return kv.second.control == control; });
}

// Opens one host gesture per bound value, so a control with two parameters opens two.
void IGraphics::BeginGestures(const IControl& control) {
    for (int i = 0; i < control.NVals(); ++i)
        if (control.GetParamIdx(i) > kNoParameter)
            mDelegate.BeginInformHostOfParamChangeFromUI(control.GetParamIdx(i));
}

void IGraphics::EndGestures(const IControl& control) {
    for (int i = 0; i < control.NVals(); ++i)
        if (control.GetParamIdx(i) > kNoParameter)
            mDelegate.EndInformHostOfParamChangeFromUI(control.GetParamIdx(i));
}

void IGraphics::OnMouseDown(const std::vector<IMouseInfo>& points) {
    for (const IMouseInfo& p : points) {
        // Only a single-point press sets the reference point that OnDragResize scales from.
        if (points.size() == 1) {
            mMouseDownX = p.x;
            mMouseDownY = p.y;
        }
        IControl* c = GetMouseControl(p.x, p.y);
        if (!c)
            continue;
        // The right-click is consumed here even when the host offers no menu; no capture or
        // gesture starts.
        if (p.ms.R && c->GetParamIdx() > kNoParameter) {
            mDelegate.PopupHostContextMenuForParam(c->GetParamIdx(), p.x, p.y);
            continue;
        }
        // A pointer pressed again without a release first: end the earlier press.
        if (auto it = mCaptured.find(p.ms.touchID); it != mCaptured.end()) {
            const Capture stale = it->second;
            mCaptured.erase(it);
            stale.control->OnMouseUp(stale.x, stale.y, p.ms);
            EndGestures(*stale.control);
        }
        // Recorded before the control's OnMouseDown, so during that call
        // SetControlValueFromDelegate already skips it.
        mCaptured[p.ms.touchID] = Capture{c, p.x, p.y};
        BeginGestures(*c);
        c->OnMouseDown(p.x, p.y, p.ms);
    }
}

void IGraphics::OnMouseUp(const std::vector<IMouseInfo>& points) {
    for (const IMouseInfo& p : points) {
        auto it = mCaptured.find(p.ms.touchID);
        if (it == mCaptured.end())
            continue;
        IControl* c = it->second.control;
        // Removed first, so a release that resizes cannot deliver this one twice.
        mCaptured.erase(it);
        c->OnMouseUp(p.x, p.y, p.ms);
        EndGestures(*c);
    }

    // Runs after every release batch, even when no capture matched.
    FinishDragResize(true);

    // Only a single primary pointer (touchID 0) updates hover, so the control under the pointer
    // gets mouse-over after the release.
    if (points.size() == 1 && points[0].ms.touchID == 0)
        UpdateMouseOver(points[0].x, points[0].y, points[0].ms);
}

// A pending scale is applied as a one-step drag-resize: Resize holds the image resolution back,
// then EndDragResize updates it once and rescales the controls. Example: pending 2 gives Resize(w,
// h, 2) followed by EndDragResize.
void IGraphics::FinishDragResize(bool needsPlatformResize) {
    if (mDragResizeInProgress) {
        EndDragResize();
        mDragResizeShiftHeld = false;
    }

    if (mPendingDrawScale > 0.f) {  // a NaN is never applied
        const float pending = mPendingDrawScale;
        mPendingDrawScale = 0.f;
        mDragResizeInProgress = true;
        mDragResizeShiftHeld = false;
        Resize(mWidth, mHeight, pending, needsPlatformResize);
        EndDragResize();
    }
}

void IGraphics::OnMouseDrag(const std::vector<IMouseInfo>& points) {
    // While resizing, a single-point drag goes to OnDragResize rather than to the captured
    // control.
    if (mDragResizeInProgress && points.size() == 1) {
        mDragResizeShiftHeld = points[0].ms.S;
        OnDragResize(points[0].x, points[0].y);
        return;
    }
    // Typed entry blocks drags from reaching the controls.
    if (mCaptured.empty() || mTextEntryControl)
        return;
    for (const IMouseInfo& p : points) {
        auto it = mCaptured.find(p.ms.touchID);
        if (it == mCaptured.end())
            continue;
        // The position is stored even for moves with no delta, so a forced release uses the latest
        // point.
        it->second.x = p.x;
        it->second.y = p.y;
        if (p.dX != 0.f || p.dY != 0.f)
            it->second.control->OnMouseDrag(p.x, p.y, p.dX, p.dY, p.ms);
    }
}

bool IGraphics::OnMouseDblClick(float x, float y, const IMouseMod& mod) {
    IControl* c = GetMouseControl(x, y);
    if (!c)
        return false;
    c->OnMouseDblClick(x, y, mod);
    return true;
}

void IGraphics::OnMouseWheel(float x, float y, const IMouseMod& mod, float delta) {
    if (IControl* c = GetMouseControl(x, y))
        c->OnMouseWheel(x, y, mod, delta);
}

void IGraphics::OnMouseOver(float x, float y, const IMouseMod& mod) { UpdateMouseOver(x, y, mod); }

void IGraphics::UpdateMouseOver(float x, float y, const IMouseMod& mod) {
    if (!mEnableMouseOver)
        return;
    // The old control gets OnMouseOut before the new one is set; OnMouseOver repeats on every
    // move, not only on entry.
    IControl* c = GetMouseControl(x, y);
    if (c != mMouseOver) {
        if (mMouseOver)
            mMouseOver->OnMouseOut();
        mMouseOver = c;
    }
    if (mMouseOver)
        mMouseOver->OnMouseOver(x, y, mod);
}

void IGraphics::OnMouseOut() {
    if (!mMouseOver)
        return;
    IControl* c = mMouseOver;
    // Cleared before the callback, so a re-entrant call finds no hovered control.
    mMouseOver = nullptr;
    c->OnMouseOut();
}

void IGraphics::ReleaseMouseCapture() {
    while (!mCaptured.empty()) {
        const auto it = mCaptured.begin();
        const Capture cap = it->second;
        IMouseMod mod;
        mod.L = true;
        mod.touchID = it->first;
        // Each capture is erased before its release so the loop always shrinks; the release is
        // synthesized as a left button on that pointer id.
        mCaptured.erase(it);
        cap.control->OnMouseUp(cap.x, cap.y, mod);
        EndGestures(*cap.control);
    }
    HideMouseCursor(false);
}

// ---- typed entry

void IGraphics::CreateTextEntry(IControl& control, const IText& text, const IRECT& bounds, const std::string& str,
                                int valIdx) {
    // Only one entry is open at a time.
    if (mTextEntryControl)
        CancelTextEntry();
    mTextEntryControl = &control;
    mTextEntryValIdx = valIdx;
    mTextEntryBounds = bounds;
    mTextEntryStyle = text;
    // A length of 0 or less becomes 1; the stored text is cut to the limit.
    mTextEntryMaxLength = std::max(1, control.GetTextEntryLength());
    mTextEntryString = str.substr(0, std::size_t(mTextEntryMaxLength));
    // Starts selected, so the first accepted key replaces the whole text.
    mTextEntrySelected = true;
    CreatePlatformTextEntry(text, bounds, mTextEntryMaxLength, str);
    control.SetDirty(false);
}

bool IGraphics::TextEntryKey(char c, int virtualKey) {
    if (!mTextEntryControl)
        return false;
    switch (virtualKey) {
    case kKeyReturn: {
        const std::string text = mTextEntryString;  // completing clears the entry's own copy
        SetControlValueAfterTextEdit(text);
        return true;
    }
    case kKeyEscape:
        CancelTextEntry();
        return true;
    case kKeyBackspace:
        if (mTextEntrySelected)
            mTextEntryString.clear();
        else if (!mTextEntryString.empty())
            mTextEntryString.pop_back();
        break;
    default:
        // A rejected character leaves the text and its selection untouched.
        if (!TextEntryAcceptsChar(c))
            return false;
        if (mTextEntrySelected)
            mTextEntryString.clear();
        // Example: limit 3 with "1.5" selected, typing '2' gives "2"; a fourth character would be
        // dropped yet still counts as handled.
        if (int(mTextEntryString.size()) < mTextEntryMaxLength)
            mTextEntryString.push_back(c);
        break;
    }
    mTextEntrySelected = false;
    mTextEntryControl->SetDirty(false);
    return true;
}

void IGraphics::SetControlValueAfterTextEdit(const std::string& str) {
    IControl* c = mTextEntryControl;
    if (!c)
        return;
    // The state is cleared and the field removed before the control's completion handler runs, so
    // that handler may open a new entry without it being wiped.
    const int valIdx = mTextEntryValIdx;
    mTextEntryControl = nullptr;
    mTextEntryString.clear();
    RemovePlatformTextEntry();
    c->OnTextEntryCompletion(str.c_str(), valIdx);
    c->SetDirty(false);
}

void IGraphics::CancelTextEntry() {
    IControl* c = mTextEntryControl;
    if (!c)
        return;
    mTextEntryControl = nullptr;
    mTextEntryString.clear();
    RemovePlatformTextEntry();
    c->SetDirty(false);
}

// Only ASCII digits and '.', '-', '+'; no letters or spaces.
bool IGraphics::TextEntryAcceptsChar(char c) { return (c >= '0' && c <= '9') || c == '.' || c == '-' || c == '+'; }

// ---- resources

bool IGraphics::LoadFont(const std::string& fontID, const std::string& fileName) {
    return draw::LoadFont(fontID, fileName, mResourceFolders);
}

IBitmap IGraphics::LoadBitmap(const std::string& name, int nStates, bool framesAreHorizontal, int targetScale) {
    if (targetScale == 0)
        targetScale = int(std::ceil(mScreenScale * mDrawScale));
    IBitmap bitmap = draw::LoadBitmap(name, nStates, framesAreHorizontal, targetScale, mResourceFolders,
                                      ImageResolution(targetScale));
    PixelsFor(bitmap);  // made now, while the editor opens, rather than in its first frame
    return bitmap;
}

int IGraphics::ImageResolution(int targetScale) const {
    const float needed = std::ceil(mScreenScale * mImageDrawScale);
    // Example: screen 1 at image draw scale 1.5 needs 2, but target 1 caps it at 1. A need below 1
    // or NaN becomes 1.
    return std::clamp(needed >= 1.f ? int(needed) : 1, 1, std::max(1, targetScale));
}

void IGraphics::UpdateImageScale() {
    mImageDrawScale = mDrawScale;
    // Dropped entries are remade lazily by PixelsFor at the new resolution.
    std::erase_if(mImagePixels, [this](const auto& entry) {
        return !entry.second || entry.second->GetScale() != ImageResolution(entry.first->GetScale());
    });
}

const APIBitmap* IGraphics::PixelsFor(const IBitmap& bitmap) {
    const std::shared_ptr<const BitmapImage>& image = bitmap.GetImage();
    if (!image)
        return nullptr;
    const int resolution = ImageResolution(image->GetScale());
    // operator[] inserts an empty entry for an image seen for the first time.
    std::shared_ptr<const APIBitmap>& held = mImagePixels[image];
    if (!held || held->GetScale() != resolution) {
        // A file that can no longer be decoded keeps whatever pixels are held.
        if (auto pixels = image->Pixels(resolution))
            held = std::move(pixels);
    }
    return held.get();
}

IBitmap IGraphics::GetScaledBitmap(const IBitmap& src) {
    const int target = int(std::ceil(mScreenScale * mDrawScale));
    // A bitmap without a resource name cannot be reloaded, and a failed load falls back to src.
    if (src.GetResourceName().empty() || target == src.GetScale())
        return src;
    IBitmap scaled = LoadBitmap(src.GetResourceName(), src.N(), src.GetFramesAreHorizontal(), target);
    return scaled.IsValid() ? scaled : src;
}

// ---- opening

void IGraphics::OnViewOpened(float screenScale) {
    // A zero, negative, NaN or infinite screen scale becomes 1.
    mScreenScale = screenScale > 0.f && std::isfinite(screenScale) ? screenScale : 1.f;
    // The images follow first, since the screen scale changes the resolution they need; layout
    // comes before the parameter values so the controls exist to receive them.
    UpdateImageScale();
    DrawResize();
    mDelegate.LayoutUI(this);
    for (int i = 0; i < mDelegate.NParams(); ++i)
        mDelegate.SendParameterValueFromDelegate(i, mDelegate.GetParam(i)->GetNormalized(), true);
}

}  // namespace iplug::igraphics
