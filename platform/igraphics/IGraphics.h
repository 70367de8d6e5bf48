#pragma once
// The graphics context: the controls of one open editor, their drawing on a
// cairo image surface at the draw scale, the routing of pointer events, and
// the scaling of the editor as a whole. Back ends (headless, X11) derive from
// it and are chosen at link time through MakePlatformGraphics.
//
// Everything here runs on the main thread.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "igraphics/IBitmap.h"
#include "igraphics/IControl.h"
#include "igraphics/IGraphicsStructs.h"
#include "igraphics/ResourceLookup.h"

typedef struct _cairo cairo_t;

namespace iplug::igraphics {

class IGEditorDelegate;

class IGraphics {
public:
    static constexpr float kMinDrawScale = 0.5f;
    static constexpr float kMaxDrawScale = 4.f;

    // w x h design units at draw scale `scale` (clamped to 0.5..4), redrawn at
    // fps frames per second by the back end.
    IGraphics(IGEditorDelegate& dlg, int w, int h, int fps, float scale);
    virtual ~IGraphics();
    IGraphics(const IGraphics&) = delete;
    IGraphics& operator=(const IGraphics&) = delete;

    // ---- back-end interface
    // Opens the platform view inside parent (may be null for headless); the back
    // end calls OnViewOpened once its view exists. Returns the view handle.
    virtual void* OpenWindow(void* parent) = 0;
    virtual void CloseWindow() = 0;
    // How the delegate disposes of a closed context. A back end that may be
    // closed from inside its own event dispatch (a host reacting to an edit)
    // defers the deletion until the dispatch has unwound.
    virtual void Dispose() { delete this; }
    // Screen pixels per point; 1 on Linux.
    virtual float GetPlatformWindowScale() const { return mScreenScale; }
    // Sets the platform cursor and returns the previous one.
    virtual ECursor SetMouseCursor(ECursor cursor);
    virtual void HideMouseCursor(bool hide = true, bool lock = true);
    bool IsCursorHidden() const { return mCursorHidden; }
    // Keys and wheel turns that reach the host instead of the view and that the
    // host passes on. key: the character, 0 for none. True: consumed (only
    // while typed entry is open): the key edits the entry (TextEntryKey).
    enum EHostKey { kKeyNone = 0, kKeyReturn = 1, kKeyEscape = 2, kKeyBackspace = 3 };
    virtual bool OnHostKey(char16_t key, int hostKey) {
        return TextEntryKey(key > 0 && key < 128 ? char(key) : '\0', hostKey);
    }
    virtual void OnHostWheel(float distance) { (void)distance; }
    ECursor GetMouseCursor() const { return mCursor; }

    // ---- size and scale
    int Width() const { return mWidth; }
    int Height() const { return mHeight; }
    float GetDrawScale() const { return mDrawScale; }
    float GetScreenScale() const { return mScreenScale; }
    int GetFPS() const { return mFPS; }
    IRECT GetBounds() const { return IRECT(0.f, 0.f, float(mWidth), float(mHeight)); }
    // The surface size in pixels: int(w * s) x int(h * s) times the screen scale.
    int WindowWidth() const;
    int WindowHeight() const;
    float GetMinScale() const { return mMinScale; }
    float GetMaxScale() const { return mMaxScale; }
    EUIResizerMode GetResizerMode() const { return mResizerMode; }
    void SetLayoutOnResize(bool layout) { mLayoutOnResize = layout; }
    bool GetLayoutOnResize() const { return mLayoutOnResize; }

    // Sets design size and draw scale. The design size is clamped to the
    // delegate's size limits and the scale to 0.5..4; nothing happens when
    // neither changes. With needsPlatformResize the host is asked to follow.
    void Resize(int w, int h, float scale, bool needsPlatformResize);
    // The drag-resize step: scale to the pointer relative to the mouse-down point.
    void OnDragResize(float x, float y);
    // Ends a drag-resize: clears the flag, rescales and redraws every control.
    void EndDragResize();
    // The end of a release: ends a drag-resize in progress, then applies the
    // scale its control left pending (asking the host to follow when
    // needsPlatformResize).
    void FinishDragResize(bool needsPlatformResize);

    // A drag-resize is in progress (set by the control that starts one).
    bool mDragResizeInProgress = false;
    // A draw scale to apply at the end of the current mouse-up; 0 means none.
    float mPendingDrawScale = 0.f;
    // Shift was held at the latest drag-resize step.
    bool mDragResizeShiftHeld = false;

    // ---- controls
    // Takes ownership; runs OnInit, OnResize, OnRescale, then OnAttached.
    // The attach order is the drawing order.
    IControl* AttachControl(IControl* control, int tag = -1, const std::string& group = "");
    // A background control filling the design area in the pattern.
    void AttachPanelBackground(const IPattern& pattern);
    int NControls() const { return static_cast<int>(mControls.size()); }
    IControl* GetControl(int idx) const { return mControls[static_cast<std::size_t>(idx)].get(); }
    IControl* GetControlWithTag(int tag) const;
    void RemoveAllControls();
    void SetAllControlsDirty();
    // Host-side value for every control bound to paramIdx, except those that
    // hold the mouse.
    void SetControlValueFromDelegate(int paramIdx, double normalized);

