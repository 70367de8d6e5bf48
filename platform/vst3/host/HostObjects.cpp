/*
 * Implements the host's side of the objects declared alongside: a windowed byte stream,
 * fixed-capacity parameter change queues, a host application, context menus that record their use,
 * a counting component handler, a poll-based run loop, a module loader and an effect instance
 * driver. Module loads a bundle's shared object and yields its factory, findEffectClass picks the
 * effect class, and Instance creates and initializes that class against a HostApplication and its
 * own ComponentHandler. start, process32 or process64, and stop then drive audio. When
 * ComponentHandler lends a RunLoop, the plug-in's handlers run only while the host thread calls
 * Iterate, RunFor or RunUntil.
 */
#include "vst3host/HostObjects.h"

#include <algorithm>
#include <cstring>
#include <dlfcn.h>
#include <poll.h>
#include <stdexcept>

namespace vst3host {

MemoryStream::MemoryStream(std::vector<uint8> contents, std::size_t windowOffset)
    : bytes(std::move(contents)), start(windowOffset), position(windowOffset) {
    // Contents shorter than the window offset are padded with 0xAB filler up to it, so start never
    // lies past the end; e.g. empty contents with offset 48 become 48 filler bytes and an empty
    // payload.
    if (bytes.size() < start)
        bytes.resize(start, 0xAB);  // a header the plug-in must not touch
}

tresult MemoryStream::read(void* buffer, int32 numBytes, int32* numBytesRead) {
    // Counted before the argument checks, so refused calls show up in reads too.
    ++reads;
    if (numBytes < 0 || buffer == nullptr)
        return kInvalidArgument;
    // position may lie past the end after a seek; then nothing is available and the read succeeds
    // with 0 bytes.
    const std::size_t available = position < bytes.size() ? bytes.size() - position : 0;
    // e.g. 100 bytes, window 48, position 48, request 80, maxChunk 32: min(80, 52, 32) gives 32
    // bytes, and the plug-in must read again for the rest.
    const std::size_t n = std::min({static_cast<std::size_t>(numBytes), available, maxChunk});
    if (n > 0)
        std::memcpy(buffer, bytes.data() + position, n);
    position += n;
    if (numBytesRead != nullptr)
        *numBytesRead = static_cast<int32>(n);
    return kResultOk;
}

tresult MemoryStream::write(void* buffer, int32 numBytes, int32* numBytesWritten) {
    ++writes;
    // A null buffer is accepted only for a zero-byte write.
    if (numBytes < 0 || (buffer == nullptr && numBytes > 0))
        return kInvalidArgument;
    const auto n = static_cast<std::size_t>(numBytes);
    // Writing past the end grows the vector, zero-filling any gap left by an earlier seek beyond
    // the end.
    if (bytes.size() < position + n)
        bytes.resize(position + n);
    if (n > 0)
        std::memcpy(bytes.data() + position, buffer, n);
    position += n;
    if (numBytesWritten != nullptr)
        *numBytesWritten = numBytes;
    return kResultOk;
}

tresult MemoryStream::seek(int64 pos, int32 mode, int64* result) {
    // Positions are relative to the window, as in a host's windowed stream.
    int64 base = 0;
    // e.g. a window at 48 over 100 bytes: kIBSeekEnd with pos 0 gives target 52 and position 100,
    // while kIBSeekSet with -1 gives kResultFalse without moving.
    if (mode == kIBSeekCur)
        base = static_cast<int64>(position - start);
    else if (mode == kIBSeekEnd)
        base = static_cast<int64>(bytes.size() - start);
    else if (mode != kIBSeekSet)
        return kInvalidArgument;
    const int64 target = base + pos;
    if (target < 0)
        return kResultFalse;
    // Targets past the end are accepted; reads there return nothing and writes extend the vector.
    position = start + static_cast<std::size_t>(target);
    if (result != nullptr)
        *result = target;
    return kResultOk;
}

tresult MemoryStream::tell(int64* pos) {
    if (pos == nullptr)
        return kInvalidArgument;
    *pos = static_cast<int64>(position - start);
    return kResultOk;
}

std::vector<uint8> MemoryStream::payload() const {
    // start never exceeds the size, thanks to the constructor's padding, so this range is always
    // valid.
    return std::vector<uint8>(bytes.begin() + static_cast<std::ptrdiff_t>(start), bytes.end());
}

// All capacity points are allocated here; count, not points.size(), bounds what getPoint shows.
ParamValueQueue::ParamValueQueue(Vst::ParamID paramId, std::size_t capacity) : id(paramId), points(capacity) {}

tresult ParamValueQueue::getPoint(int32 index, int32& sampleOffset, Vst::ParamValue& value) {
    if (index < 0 || index >= count)
        return kInvalidArgument;
    sampleOffset = points[static_cast<std::size_t>(index)].offset;
    value = points[static_cast<std::size_t>(index)].value;
    return kResultOk;
}

tresult ParamValueQueue::addPoint(int32 sampleOffset, Vst::ParamValue value, int32& index) {
    // When full, e.g. the 65th point with the default 64, the point is dropped with kResultFalse
    // and index is left unchanged.
    if (static_cast<std::size_t>(count) >= points.size())
        return kResultFalse;
    points[static_cast<std::size_t>(count)] = {sampleOffset, value};
    index = count++;
    return kResultOk;
}

// Builds every queue up front with id 0; used counts those in play, so later additions only
// relabel existing queues.
ParameterChanges::ParameterChanges(std::size_t maxQueues, std::size_t pointsPerQueue) {
    for (std::size_t i = 0; i < maxQueues; ++i)
        queues.emplace_back(0, pointsPerQueue);
}

Vst::IParamValueQueue* ParameterChanges::getParameterData(int32 index) {
    if (index < 0 || index >= used)
        return nullptr;
    return &queues[static_cast<std::size_t>(index)];
}

Vst::IParamValueQueue* ParameterChanges::addParameterData(const Vst::ParamID& id, int32& index) {
    // A parameter already present gets its existing queue back, so all of one parameter's points
    // in a block share a queue.
    for (int32 i = 0; i < used; ++i)
        if (queues[static_cast<std::size_t>(i)].getParameterId() == id) {
            index = i;
            return &queues[static_cast<std::size_t>(i)];
        }
    // With all maxQueues in use, a new parameter gets null.
    if (static_cast<std::size_t>(used) >= queues.size())
        return nullptr;
    const auto slot = static_cast<std::size_t>(used);
    // reuse resets the point count, discarding points left from before the last clear.
    queues[slot].reuse(id);
    index = used++;
    return &queues[slot];
}

void ParameterChanges::add(Vst::ParamID id, int32 sampleOffset, Vst::ParamValue value) {
    int32 index = 0;
    // Points that find no queue, or a full one, are silently dropped.
    if (auto* queue = addParameterData(id, index)) {
        int32 pointIndex = 0;
        queue->addPoint(sampleOffset, value, pointIndex);
    }
}

// Only the used count is reset; queues keep their storage and stale points until reuse clears
// them.
void ParameterChanges::clear() { used = 0; }

tresult HostApplication::getName(Vst::String128 out) {
    ++nameQueries;
    // Names longer than 127 code units are cut short by copyUtf16.
    copyUtf16(out, name);
    return kResultOk;
}

tresult HostApplication::createInstance(TUID, TUID, void** obj) {
    // Always refuses to create objects, clearing obj for the caller.
    if (obj != nullptr)
        *obj = nullptr;
    return kNotImplemented;
}

std::filesystem::path Module::moduleFile(const std::filesystem::path& bundle) {
    // e.g. /x/Foo.vst3 gives /x/Foo.vst3/Contents/x86_64-linux/Foo.so; stem drops only the last
    // extension.
    const std::string name = bundle.stem().string();
    return bundle / "Contents" / "x86_64-linux" / (name + ".so");
}

tresult ContextMenu::queryInterface(const TUID queriedIid, void** obj) {
    if (obj == nullptr)
        return kInvalidArgument;
    // Only FUnknown and IContextMenu are offered.
    if (FUnknown::iid.matches(queriedIid) || Vst::IContextMenu::iid.matches(queriedIid)) {
        addRef();
        *obj = static_cast<Vst::IContextMenu*>(this);
        return kResultOk;
    }
    *obj = nullptr;
    return kNoInterface;
}

uint32 ContextMenu::release() {
    const uint32 left = --references;
    if (left == 0) {
        // Noted through the Record reference, which stays valid because ComponentHandler keeps
        // records in a deque that never moves them.
        record.released = true;
        delete this;
    }
    return left;
}

tresult ContextMenu::popup(int32 x, int32 y) {
    // Only the position is recorded; no menu is shown, and the item methods keep nothing.
    record.popups.emplace_back(x, y);
    return kResultOk;
}

tresult ComponentHandler::queryInterface(const TUID queriedIid, void** obj) {
    if (obj == nullptr)
        return kInvalidArgument;
    *obj = nullptr;
    // IComponentHandler3 is offered only while offersContextMenus is set, so a test can present a
    // host without menus; IRunLoop is answered by runLoop itself without touching this handler's
    // count.
    if (FUnknown::iid.matches(queriedIid) || Vst::IComponentHandler::iid.matches(queriedIid))
        *obj = static_cast<Vst::IComponentHandler*>(this);
    else if (offersContextMenus && Vst::IComponentHandler3::iid.matches(queriedIid))
        *obj = static_cast<Vst::IComponentHandler3*>(this);
    else if (runLoop != nullptr && Linux::IRunLoop::iid.matches(queriedIid))
        return runLoop->queryInterface(queriedIid, obj);
    else
        return kNoInterface;
    addRef();
    return kResultOk;
}

tresult ComponentHandler::restartComponent(int32 flags) {
    // Counted and noted before onRestart runs, so the callback already sees the new restarts and
    // flags.
    ++restarts;
    lastRestartFlags = flags;
    if (onRestart)
        onRestart(flags);
    return kResultOk;
}

Vst::IContextMenu* ComponentHandler::createContextMenu(IPlugView* plugView, const Vst::ParamID* paramID) {
    // The record is appended before the menu exists and outlives it; the menu starts with one
    // reference, the plug-in's.
    ContextMenu::Record& record = menus.emplace_back();
    record.view = plugView;
    record.forParameter = paramID != nullptr;
    record.paramId = paramID != nullptr ? *paramID : 0;
    return new ContextMenu(record);
}

Module::Module(const std::filesystem::path& bundle) {
    const auto file = moduleFile(bundle);
    // RTLD_NOW resolves every symbol at load, so unresolved dependencies fail here rather than at
    // a later call; RTLD_LOCAL keeps the module's symbols out of the global namespace.
    handle = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr)
        throw std::runtime_error(std::string("cannot load ") + file.string() + ": " + dlerror());
    getPluginFactory = reinterpret_cast<GetFactoryProc>(dlsym(handle, "GetPluginFactory"));
    moduleEntry = reinterpret_cast<EntryProc>(dlsym(handle, "ModuleEntry"));
    moduleExit = reinterpret_cast<ExitProc>(dlsym(handle, "ModuleExit"));
    // Each failure undoes exactly the steps already taken: only dlclose before ModuleEntry has
    // succeeded, and ModuleExit then dlclose after it.
    if (getPluginFactory == nullptr || moduleEntry == nullptr || moduleExit == nullptr) {
        dlclose(handle);
        throw std::runtime_error(file.string() + " lacks one of GetPluginFactory, ModuleEntry, ModuleExit");
    }
    if (!moduleEntry(handle)) {
        dlclose(handle);
        throw std::runtime_error(file.string() + ": ModuleEntry returned false");
    }
    pluginFactory = getPluginFactory();
    if (pluginFactory == nullptr) {
        moduleExit();
        dlclose(handle);
        throw std::runtime_error(file.string() + ": GetPluginFactory returned null");
    }
}

