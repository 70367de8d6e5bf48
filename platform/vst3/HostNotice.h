#pragma once
// Telling the host that values it holds were replaced.

#include "vst3/VST3Abi.h"

#include <atomic>
#include <thread>

namespace iplug {

class RunLoopHandler;

// Tells a host that values it holds were replaced (a program change, a state
// restore), so that it reads every one again: restartComponent with
// kParamValuesChanged, once per replacement that changed a value, on the
// host's UI thread only (the thread that gave us the component handler), and
// never from inside this instance's call into the host's restartComponent.
//
// When: inside the host's own call that replaced the values, where it may be
// told there; otherwise (Ardour, calls from another thread, no handler yet)
// later on the UI thread, by the first of: the open editor's timer, our timer
// on the handler's run loop when it lends one, the host's next reading call.
//
// One per plug-in instance; the guards are the instance's own, so a host that
// changes another instance from inside this one's restartComponent hears of
// that from the other.
class HostNotice {
public:
    HostNotice() = default;
    ~HostNotice();
    HostNotice(const HostNotice&) = delete;
    HostNotice& operator=(const HostNotice&) = delete;

    // [initialize] Ardour (7.3) deadlocks when told inside its own calls (it
    // holds its lock around its program change), and writes back its own
    // copy of a value before it hands it out (its get_parameter).
    void SetHostIsArdour(bool ardour) { mArdour = ardour; }
    // [UI thread] The host's component handler (a reference is kept), or null
    // (at terminate too). The calling thread is the host's UI thread from now
    // on; our timer runs on the handler's run loop when it lends one.
    void SetHandler(Steinberg::Vst::IComponentHandler* handler);
    // [UI thread] An editor opened or closed; its timer ticks meanwhile.
    void SetEditorOpen(bool open) { mEditorOpen = open; }

    // [after every value, the host-facing values and the editor are in place]
    // Values the host holds were replaced; `changed`: at least one of them now
    // differs from before, and only then are they marked stale. A stale mark
    // goes out inside this call where that is allowed.
    void ValuesReplaced(bool changed);
    // [the controller face of a host's restore] A notice still pending goes
    // out now, where the host may be told inside its call.
    void ComponentStateReceived() { TellInsideHostCallIfAllowed(); }
    // [start of the host's reading calls: getParamNormalized,
    // getParamStringByValue, getState] A notice still pending goes out now,
    // unless a timer of ours or of the editor will send it, this is not the
    // UI thread, or a host edit is in progress (the host may hold its own
    // locks there).
    void ReadingCall();
    // [a tick of our timer or of the editor's, on the UI thread]
    void Tick() { TellHost(); }
    // [start of the host's setParamNormalized for one of the plug-in's own
    // parameters, inside its HostEdit] Ardour writes its own copy of a value
    // back before it reads it: while a notice is pending on its UI thread, it
    // is told first (so it takes the new values), and true is returned: the
    // value written predates the replacement and is not to be applied.
    // Otherwise false.
    bool TellBeforeStaleWriteBack();

    // A host edit in progress on this instance (setParamNormalized), for as
    // long as the object lives.
    class HostEdit {
    public:
        explicit HostEdit(HostNotice& notice) : mDepth(notice.mHostEditDepth) { ++mDepth; }
        ~HostEdit() { --mDepth; }
        HostEdit(const HostEdit&) = delete;
        HostEdit& operator=(const HostEdit&) = delete;

    private:
        std::atomic<int>& mDepth;
    };

private:
    // How often our timer on the handler's run loop looks for stale values.
    static constexpr unsigned kIntervalMs = 50;

    bool OnUIThread() const { return std::this_thread::get_id() == mUIThread.load(std::memory_order_relaxed); }
    // Where the host may be told inside its own call: every host but Ardour,
    // on its UI thread. JUCE reads its own copy of the values and makes no
    // further call after a program change, so it must be told inside that
    // very call.
    void TellInsideHostCallIfAllowed();
    // restartComponent when values are stale and a handler is set, unless
    // this instance is inside its call into the host's restartComponent.
    // Whether the host was told.
    bool TellHost();
    void StartTimer();
    void StopTimer();

    std::atomic<bool> mStale{false};
    bool mArdour = false;
    // The rest lives on the UI thread, but for the depths: host edits may come
    // from any thread.
    std::atomic<std::thread::id> mUIThread{};
    Steinberg::Vst::IComponentHandler* mHandler = nullptr;
    Steinberg::Linux::IRunLoop* mRunLoop = nullptr;
    RunLoopHandler* mTimer = nullptr;
    bool mEditorOpen = false;
    std::atomic<int> mHostEditDepth{0};
    std::atomic<int> mRestartDepth{0};
};

}  // namespace iplug