    // ---- mouse routing (points in design units)
    void OnMouseDown(const std::vector<IMouseInfo>& points);
    void OnMouseUp(const std::vector<IMouseInfo>& points);
    void OnMouseDrag(const std::vector<IMouseInfo>& points);
    // Returns true when a control took the double-click.
    bool OnMouseDblClick(float x, float y, const IMouseMod& mod);
    void OnMouseWheel(float x, float y, const IMouseMod& mod, float delta);
    // Hover: reaches controls only while mouse-over tracking is on.
    void OnMouseOver(float x, float y, const IMouseMod& mod);
    void OnMouseOut();
    void EnableMouseOver(bool enable) { mEnableMouseOver = enable; }
    bool MouseOverEnabled() const { return mEnableMouseOver; }
    // Every captured control receives its release at its pointer's last position
    // and its host edit gestures end; then the capture is empty.
    void ReleaseMouseCapture();
    bool ControlIsCaptured(const IControl* control) const;
    bool ControlIsCaptured() const { return !mCaptured.empty(); }
    IControl* GetMouseOverControl() const { return mMouseOver; }
    float GetMouseDownX() const { return mMouseDownX; }
    float GetMouseDownY() const { return mMouseDownY; }
    // The topmost visible, enabled, mouse-taking control hit at (x, y), or null.
    IControl* GetMouseControl(float x, float y) const;

    // ---- typed entry
    // The entry field is drawn by the toolkit over the control, after every
    // control: the entry's fill, an outline and the text in the entry's text
    // colour, and a caret after the text. It opens with its text selected (drawn
    // on a tinted band): the first character typed replaces it.
    //
    // Opens typed entry for control's value valIdx over bounds (design units),
    // at most control.GetTextEntryLength() characters.
    void CreateTextEntry(IControl& control, const IText& text, const IRECT& bounds, const std::string& str, int valIdx);
    // Completes the open entry with str; the control parses it.
    void SetControlValueAfterTextEdit(const std::string& str);
    void CancelTextEntry();
    // One key for the open entry: Return completes it with the text typed,
    // Escape cancels it, Backspace deletes (the whole text while it is
    // selected), an accepted character is added up to the length limit. False
    // when no entry is open or the key is not one of these.
    bool TextEntryKey(char c, int virtualKey);
    IControl* GetControlInTextEntry() const { return mTextEntryControl; }
    // The entry's text as typed so far.
    const std::string& GetTextEntryString() const { return mTextEntryString; }
    const IRECT& GetTextEntryBounds() const { return mTextEntryBounds; }
    // What the numeric entry field accepts: "0123456789.-+".
    static bool TextEntryAcceptsChar(char c);

    // ---- resources
    void SetBundleID(std::string id) { mBundleID = std::move(id); }
    void SetAppGroupID(std::string id) { mAppGroupID = std::move(id); }
    void SetSharedResourcesSubPath(std::string sub) { mResourceFolders.sharedSubfolder = std::move(sub); }
    const std::string& GetBundleID() const { return mBundleID; }
    const std::string& GetAppGroupID() const { return mAppGroupID; }
    const ResourceFolders& GetResourceFolders() const { return mResourceFolders; }
    bool LoadFont(const std::string& fontID, const std::string& fileName);
    // targetScale 0: ceil(screen scale x draw scale). Whatever the target
    // scale, the context draws the image from pixels at the resolution its draw
    // scale needs (ImageResolution) and holds only those.
    IBitmap LoadBitmap(const std::string& name, int nStates = 1, bool framesAreHorizontal = false, int targetScale = 0);
    // Pixels per design unit this context draws an image of the target scale
    // from: ceil(screen scale x draw scale), at least 1 and at most the target
    // scale. During a drag-resize it stays at the scale the drag started from
    // and follows when the drag ends, so that no drag step waits for a decode.
    int ImageResolution(int targetScale) const;
    // The same image again for ceil(screen scale x draw scale).
    IBitmap GetScaledBitmap(const IBitmap& src);

    // ---- drawing (design units; valid inside Draw)
    // Draws the part of the image that starts at (srcX, srcY) design units into
    // bounds, clipped to bounds. Only pixels of that part are ever sampled.
    void DrawBitmap(const IBitmap& bitmap, const IRECT& bounds, int srcX, int srcY, const IBlend* blend = nullptr);
    // Text in the rectangle by the style's alignment; nothing when the font is
    // not loaded.
    void DrawText(const IText& text, const char* str, const IRECT& bounds, const IBlend* blend = nullptr);
    // Width of str in design units; bounds becomes a rectangle as tall as the
    // text size around the text. 0 and an empty rectangle when the font is not
    // loaded.
    float MeasureText(const IText& text, const char* str, IRECT& bounds) const;
    void DrawRoundRect(const IColor& color, const IRECT& bounds, float cornerRadius, const IBlend* blend = nullptr,
                       float thickness = 1.f);
    void FillRoundRect(const IColor& color, const IRECT& bounds, float cornerRadius, const IBlend* blend = nullptr);
    void FillRect(const IColor& color, const IRECT& bounds, const IBlend* blend = nullptr);
    void FillTriangle(const IColor& color, float x1, float y1, float x2, float y2, float x3, float y3,
                      const IBlend* blend = nullptr);
    void DrawLine(const IColor& color, float x1, float y1, float x2, float y2, const IBlend* blend = nullptr,
                  float thickness = 1.f);