Module::~Module() {
    // The factory is released while its code is still loaded, then ModuleExit runs, then the
    // unload; releasing after dlclose would call code that may no longer be mapped.
    pluginFactory->release();
    moduleExit();
    dlclose(handle);
}

PClassInfo2 findEffectClass(IPluginFactory* factory) {
    // The query's reference is released right after the search, before the not-found throw.
    auto* factory2 = queryFace<IPluginFactory2>(factory);
    if (factory2 == nullptr)
        throw std::runtime_error("the factory has no IPluginFactory2");
    PClassInfo2 info{};
    bool found = false;
    // Stops at the first class whose getClassInfo2 succeeds with category exactly Audio Module
    // Class, leaving info holding that class.
    for (int32 i = 0; i < factory2->countClasses() && !found; ++i)
        found = factory2->getClassInfo2(i, &info) == kResultOk && std::strcmp(info.category, "Audio Module Class") == 0;
    factory2->release();
    if (!found)
        throw std::runtime_error("the module has no class in category \"Audio Module Class\"");
    return info;
}

Instance::Instance(IPluginFactory* factory, const char8* classId, Vst::IHostApplication& host) {
    TUID iid;
    Vst::IComponent::iid.toTUID(iid);
    void* object = nullptr;
    // component owns the reference createInstance returned; every later throw passes through
    // teardown, which releases it.
    if (factory->createInstance(classId, iid, &object) != kResultOk || object == nullptr)
        throw std::runtime_error("createInstance refused the effect class");
    component = static_cast<Vst::IComponent*>(object);
    try {
        if (component->initialize(&host) != kResultOk)
            throw std::runtime_error("initialize failed");
        // A single-object effect answers IEditController from the component itself; otherwise the
        // controller class id is asked of the component and created from the same factory.
        controller = queryFace<Vst::IEditController>(component);
        if (controller == nullptr) {
            // A separate controller class (modules built the two-class way).
            TUID controllerId;
            // iid now holds IEditController's id, reused for the second createInstance.
            Vst::IEditController::iid.toTUID(iid);
            if (component->getControllerClassId(controllerId) != kResultOk ||
                factory->createInstance(controllerId, iid, &object) != kResultOk || object == nullptr)
                throw std::runtime_error("no edit controller");
            controller = static_cast<Vst::IEditController*>(object);
        }
        if (controller->initialize(&host) != kResultOk)
            throw std::runtime_error("the controller's initialize failed");
        // handler is a member, so it lives as long as the Instance; teardown unsets it before
        // terminate.
        if (controller->setComponentHandler(&handler) != kResultOk)
            throw std::runtime_error("setComponentHandler failed");
        processor = queryFace<Vst::IAudioProcessor>(component);
        if (processor == nullptr)
            throw std::runtime_error("no IAudioProcessor");
        // IUnitInfo is optional, so unitInfo may stay null.
        unitInfo = queryFace<Vst::IUnitInfo>(component);
    } catch (...) {
        teardown();
        throw;
    }
}

