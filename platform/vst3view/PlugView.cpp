#include "vst3view/PlugView.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <limits>
#include <utility>

#include "igraphics/IGraphics.h"
#include "iplug/IParam.h"
#include "vst3/RunLoopHandler.h"

using namespace Steinberg;

namespace iplug {
namespace {

// A host's rectangle may hold any four int32 (left INT32_MIN, right INT32_MAX),
// so its width or height need not fit an int32. Taken in 64 bits and bounded
// to what an X11 window can have, no arithmetic on them can overflow.
constexpr int64 kMaxViewExtent = 32767;
int Extent(int32 from, int32 to) { return int(std::clamp<int64>(int64(to) - int64(from), 0, kMaxViewExtent)); }
int Width(const ViewRect& r) { return Extent(r.left, r.right); }
int Height(const ViewRect& r) { return Extent(r.top, r.bottom); }

}  // namespace

// Marks a host call into this view, so that a size request made meanwhile
// waits for the next timer tick instead of re-entering the host.
struct PlugView::HostCall {
    explicit HostCall(PlugView& v) : view(v) { ++view.mHostCallDepth; }
    ~HostCall() { --view.mHostCallDepth; }
    PlugView& view;
};

PlugView::PlugView(igraphics::IGEditorDelegate& delegate, FUnknown* owner, PlugViewListener* listener)
    : mDelegate(delegate), mOwner(owner), mListener(listener) {
    if (mOwner)
        mOwner->addRef();
    int w = 0, h = 0;
    EditorSize(w, h);
    mSize = ViewRect{0, 0, w, h};
}

IPlugView* PlugView::Make(igraphics::IGEditorDelegate& delegate, FUnknown* owner, PlugViewListener* listener) {
    return new PlugView(delegate, owner, listener);
}

PlugView::~PlugView() {
    *mAlive = false;
    Detach();
    if (mOwner)
        mOwner->release();
}

tresult PlugView::queryInterface(const TUID queriedIid, void** obj) {
    if (!obj)
        return kInvalidArgument;
    if (FUnknown::iid.matches(queriedIid) || IPlugView::iid.matches(queriedIid)) {
        addRef();
        *obj = static_cast<IPlugView*>(this);
        return kResultOk;
    }
    *obj = nullptr;
    return kNoInterface;
}

uint32 PlugView::addRef() { return ++mReferences; }

uint32 PlugView::release() {
    const uint32 left = --mReferences;
    if (left == 0)
        delete this;
    return left;
}

tresult PlugView::isPlatformTypeSupported(FIDString type) {
    return type && std::strcmp(type, kPlatformTypeX11EmbedWindowID) == 0 ? kResultTrue : kResultFalse;
}

igraphics::IGraphics* PlugView::OurEditor() const {
    // Another view of the same instance may have opened the delegate's editor
    // since (the delegate closes ours then, and UnregisterTimer forgets it).
    return mEditor && mDelegate.GetUI() == mEditor ? mEditor : nullptr;
}

void PlugView::EditorSize(int& width, int& height) const {
    if (const igraphics::IGraphics* g = OurEditor()) {
        width = g->WindowWidth();
        height = g->WindowHeight();
        return;
    }
    const float s = mDelegate.GetEditorScale();
    width = int(s * float(mDelegate.GetEditorWidth()));
    height = int(float(mDelegate.GetEditorHeight()) * s);
}

tresult PlugView::attached(void* parent, FIDString type) {
    HostCall call(*this);
    try {
        if (mAttached || !parent || isPlatformTypeSupported(type) != kResultTrue || !mFrame)
            return kResultFalse;
        mRunLoop = QueryHostInterface<Linux::IRunLoop>(mFrame);
        if (!mRunLoop)
            return kResultFalse;
        igraphics::X11EmbedParent embed;
        embed.window = reinterpret_cast<unsigned long>(parent);
        embed.embedder = this;
        if (!mDelegate.OpenWindow(&embed)) {
            mDelegate.CloseWindow();
            Detach();
            return kResultFalse;
        }
        mEditor = mDelegate.GetUI();
        mAttached = true;
        if (mListener)
            mListener->OnEditorView(*this, true);
        mShownValues.assign(std::size_t(std::max(0, mDelegate.NParams())), -1.0);
        ShowParameterChanges();
        if (mHasHostSize) {
            mHasHostSize = false;
            mDelegate.OnParentWindowResize(Width(mSize), Height(mSize));
        }
        int w = 0, h = 0;
        EditorSize(w, h);
        mSize = ViewRect{0, 0, w, h};
        return kResultOk;
    } catch (...) {
        if (OurEditor())
            mDelegate.CloseWindow();
        Detach();
        return kResultFalse;
    }
}

tresult PlugView::removed() {
    HostCall call(*this);
    try {
        if (!mAttached)
            return kResultFalse;
        Detach();
        return kResultOk;
    } catch (...) {
        return kResultFalse;
    }
}

void PlugView::Detach() {
    // The delegate ends gestures and capture, remembers size and scale, and the
    // back end unregisters from the run loop and closes its window and
    // connection, all before the host destroys the parent window.
    if (OurEditor())
        mDelegate.CloseWindow();
    if (mAttached && mListener)
        mListener->OnEditorView(*this, false);
    mEditor = nullptr;
    UnregisterTimer();
    UnregisterFd();
    if (mRunLoop)
        mRunLoop->release();
    mRunLoop = nullptr;
    mAttached = false;
    mHasPendingResize = false;
}

tresult PlugView::onWheel(float distance) {
    try {
        igraphics::IGraphics* g = OurEditor();
        if (!g)
            return kResultFalse;
        g->OnHostWheel(distance);
        return kResultTrue;
    } catch (...) {
        return kResultFalse;
    }
}

namespace {

// The host's virtual key codes for the keys typed entry uses (0: none).
int HostKey(char16 key, int16 keyCode) {
    constexpr int16 kVirtualBack = 1, kVirtualReturn = 4, kVirtualEscape = 6, kVirtualEnter = 19;
    if (keyCode == kVirtualReturn || keyCode == kVirtualEnter || key == u'\r' || key == u'\n')
        return igraphics::IGraphics::kKeyReturn;
    if (keyCode == kVirtualEscape || key == 27)
        return igraphics::IGraphics::kKeyEscape;
    if (keyCode == kVirtualBack || key == 8)
        return igraphics::IGraphics::kKeyBackspace;
    return igraphics::IGraphics::kKeyNone;
}

}  // namespace

tresult PlugView::onKeyDown(char16 key, int16 keyCode, int16) {
    try {
        igraphics::IGraphics* g = OurEditor();
        const int hostKey = HostKey(key, keyCode);
        return g && g->OnHostKey(hostKey == igraphics::IGraphics::kKeyNone ? key : u'\0', hostKey) ? kResultTrue
                                                                                                   : kResultFalse;
    } catch (...) {
        return kResultFalse;
    }
}

tresult PlugView::onKeyUp(char16, int16, int16) {
    igraphics::IGraphics* g = OurEditor();
    return g && g->GetControlInTextEntry() ? kResultTrue : kResultFalse;
}

tresult PlugView::getSize(ViewRect* size) {
    if (!size)
        return kInvalidArgument;
    try {
        if (mAttached) {
            *size = mSize;
        } else {
            int w = 0, h = 0;
            EditorSize(w, h);
            *size = ViewRect{0, 0, w, h};
        }
        return kResultOk;
    } catch (...) {
        return kResultFalse;
    }
}

tresult PlugView::onSize(ViewRect* newSize) {
    if (!newSize)
        return kInvalidArgument;
    HostCall call(*this);
    try {
        mSize = *newSize;
        if (!OurEditor()) {
            mHasHostSize = true;
            return kResultOk;
        }
        mDelegate.OnParentWindowResize(Width(*newSize), Height(*newSize));
        return kResultOk;
    } catch (...) {
        return kResultFalse;
    }
}

tresult PlugView::onFocus(TBool) { return kResultOk; }

tresult PlugView::setFrame(IPlugFrame* frame) {
    // Borrowed, as hosts expect: the frame outlives the view's attachment.
    mFrame = frame;
    return kResultOk;
}

tresult PlugView::canResize() { return mDelegate.GetHostResizeEnabled() ? kResultTrue : kResultFalse; }

tresult PlugView::checkSizeConstraint(ViewRect* rect) {
    if (!rect)
        return kInvalidArgument;
    int w = Width(*rect), h = Height(*rect);
    (void)mDelegate.ConstrainEditorResize(w, h);
    // The corner keeps its place unless the size would carry the far edge
    // beyond int32; then the rectangle moves back by the difference.
    rect->left = std::min(rect->left, std::numeric_limits<int32>::max() - w);
    rect->top = std::min(rect->top, std::numeric_limits<int32>::max() - h);
    rect->right = rect->left + w;
    rect->bottom = rect->top + h;
    return kResultTrue;
}

// ---- the run loop, for the back end

bool PlugView::RegisterFd(int fd, std::function<void()> onReadable) {
    UnregisterFd();
    if (!mRunLoop)
        return false;
    mFdHandler = new RunLoopHandler(std::move(onReadable));
    if (mRunLoop->registerEventHandler(mFdHandler, fd) != kResultOk) {
        mFdHandler->release();
        mFdHandler = nullptr;
        return false;
    }
    return true;
}

void PlugView::UnregisterFd() {
    if (!mFdHandler)
        return;
    mFdHandler->Clear();
    if (mRunLoop)
        mRunLoop->unregisterEventHandler(mFdHandler);
    mFdHandler->release();
    mFdHandler = nullptr;
}

bool PlugView::RegisterTimer(unsigned milliseconds, std::function<void()> onTimer) {
    UnregisterTimer();
    if (!mRunLoop)
        return false;
    mTimerHandler = new RunLoopHandler([this, alive = mAlive, timer = std::move(onTimer)] {
        // The host may remove (or release) the view from inside resizeView.
        FlushPendingResize();
        if (!*alive || !mTimerHandler)
            return;
        ShowParameterChanges();
        if (mListener)
            mListener->OnEditorTimer();
        // The listener may have told the host something that removed the view.
        if (!*alive || !mTimerHandler)
            return;
        timer();
    });
    if (mRunLoop->registerTimer(mTimerHandler, milliseconds) != kResultOk) {
        mTimerHandler->release();
        mTimerHandler = nullptr;
        return false;
    }
    return true;
}

void PlugView::UnregisterTimer() {
    // Only a closing editor unregisters its timer: whoever closed it (another
    // view of the instance opening one, say), it is not ours to close any more.
    // Its address may well be the next editor's, so it is forgotten here.
    mEditor = nullptr;
    if (!mTimerHandler)
        return;
    mTimerHandler->Clear();
    if (mRunLoop)
        mRunLoop->unregisterTimer(mTimerHandler);
    mTimerHandler->release();
    mTimerHandler = nullptr;
}

void PlugView::RequestViewResize(int width, int height) {
    mPendingWidth = width;
    mPendingHeight = height;
    mHasPendingResize = true;
    if (mHostCallDepth == 0 && !mInResizeView)
        FlushPendingResize();
}

void PlugView::ShowParameterChanges() {
    if (!OurEditor())
        return;
    for (std::size_t i = 0; i < mShownValues.size(); ++i) {
        const iplug::IParam* param = mDelegate.GetParam(int(i));
        if (!param)
            continue;
        const double value = param->GetNormalized();
        if (value == mShownValues[i])
            continue;
        mShownValues[i] = value;
        mDelegate.SendParameterValueFromDelegate(int(i), value, true);
    }
}

void PlugView::FlushPendingResize() {
    if (!mHasPendingResize || !mFrame || !mAttached || mInResizeView)
        return;
    mHasPendingResize = false;
    ViewRect rect{0, 0, mPendingWidth, mPendingHeight};
    mInResizeView = true;
    // The host answers with onSize, usually from inside this call.
    const tresult result = mFrame->resizeView(this, &rect);
    mInResizeView = false;
    (void)result;
}

}  // namespace iplug
