#pragma once

// The host's side of the VST3 binary interface, for our own test hosts and the
// offline host: a loaded module, a byte stream, parameter-change lists and the
// host application object. Built on the same declarations as the plug-in, so a
// wrong declaration shows up when these drive a module we did not write.

#include "vst3/Utf16.h"
#include "vst3/VST3Abi.h"

#include <atomic>
#include <chrono>
#include <cstddef>
#include <deque>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace vst3host {

using namespace Steinberg;

// FUnknown for objects the host owns on its stack or as members: counts
// references (so a test can see what the plug-in kept) but never deletes.
template <class Interface>
class HostObject : public Interface {
public:
    tresult queryInterface(const TUID queriedIid, void** obj) override {
        if (obj == nullptr)
            return kInvalidArgument;
        if (FUnknown::iid.matches(queriedIid) || Interface::iid.matches(queriedIid)) {
            addRef();
            *obj = static_cast<Interface*>(this);
            return kResultOk;
        }
        *obj = nullptr;
        return kNoInterface;
    }
    uint32 addRef() override { return ++references; }
    uint32 release() override { return --references; }
    uint32 referenceCount() const { return references.load(); }

protected:
    std::atomic<uint32> references{1};
};

// A stream over a byte vector. `windowOffset` bytes of foreign header sit in
// front of the plug-in's data, as in Ardour's chunk (its stream starts at 48);
// reads deliver at most `maxChunk` bytes each.
class MemoryStream final : public HostObject<IBStream> {
public:
    explicit MemoryStream(std::vector<uint8> contents = {}, std::size_t windowOffset = 0);

    tresult read(void* buffer, int32 numBytes, int32* numBytesRead) override;
    tresult write(void* buffer, int32 numBytes, int32* numBytesWritten) override;
    tresult seek(int64 pos, int32 mode, int64* result) override;
    tresult tell(int64* pos) override;

    // The plug-in's bytes: everything after the window offset.
    std::vector<uint8> payload() const;
    void rewindToWindow() { position = start; }

    std::size_t maxChunk = SIZE_MAX;
    int reads = 0;
    int writes = 0;

private:
    std::vector<uint8> bytes;
    std::size_t start;
    std::size_t position;
};

// One parameter's points within a block. Capacity is fixed at construction,
// so adding points during processing never allocates.
class ParamValueQueue final : public HostObject<Vst::IParamValueQueue> {
public:
    ParamValueQueue(Vst::ParamID id, std::size_t capacity);

    Vst::ParamID getParameterId() override { return id; }
    int32 getPointCount() override { return count; }
    tresult getPoint(int32 index, int32& sampleOffset, Vst::ParamValue& value) override;
    tresult addPoint(int32 sampleOffset, Vst::ParamValue value, int32& index) override;

    // Reuse for another parameter; keeps its storage.
    void reuse(Vst::ParamID newId) {
        id = newId;
        count = 0;
    }

private:
    struct Point {
        int32 offset;
        Vst::ParamValue value;
    };
    Vst::ParamID id;
    std::vector<Point> points;
    int32 count = 0;
};

class ParameterChanges final : public HostObject<Vst::IParameterChanges> {
public:
    explicit ParameterChanges(std::size_t maxQueues = 16, std::size_t pointsPerQueue = 64);

    int32 getParameterCount() override { return used; }
    Vst::IParamValueQueue* getParameterData(int32 index) override;
    Vst::IParamValueQueue* addParameterData(const Vst::ParamID& id, int32& index) override;

    // Convenience for hosts: add one point for `id`.
    void add(Vst::ParamID id, int32 sampleOffset, Vst::ParamValue value);
    void clear();

private:
    std::deque<ParamValueQueue> queues;  // a deque: its elements never move
    int32 used = 0;
};

class HostApplication final : public HostObject<Vst::IHostApplication> {
public:
    explicit HostApplication(std::u16string hostName) : name(std::move(hostName)) {}
    tresult getName(Vst::String128 out) override;
    tresult createInstance(TUID, TUID, void** obj) override;
    int nameQueries = 0;

private:
    std::u16string name;
};