Instance::~Instance() { teardown(); }

void Instance::teardown() {
    // Processing stops before anything is terminated; the controller then loses its handler and
    // terminates before the component.
    stop();
    if (controller != nullptr) {
        controller->setComponentHandler(nullptr);
        controller->terminate();
    }
    if (component != nullptr)
        component->terminate();
    // Each face came with its own reference, from createInstance or queryFace, so each non-null
    // one is released once, even when several point to the same object.
    for (FUnknown* face : {static_cast<FUnknown*>(unitInfo), static_cast<FUnknown*>(processor),
                           static_cast<FUnknown*>(controller), static_cast<FUnknown*>(component)})
        if (face != nullptr)
            face->release();
    // Nulled so that a repeated teardown releases nothing twice.
    unitInfo = nullptr;
    processor = nullptr;
    controller = nullptr;
    component = nullptr;
}

void Instance::start(double sampleRate, int32 maxBlock, int32 sampleSize, int32 nIn, int32 nOut) {
    // Aggregate order follows ProcessSetup: mode, sample size, maximum block, rate. processMode is
    // read here, so set it before start.
    Vst::ProcessSetup setup{processMode, sampleSize, maxBlock, sampleRate};
    if (processor->setupProcessing(setup) != kResultOk)
        throw std::runtime_error("setupProcessing refused");
    // Any count other than 1 is declared stereo; e.g. nIn 2 and nOut 1 give stereo in and mono
    // out.
    auto arrangement = [](int32 channels) { return channels == 1 ? Vst::SpeakerArr::kMono : Vst::SpeakerArr::kStereo; };
    Vst::SpeakerArrangement in = arrangement(nIn), out = arrangement(nOut);
    if (processor->setBusArrangements(&in, 1, &out, 1) != kResultOk)
        throw std::runtime_error("setBusArrangements refused " + std::to_string(nIn) + "-" + std::to_string(nOut));
    if (component->setActive(1) != kResultOk)
        throw std::runtime_error("setActive refused");
    // setProcessing's result is not checked; started is set only after setActive succeeded, so a
    // throw above leaves stop doing nothing.
    processor->setProcessing(1);
    started = true;
}

