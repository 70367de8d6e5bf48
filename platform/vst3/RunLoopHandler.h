#pragma once
// The plug-in's side of the host's run loop (Linux IRunLoop), and how it
// asks host objects for their interfaces.

#include <atomic>
#include <functional>
#include <utility>

#include "vst3/VST3Abi.h"

namespace iplug {

// Asks a host object for an interface: the interface with a reference the
// caller releases, or null when the object is null or refuses.
template <class Interface>
Interface* QueryHostInterface(Steinberg::FUnknown* object) {
    Steinberg::TUID iid;
    Interface::iid.toTUID(iid);
    void* out = nullptr;
    return object && object->queryInterface(iid, &out) == Steinberg::kResultOk ? static_cast<Interface*>(out) : nullptr;
}

// The object registered with a host's run loop: an event handler and a timer
// handler in one, reference counted, calling back while registered. A host
// may call it once more after unregistering; the cleared callback then does
// nothing.
class RunLoopHandler final : public Steinberg::Linux::IEventHandler, public Steinberg::Linux::ITimerHandler {
public:
    // Starts with one reference, the caller's.
    explicit RunLoopHandler(std::function<void()> callback) : mCallback(std::move(callback)) {}

    Steinberg::tresult queryInterface(const Steinberg::TUID queriedIid, void** obj) override {
        using namespace Steinberg;
        if (!obj)
            return kInvalidArgument;
        if (FUnknown::iid.matches(queriedIid) || Linux::IEventHandler::iid.matches(queriedIid)) {
            *obj = static_cast<Linux::IEventHandler*>(this);
        } else if (Linux::ITimerHandler::iid.matches(queriedIid)) {
            *obj = static_cast<Linux::ITimerHandler*>(this);
        } else {
            *obj = nullptr;
            return kNoInterface;
        }
        addRef();
        return kResultOk;
    }
    Steinberg::uint32 addRef() override { return ++mReferences; }
    Steinberg::uint32 release() override {
        const Steinberg::uint32 left = --mReferences;
        if (left == 0)
            delete this;
        return left;
    }

    void onFDIsSet(Steinberg::Linux::FileDescriptor) override { Call(); }
    void onTimer() override { Call(); }
    void Clear() { mCallback = nullptr; }

private:
    ~RunLoopHandler() = default;
    void Call() {
        // The callback may unregister (and so clear) itself: run a copy, and keep
        // this object alive meanwhile.
        if (!mCallback)
            return;
        addRef();
        try {
            const std::function<void()> callback = mCallback;
            callback();
        } catch (...) {
            // Nothing may leave a host callback.
        }
        release();
    }

    std::atomic<Steinberg::uint32> mReferences{1};
    std::function<void()> mCallback;
};

}  // namespace iplug