// A menu a ComponentHandler made for the plug-in; it notes what became of it.
class ContextMenu final : public Vst::IContextMenu {
public:
    struct Record {
        IPlugView* view = nullptr;
        bool forParameter = false;  // a parameter id was given
        Vst::ParamID paramId = 0;
        std::vector<std::pair<int32, int32>> popups;  // where popup was called, in view coordinates
        bool released = false;                        // the plug-in let the menu go
    };
    explicit ContextMenu(Record& noteTo) : record(noteTo) {}

    tresult queryInterface(const TUID queriedIid, void** obj) override;
    uint32 addRef() override { return ++references; }
    uint32 release() override;
    int32 getItemCount() override { return 0; }
    tresult getItem(int32, Item&, Vst::IContextMenuTarget**) override { return kResultFalse; }
    tresult addItem(const Item&, Vst::IContextMenuTarget*) override { return kResultOk; }
    tresult removeItem(const Item&, Vst::IContextMenuTarget*) override { return kResultOk; }
    tresult popup(int32 x, int32 y) override;

private:
    ~ContextMenu() = default;
    std::atomic<uint32> references{1};
    Record& record;
};

// The host's component handler: counts the plug-in's calls, offers context
// menus (IComponentHandler3) unless told not to, and lends a run loop
// (IRunLoop) when one is set. Owned by the host; never deletes itself.
class ComponentHandler final : public Vst::IComponentHandler, public Vst::IComponentHandler3 {
public:
    tresult queryInterface(const TUID queriedIid, void** obj) override;
    uint32 addRef() override { return ++references; }
    uint32 release() override { return --references; }
    uint32 referenceCount() const { return references.load(); }

    tresult beginEdit(Vst::ParamID) override {
        ++begins;
        return kResultOk;
    }
    tresult performEdit(Vst::ParamID, Vst::ParamValue) override {
        ++performs;
        return kResultOk;
    }
    tresult endEdit(Vst::ParamID) override {
        ++ends;
        return kResultOk;
    }
    tresult restartComponent(int32 flags) override;
    Vst::IContextMenu* createContextMenu(IPlugView* plugView, const Vst::ParamID* paramID) override;

    std::atomic<int> begins{0}, performs{0}, ends{0}, restarts{0};
    int32 lastRestartFlags = 0;
    // Called from restartComponent (a host re-reads values there).
    std::function<void(int32 flags)> onRestart;
    bool offersContextMenus = true;
    Linux::IRunLoop* runLoop = nullptr;
    std::deque<ContextMenu::Record> menus;  // one per createContextMenu; a deque: records never move

private:
    std::atomic<uint32> references{1};
};

// The host's run loop: registered handlers are called from Iterate on the
// calling thread. Handlers may (un)register from inside their callbacks.
class RunLoop final : public Linux::IRunLoop {
public:
    RunLoop() = default;
    ~RunLoop();
    RunLoop(const RunLoop&) = delete;
    RunLoop& operator=(const RunLoop&) = delete;

    tresult queryInterface(const TUID queriedIid, void** obj) override;
    uint32 addRef() override { return 2; }  // lives as long as its owner
    uint32 release() override { return 1; }
    tresult registerEventHandler(Linux::IEventHandler* handler, Linux::FileDescriptor fd) override;
    tresult unregisterEventHandler(Linux::IEventHandler* handler) override;
    tresult registerTimer(Linux::ITimerHandler* handler, Linux::TimerInterval milliseconds) override;
    tresult unregisterTimer(Linux::ITimerHandler* handler) override;

    // Waits at most maxWaitMs for a readable descriptor or a due timer and runs
    // what is ready.
    void Iterate(int maxWaitMs);
    // Iterates for the given time.
    void RunFor(int milliseconds);
    // Iterates until done() or the timeout; returns done().
    bool RunUntil(const std::function<bool()>& done, int timeoutMs);