void Instance::stop() {
    // Does nothing when not started, so teardown can always call it.
    if (!started)
        return;
    processor->setProcessing(0);
    component->setActive(0);
    started = false;
}

tresult Instance::processBlock(Vst::AudioBusBuffers& in, Vst::AudioBusBuffers& out, int32 sampleSize, int32 nFrames,
                               Vst::IParameterChanges* changes) {
    // Zero-initialized, so output parameter changes, events and process context are all null and
    // the plug-in must cope without them.
    Vst::ProcessData data{};
    data.processMode = processMode;
    data.symbolicSampleSize = sampleSize;
    data.numSamples = nFrames;
    data.numInputs = 1;
    data.numOutputs = 1;
    data.inputs = &in;
    data.outputs = &out;
    data.inputParameterChanges = changes;
    return processor->process(data);
}

namespace {
template <class Sample>
Vst::AudioBusBuffers busOf(Sample** channels, int32 count) {
    Vst::AudioBusBuffers bus{};
    bus.numChannels = count;
    // The sample type picks the bus field: float pointers go to channelBuffers32, double pointers
    // to channelBuffers64.
    if constexpr (sizeof(Sample) == sizeof(float))
        bus.channelBuffers32 = channels;
    else
        bus.channelBuffers64 = channels;
    return bus;
}
}  // namespace

