#pragma once
// The editor's view as a VST3 host sees it (IPlugView) on Linux: an X11 child
// window inside the host's window. It opens and closes the editor through the
// toolkit's editor delegate, answers the host's size questions, passes the
// host's resizes on, and lends the toolkit the host's run loop and the way to
// ask the host for a new size.

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

#include "igraphics/IGEditorDelegate.h"
#include "vst3/PlugViewListener.h"
#include "vst3/VST3Abi.h"
#include "igraphics/x11/X11Embedding.h"

namespace iplug {

class RunLoopHandler;

class PlugView final : public Steinberg::IPlugView, public igraphics::X11Embedder {
public:
    // owner: the object the view belongs to (the plug-in); the view keeps a
    // reference to it for its whole life. The view starts with one reference,
    // the caller's. listener (may be null) must live as long as owner.
    PlugView(igraphics::IGEditorDelegate& delegate, Steinberg::FUnknown* owner, PlugViewListener* listener = nullptr);
    PlugView(const PlugView&) = delete;
    PlugView& operator=(const PlugView&) = delete;

    // FUnknown: FUnknown and IPlugView. Never throws.
    Steinberg::tresult queryInterface(const Steinberg::TUID queriedIid, void** obj) override;
    Steinberg::uint32 addRef() override;
    Steinberg::uint32 release() override;

    // IPlugView, [UI thread], each catches everything.
    // Only "X11EmbedWindowID".
    Steinberg::tresult isPlatformTypeSupported(Steinberg::FIDString type) override;
    // Needs the run loop of the frame given to setFrame; creates our child of
    // parent and opens the editor in it. A size the host set before applies now.
    Steinberg::tresult attached(void* parent, Steinberg::FIDString type) override;
    // Ends gestures and capture, closes the editor (remembering its size and
    // scale) and destroys the window and the connection.
    Steinberg::tresult removed() override;
    Steinberg::tresult onWheel(float distance) override;
    // Consumed (kResultTrue) only while typed entry is open, so that the host
    // keeps its shortcuts.
    Steinberg::tresult onKeyDown(Steinberg::char16 key, Steinberg::int16 keyCode, Steinberg::int16 modifiers) override;
    Steinberg::tresult onKeyUp(Steinberg::char16 key, Steinberg::int16 keyCode, Steinberg::int16 modifiers) override;
    // Before attached: the size the editor will open with (the size it had
    // when it last closed, else the design size at scale 1). While attached:
    // the size the host last agreed to.
    Steinberg::tresult getSize(Steinberg::ViewRect* size) override;
    // The host's new size; before attached it is kept for the opening.
    Steinberg::tresult onSize(Steinberg::ViewRect* newSize) override;
    Steinberg::tresult onFocus(Steinberg::TBool state) override;
    Steinberg::tresult setFrame(Steinberg::IPlugFrame* frame) override;
    Steinberg::tresult canResize() override;
    // Clamps the rectangle's size to the editor's limits (240..2160 x 154..1392).
    Steinberg::tresult checkSizeConstraint(Steinberg::ViewRect* rect) override;

    // X11Embedder, for the toolkit's X11 back end.
    bool RegisterFd(int fd, std::function<void()> onReadable) override;
    void UnregisterFd() override;
    bool RegisterTimer(unsigned milliseconds, std::function<void()> onTimer) override;
    void UnregisterTimer() override;
    // Asks the frame at once, except inside a host call to this view or inside
    // the frame's own resizeView: then at the next timer tick.
    void RequestViewResize(int width, int height) override;

    bool IsAttached() const { return mAttached; }

    // A new view, as a PlugViewFactory: what the bundle gives the plug-in
    // (IPlugVST3::SetViewFactory).
    static Steinberg::IPlugView* Make(igraphics::IGEditorDelegate& delegate, Steinberg::FUnknown* owner,
                                      PlugViewListener* listener);

private:
    ~PlugView();
    struct HostCall;

    void FlushPendingResize();
    // Moves the controls of parameters whose value changed elsewhere (host
    // automation inside process, which never reaches the editor itself).
    void ShowParameterChanges();
    void Detach();
    igraphics::IGraphics* OurEditor() const;
    void EditorSize(int& width, int& height) const;

    std::atomic<Steinberg::uint32> mReferences{1};
    std::shared_ptr<bool> mAlive = std::make_shared<bool>(true);  // false once destroyed
    igraphics::IGEditorDelegate& mDelegate;
    Steinberg::FUnknown* mOwner;
    PlugViewListener* mListener;
    Steinberg::IPlugFrame* mFrame = nullptr;
    Steinberg::Linux::IRunLoop* mRunLoop = nullptr;
    RunLoopHandler* mFdHandler = nullptr;
    RunLoopHandler* mTimerHandler = nullptr;
    igraphics::IGraphics* mEditor = nullptr;  // the editor this view opened
    bool mAttached = false;
    int mHostCallDepth = 0;
    bool mInResizeView = false;
    bool mHasPendingResize = false;
    int mPendingWidth = 0, mPendingHeight = 0;
    bool mHasHostSize = false;         // an onSize before attached
    Steinberg::ViewRect mSize;         // the size the host last agreed to
    std::vector<double> mShownValues;  // normalized, per parameter
};

}  // namespace iplug