    std::size_t EventHandlerCount() const { return mFds.size(); }
    std::size_t TimerCount() const { return mTimers.size(); }
    // Intervals the timers were registered with, in milliseconds.
    std::vector<Linux::TimerInterval> TimerIntervals() const;

private:
    using Clock = std::chrono::steady_clock;
    struct Fd {
        Linux::IEventHandler* handler;
        int fd;
    };
    struct Timer {
        Linux::ITimerHandler* handler;
        Linux::TimerInterval interval;
        Clock::time_point due;
    };
    std::vector<Fd> mFds;
    std::vector<Timer> mTimers;
};

// A bundle loaded the way a host loads it: dlopen of
// <bundle>/Contents/x86_64-linux/<name>.so, ModuleEntry, GetPluginFactory.
// The destructor releases the factory, calls ModuleExit and unloads.
class Module {
public:
    // Throws std::runtime_error with the reason when any step fails.
    explicit Module(const std::filesystem::path& bundle);
    ~Module();
    Module(const Module&) = delete;
    Module& operator=(const Module&) = delete;

    IPluginFactory* factory() const { return pluginFactory; }
    // The raw exports, for tests of the entry points themselves.
    using GetFactoryProc = IPluginFactory* (*)();
    using EntryProc = bool (*)(void*);
    using ExitProc = bool (*)();
    GetFactoryProc getPluginFactory = nullptr;
    EntryProc moduleEntry = nullptr;
    ExitProc moduleExit = nullptr;

    static std::filesystem::path moduleFile(const std::filesystem::path& bundle);

private:
    void* handle = nullptr;
    IPluginFactory* pluginFactory = nullptr;
};

// One instance of a module's effect class, driven as a host drives it: created
// as a component, initialized as component and as controller, handler set.
class Instance {
public:
    // Throws std::runtime_error when any step fails.
    Instance(IPluginFactory* factory, const char8* classId, Vst::IHostApplication& host);
    ~Instance();
    Instance(const Instance&) = delete;
    Instance& operator=(const Instance&) = delete;

    // setupProcessing, setBusArrangements (nIn -> nOut channels, mono as
    // kSpeakerM), setActive(1), setProcessing(1). Throws on a refusal.
    void start(double sampleRate, int32 maxBlock, int32 sampleSize, int32 nIn, int32 nOut);
    // setProcessing(0), setActive(0); harmless when not started.
    void stop();

    // One block through IAudioProcessor::process with one bus per side.
    tresult process32(float** in, int32 nIn, float** out, int32 nOut, int32 nFrames,
                      Vst::IParameterChanges* changes = nullptr);
    tresult process64(double** in, int32 nIn, double** out, int32 nOut, int32 nFrames,
                      Vst::IParameterChanges* changes = nullptr);

    Vst::IComponent* component = nullptr;
    Vst::IAudioProcessor* processor = nullptr;
    Vst::IEditController* controller = nullptr;
    Vst::IUnitInfo* unitInfo = nullptr;
    ComponentHandler handler;
    int32 processMode = Vst::kRealtime;  // for the next start()

private:
    void teardown();
    tresult processBlock(Vst::AudioBusBuffers& in, Vst::AudioBusBuffers& out, int32 sampleSize, int32 nFrames,
                         Vst::IParameterChanges* changes);
    bool started = false;
};

// The first class of the factory in category "Audio Module Class"; throws
// when there is none.
PClassInfo2 findEffectClass(IPluginFactory* factory);

// Asks object for the interface T; null when it refuses.
template <class T>
T* queryFace(FUnknown* object) {
    TUID iid;
    T::iid.toTUID(iid);
    void* out = nullptr;
    return object != nullptr && object->queryInterface(iid, &out) == kResultOk ? static_cast<T*>(out) : nullptr;
}

std::string toUtf8(const char16* text);
void copyUtf16(Vst::String128 out, const std::u16string& text);

}  // namespace vst3host