tresult Instance::process32(float** in, int32 nIn, float** out, int32 nOut, int32 nFrames,
                            Vst::IParameterChanges* changes) {
    auto inBus = busOf(in, nIn);
    auto outBus = busOf(out, nOut);
    return processBlock(inBus, outBus, Vst::kSample32, nFrames, changes);
}

tresult Instance::process64(double** in, int32 nIn, double** out, int32 nOut, int32 nFrames,
                            Vst::IParameterChanges* changes) {
    auto inBus = busOf(in, nIn);
    auto outBus = busOf(out, nOut);
    return processBlock(inBus, outBus, Vst::kSample64, nFrames, changes);
}

std::string toUtf8(const char16* text) { return utf16ToUtf8(text); }

void copyUtf16(Vst::String128 out, const std::u16string& text) {
    // String128 holds 128 units: at most 127 are copied and a terminator follows, so e.g. a
    // 200-unit name ends at out[127].
    const std::size_t n = std::min<std::size_t>(text.size(), 127);
    std::copy_n(text.begin(), n, out);
    out[n] = 0;
}

RunLoop::~RunLoop() {
    // Handlers still registered when the loop dies lose the reference taken at registration.
    for (const Fd& f : mFds)
        f.handler->release();
    for (const Timer& t : mTimers)
        t.handler->release();
}

tresult RunLoop::queryInterface(const TUID queriedIid, void** obj) {
    if (!obj)
        return kInvalidArgument;
    // No reference is added; addRef and release return constants here, since the owner keeps the
    // loop alive.
    if (FUnknown::iid.matches(queriedIid) || Linux::IRunLoop::iid.matches(queriedIid)) {
        *obj = static_cast<Linux::IRunLoop*>(this);
        return kResultOk;
    }
    *obj = nullptr;
    return kNoInterface;
}

tresult RunLoop::registerEventHandler(Linux::IEventHandler* handler, Linux::FileDescriptor fd) {
    if (!handler || fd < 0)
        return kInvalidArgument;
    // The loop holds a reference for as long as the handler stays registered; the same handler may
    // be registered more than once.
    handler->addRef();
    mFds.push_back({handler, fd});
    return kResultOk;
}

tresult RunLoop::unregisterEventHandler(Linux::IEventHandler* handler) {
    // Only the first matching entry is removed, and the release comes after erasing, so a handler
    // destroyed by it is no longer listed.
    const auto it = std::find_if(mFds.begin(), mFds.end(), [handler](const Fd& f) { return f.handler == handler; });
    if (it == mFds.end())
        return kInvalidArgument;
    Linux::IEventHandler* h = it->handler;
    mFds.erase(it);
    h->release();
    return kResultOk;
}