    // ---- frames
    // The union of the dirty visible controls' rectangles; false when none.
    bool IsDirty(IRECT& rect) const;
    // Redraws the controls that meet rect on the surface, then clears every
    // dirty flag. Returns the device-pixel area redrawn (x, y, w, h).
    void Draw(const IRECT& rect);
    // Draws a frame if anything is dirty; returns whether it did.
    bool DrawIfDirty();
    // The back buffer (premultiplied ARGB32, WindowWidth() x WindowHeight()), or
    // null when it could not be made.
    cairo_surface_t* GetSurface() const { return mSurface; }

    IGEditorDelegate* GetDelegate() const { return &mDelegate; }

protected:
    // Called by the back end once its view exists: sets the screen scale, lays
    // the editor out and sends every parameter's value to its controls.
    void OnViewOpened(float screenScale);
    // Asks the host for a view of pw x ph pixels; returns what the delegate says.
    virtual bool RequestHostResize(int pw, int ph, bool needsPlatformResize);
    // Resizes the platform view to WindowWidth() x WindowHeight().
    virtual void PlatformResize(bool parentHasResized) { (void)parentHasResized; }
    // Shows the platform's typed-entry field; the back end reports the result
    // with SetControlValueAfterTextEdit or CancelTextEntry.
    virtual void CreatePlatformTextEntry(const IText& text, const IRECT& bounds, int length, const std::string& str) {
        (void)text, (void)bounds, (void)length, (void)str;
    }
    virtual void RemovePlatformTextEntry() {}
    virtual void ApplyCursor(ECursor cursor) { (void)cursor; }
    virtual void ApplyCursorHidden(bool hidden) { (void)hidden; }
    // Recreates the surface for the current size and scale, everything dirty.
    void DrawResize();

    IGEditorDelegate& mDelegate;

private:
    struct Capture {
        IControl* control;
        float x, y;  // the pointer's last position
    };

    void BeginGestures(const IControl& control);
    void EndGestures(const IControl& control);
    void UpdateMouseOver(float x, float y, const IMouseMod& mod);
    void SetSourceColor(const IColor& color, const IBlend* blend);
    // The open entry field, over the controls (inside Draw).
    void DrawTextEntry();
    // The pixels this context draws the bitmap from, made at its resolution when
    // needed; null for an empty bitmap.
    const APIBitmap* PixelsFor(const IBitmap& bitmap);
    // The images follow the draw scale (outside a drag-resize): pixels at a
    // resolution no longer needed are let go.
    void UpdateImageScale();
    void RoundRectPath(const IRECT& r, float radius);

    int mWidth, mHeight, mFPS;
    float mDrawScale;
    float mScreenScale = 1.f;
    float mMinScale = kMinDrawScale, mMaxScale = kMaxDrawScale;
    EUIResizerMode mResizerMode = EUIResizerMode::Scale;
    bool mLayoutOnResize = false;

    std::vector<std::unique_ptr<IControl>> mControls;
    std::map<int, Capture> mCaptured;  // by pointer id
    IControl* mMouseOver = nullptr;
    bool mEnableMouseOver = false;
    float mMouseDownX = -1.f, mMouseDownY = -1.f;

    ECursor mCursor = ECursor::ARROW;
    bool mCursorHidden = false;

    IControl* mTextEntryControl = nullptr;
    int mTextEntryValIdx = 0;
    IRECT mTextEntryBounds;
    IText mTextEntryStyle;
    std::string mTextEntryString;
    int mTextEntryMaxLength = 0;
    bool mTextEntrySelected = false;

    std::string mBundleID, mAppGroupID;
    ResourceFolders mResourceFolders;
    float mImageDrawScale;  // the draw scale the images are held for
    std::map<std::shared_ptr<const BitmapImage>, std::shared_ptr<const APIBitmap>> mImagePixels;

    cairo_surface_t* mSurface = nullptr;
    cairo_t* mContext = nullptr;  // only while Draw runs

protected:
    void SetResourceFolders(const ResourceFolders& folders) {
        const std::string sub = mResourceFolders.sharedSubfolder;
        mResourceFolders = folders;
        if (mResourceFolders.sharedSubfolder.empty())
            mResourceFolders.sharedSubfolder = sub;
    }
};

// Defined by each back end (headless, X11): the graphics context of this
// platform. Ownership passes to the caller.
IGraphics* MakePlatformGraphics(IGEditorDelegate& dlg, int w, int h, int fps, float scale);

}  // namespace iplug::igraphics
