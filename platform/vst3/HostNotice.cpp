#include "vst3/HostNotice.h"

#include "vst3/RunLoopHandler.h"

namespace iplug {

using namespace Steinberg;

HostNotice::~HostNotice() { SetHandler(nullptr); }

void HostNotice::SetHandler(Vst::IComponentHandler* handler) {
    StopTimer();
    if (handler != nullptr)
        handler->addRef();
    if (mHandler != nullptr)
        mHandler->release();
    mHandler = handler;
    mUIThread.store(std::this_thread::get_id(), std::memory_order_relaxed);
    try {
        StartTimer();
    } catch (...) {
        // Without the timer the host hears of replaced values at its next reading call.
    }
}

void HostNotice::ValuesReplaced(bool changed) {
    // A value re-applied unchanged (a host that sets the same program again
    // from inside its restartComponent) gives the host nothing to read.
    if (changed)
        mStale.store(true, std::memory_order_release);
    TellInsideHostCallIfAllowed();
}

void HostNotice::ReadingCall() {
    if (!mStale.load(std::memory_order_acquire) || mHostEditDepth.load(std::memory_order_relaxed) > 0 || !OnUIThread())
        return;
    // On the UI thread from here on, where the members below live.
    if (mTimer != nullptr || mEditorOpen)
        return;
    try {
        TellHost();
    } catch (...) {
        // Nothing may leave a host call.
    }
}

bool HostNotice::TellBeforeStaleWriteBack() {
    // Ardour 7.3's own edits reach the plug-in inside process; its
    // setParamNormalized for these parameters only writes back the copy it
    // holds, which a pending notice has yet to refresh.
    if (!mArdour || !mStale.load(std::memory_order_acquire) || !OnUIThread())
        return false;
    return TellHost();
}

void HostNotice::TellInsideHostCallIfAllowed() {
    if (!mArdour && OnUIThread())
        TellHost();
}

bool HostNotice::TellHost() {
    // The stale mark stays until a handler can hear of it.
    if (mRestartDepth.load(std::memory_order_relaxed) > 0 || mHandler == nullptr ||
        !mStale.load(std::memory_order_acquire) || !mStale.exchange(false, std::memory_order_acq_rel))
        return false;
    struct Depth {
        std::atomic<int>& depth;
        explicit Depth(std::atomic<int>& d) : depth(d) { ++depth; }
        ~Depth() { --depth; }
    } restart(mRestartDepth);
    mHandler->restartComponent(Vst::kParamValuesChanged);
    return true;
}

void HostNotice::StartTimer() {
    mRunLoop = QueryHostInterface<Linux::IRunLoop>(mHandler);
    if (mRunLoop == nullptr)
        return;
    mTimer = new RunLoopHandler([this] { Tick(); });
    if (mRunLoop->registerTimer(mTimer, kIntervalMs) != kResultOk) {
        mTimer->release();
        mTimer = nullptr;
        mRunLoop->release();
        mRunLoop = nullptr;
    }
}

void HostNotice::StopTimer() {
    if (mTimer != nullptr) {
        mTimer->Clear();
        if (mRunLoop != nullptr)
            mRunLoop->unregisterTimer(mTimer);
        mTimer->release();
        mTimer = nullptr;
    }
    if (mRunLoop != nullptr) {
        mRunLoop->release();
        mRunLoop = nullptr;
    }
}

}  // namespace iplug