tresult RunLoop::registerTimer(Linux::ITimerHandler* handler, Linux::TimerInterval milliseconds) {
    // A zero interval is refused; the first tick falls due one interval from now.
    if (!handler || milliseconds == 0)
        return kInvalidArgument;
    handler->addRef();
    mTimers.push_back({handler, milliseconds, Clock::now() + std::chrono::milliseconds(milliseconds)});
    return kResultOk;
}

tresult RunLoop::unregisterTimer(Linux::ITimerHandler* handler) {
    const auto it =
        std::find_if(mTimers.begin(), mTimers.end(), [handler](const Timer& t) { return t.handler == handler; });
    if (it == mTimers.end())
        return kInvalidArgument;
    Linux::ITimerHandler* h = it->handler;
    mTimers.erase(it);
    h->release();
    return kResultOk;
}

std::vector<Linux::TimerInterval> RunLoop::TimerIntervals() const {
    std::vector<Linux::TimerInterval> out;
    for (const Timer& t : mTimers)
        out.push_back(t.interval);
    return out;
}

void RunLoop::Iterate(int maxWaitMs) {
    const Clock::time_point now = Clock::now();
    int wait = maxWaitMs;
    // Rounded up to poll's whole milliseconds: rounded down, a timer due in
    // 15.4 ms wakes the loop at 15 ms and then spins on zero-length polls
    // until it is due.
    for (const Timer& t : mTimers) {
        // e.g. a timer due in 15.4 ms gives 16; an overdue timer gives 0, so poll returns at once.
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(t.due - now).count();
        wait = std::min(wait, int(std::max<long long>(0, left)));
    }
    // A fresh pollfd array on each pass; with no descriptors, poll only sleeps for wait.
    std::vector<pollfd> fds;
    for (const Fd& f : mFds)
        fds.push_back({f.fd, POLLIN, 0});
    ::poll(fds.data(), fds.size(), wait);

    // Handlers may unregister themselves or others: call only those still
    // registered, each holding a reference while it runs.
    for (const pollfd& p : fds) {
        // Hang-up and error count as ready too, so a handler learns that its descriptor closed.
        if (!(p.revents & (POLLIN | POLLHUP | POLLERR)))
            continue;
        // Looked up again by descriptor, since an earlier handler in this pass may have
        // unregistered this one.
        const auto it = std::find_if(mFds.begin(), mFds.end(), [&p](const Fd& f) { return f.fd == p.fd; });
        if (it == mFds.end())
            continue;
        Linux::IEventHandler* h = it->handler;
        h->addRef();
        h->onFDIsSet(p.fd);
        h->release();
    }
    // Timers are checked against the time after the descriptor handlers ran.
    const Clock::time_point after = Clock::now();
    // Collected first because callbacks may add or remove timers, which could reallocate mTimers.
    std::vector<Linux::ITimerHandler*> due;
    for (Timer& t : mTimers) {
        if (t.due > after)
            continue;
        due.push_back(t.handler);
        // Rearmed from now, not from the old due time, so a late loop runs each timer once rather
        // than catching up; e.g. with interval 10 ms checked 25 ms late, it fires once and falls
        // due 10 ms later.
        t.due = after + std::chrono::milliseconds(t.interval);
    }
    for (Linux::ITimerHandler* h : due) {
        // A timer unregistered by an earlier callback in this pass is skipped.
        const bool registered =
            std::any_of(mTimers.begin(), mTimers.end(), [h](const Timer& t) { return t.handler == h; });
        if (!registered)
            continue;
        h->addRef();
        h->onTimer();
        h->release();
    }
}

void RunLoop::RunFor(int milliseconds) {
    const Clock::time_point end = Clock::now() + std::chrono::milliseconds(milliseconds);
    while (Clock::now() < end) {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(end - Clock::now()).count();
        // Waits at most the time left, rounded up, so the loop ends within about a millisecond of
        // the end.
        Iterate(int(std::max<long long>(1, left)));
    }
}

bool RunLoop::RunUntil(const std::function<bool()>& done, int timeoutMs) {
    const Clock::time_point end = Clock::now() + std::chrono::milliseconds(timeoutMs);
    // done is checked before the clock, so a condition already met returns true even with a zero
    // timeout; otherwise it is rechecked after each Iterate of up to 5 ms.
    while (!done()) {
        if (Clock::now() >= end)
            return false;
        Iterate(5);
    }
    return true;
}

}  // namespace vst3host
