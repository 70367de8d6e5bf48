/*
 * Turns each Steinberg::Vst interface call into a neutral IPlugVST3 operation and its outcome into
 * a result code. The guarded and guardedValue wrappers keep exceptions from leaving a face, and
 * withStream wraps the host's IBStream in HostStream for the state operations. process builds a
 * neutral ProcessData from the first bus on each side and gathers the block's parameter points
 * into the preallocated mPointScratch. It then writes the returned silence flags back to the host.
 * Bus, arrangement, parameter and unit faces fill host structures from member state and the
 * controller base. A single atomic view factory, shared by all instances, decides whether
 * createView makes a view.
 */
#include "vst3/IPlugVST3.h"

#include "vst3/Utf16.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <new>

// The faces: the Steinberg::Vst interface methods, each translating the host's
// call into a neutral operation (IPlugVST3.cpp) and its result into a result
// code.

namespace iplug {

namespace {

using namespace Steinberg;

// Shared by all instances and null until SetViewFactory stores one; the release store and the
// acquire load in createView let another thread see a factory stored when the module loads.
std::atomic<PlugViewFactory> sViewFactory{nullptr};

// Runs a face method's body; an exception becomes a result code.
template <class Body>
tresult guarded(Body&& body) noexcept {
    // noexcept with catch-all: a std::bad_alloc becomes kOutOfMemory, any other exception
    // kInternalError.
    try {
        return body();
    } catch (const std::bad_alloc&) {
        return kOutOfMemory;
    } catch (...) {
        return kInternalError;
    }
}

// The same for methods whose result is a value: `fallback` on an exception.
template <class T, class Body>
T guardedValue(T fallback, Body&& body) noexcept {
    // Catches std::bad_alloc too; the callers here pass 0.0 as the fallback.
    try {
        return body();
    } catch (...) {
        return fallback;
    }
}

// Maps the neutral operations' true to kResultOk and false to kResultFalse.
tresult toResult(bool ok) { return ok ? kResultOk : kResultFalse; }

// The host's stream as the state code reads and writes it: from its current
// position on (a host's stream may be a window into a larger buffer).
class HostStream final : public IByteStream {
public:
    // Holds only a reference, so it must not outlive the host's stream; withStream keeps it local
    // to one call.
    explicit HostStream(IBStream& hostStream) : stream(hostStream) {}
    bool Read(void* buffer, std::int32_t numBytes, std::int32_t* numBytesRead) override {
        // Succeeds only on kResultOk; the count of bytes read is whatever the host writes through
        // numBytesRead.
        return stream.read(buffer, numBytes, numBytesRead) == kResultOk;
    }
    bool Write(const void* buffer, std::int32_t numBytes, std::int32_t* numBytesWritten) override {
        // The interface takes a non-const pointer but only reads from it.
        return stream.write(const_cast<void*>(buffer), numBytes, numBytesWritten) == kResultOk;
    }

private:
    IBStream& stream;
};

// A state face: the host's stream in neutral form, an exception or a null
// stream as a result code.
template <class Operation>
tresult withStream(IBStream* state, Operation&& operation) noexcept {
    return guarded([&] {
        // A null stream is rejected before the operation runs, so the neutral state code never
        // sees one.
        if (state == nullptr)
            return kInvalidArgument;
        HostStream stream(*state);
        return toResult(operation(stream));
    });
}

}  // namespace

// ---- SingleComponentEffect hooks -------------------------------------------

tresult IPlugVST3::OnInitialize(FUnknown* context) {
    // Stays empty when there is no context, the host offers no IHostApplication or getName fails;
    // InitializeForHost then gets an empty name.
    std::string hostName;
    Vst::IHostApplication* application = nullptr;
    TUID iid;
    Vst::IHostApplication::iid.toTUID(iid);
    void* object = nullptr;
    if (context != nullptr && context->queryInterface(iid, &object) == kResultOk && object != nullptr) {
        application = static_cast<Vst::IHostApplication*>(object);
        Vst::String128 name{};
        if (application->getName(name) == kResultOk) {
            // Forces termination inside the 128-unit buffer even when the host filled every unit.
            name[127] = 0;
            hostName = utf16ToUtf8(name);
        }
        // Balances the reference queryInterface added.
        application->release();
    }
    return toResult(InitializeForHost(hostName.c_str()));
}

void IPlugVST3::OnTerminate() {
    // The handler is dropped from HostNotice before uninitializing, so nothing still pending goes
    // out through it afterwards.
    mHostNotice.SetHandler(nullptr);
    Uninitialize();
}

tresult IPlugVST3::ReadComponentState(IBStream* state) {
    return withStream(state, [&](IByteStream& stream) { return RestoreState(stream); });
}

tresult IPlugVST3::WriteComponentState(IBStream* state) {
    // Marks the save as a host read for HostNotice, as getParamNormalized and
    // getParamStringByValue do, before any byte is written.
    mHostNotice.ReadingCall();
    return withStream(state, [&](IByteStream& stream) { return SaveState(stream); });
}

tresult IPlugVST3::setEditorState(IBStream* state) {
    // The controller state is empty: a non-null stream succeeds untouched; a null one gives
    // kInvalidArgument.
    return withStream(state, [&](IByteStream& stream) { return RestoreControllerState(stream); });
}

tresult IPlugVST3::getEditorState(IBStream* state) {
    return withStream(state, [&](IByteStream& stream) { return SaveControllerState(stream); });
}

// ---- IComponent ---------------------------------------------------------------

int32 IPlugVST3::getBusCount(Vst::MediaType type, Vst::BusDirection dir) {
    if (type != Vst::kAudio)
        return 0;
    // One audio bus for a side whose MaxNChannels is above 0, else none; any direction other than
    // kInput counts as output.
    return (dir == Vst::kInput ? MaxNChannels(kInput) : MaxNChannels(kOutput)) > 0 ? 1 : 0;
}

tresult IPlugVST3::getBusInfo(Vst::MediaType type, Vst::BusDirection dir, int32 index, Vst::BusInfo& bus) {
    // Only index 0 of an existing audio bus; channelCount is the last accepted arrangement's, 0
    // before setBusArrangements has succeeded.
    if (type != Vst::kAudio || index != 0 || (dir != Vst::kInput && dir != Vst::kOutput) || getBusCount(type, dir) == 0)
        return kInvalidArgument;
    // Zeroing clears every field not set below.
    std::memset(&bus, 0, sizeof(bus));
    bus.mediaType = type;
    bus.direction = dir;
    bus.channelCount = dir == Vst::kInput ? mInputChannels : mOutputChannels;
    copyUtf8ToUtf16(bus.name, dir == Vst::kInput ? "Input" : "Output");
    bus.busType = Vst::kMain;
    bus.flags = Vst::BusInfo::kDefaultActive;
    return kResultOk;
}

tresult IPlugVST3::setActive(TBool state) {
    // Any non-zero TBool means active.
    return guarded([&] { return toResult(SetActivated(state != 0)); });
}

// ---- IAudioProcessor ------------------------------------------------------------

tresult IPlugVST3::setBusArrangements(Vst::SpeakerArrangement* inputs, int32 numIns, Vst::SpeakerArrangement* outputs,
                                      int32 numOuts) {
    // Exactly one bus each way; e.g. a stereo pair gives nIn = nOut = 2, accepted when LegalIO(2,
    // 2) holds, and mono counts 1 whether spelled kSpeakerM or kSpeakerL.
    if (numIns != 1 || numOuts != 1 || inputs == nullptr || outputs == nullptr)
        return kResultFalse;
    const int nIn = Vst::SpeakerArr::getChannelCount(inputs[0]);
    const int nOut = Vst::SpeakerArr::getChannelCount(outputs[0]);
    if (nIn < 1 || nOut < 1 || !LegalIO(nIn, nOut))
        return kResultFalse;
    // Stored only after both checks pass, so a rejected call leaves the previous layout and
    // channel counts in place.
    mInputChannels = nIn;
    mOutputChannels = nOut;
    mInputArrangement = inputs[0];
    mOutputArrangement = outputs[0];
    return kResultOk;
}

tresult IPlugVST3::getBusArrangement(Vst::BusDirection dir, int32 index, Vst::SpeakerArrangement& arr) {
    if (index != 0 || (dir != Vst::kInput && dir != Vst::kOutput))
        return kInvalidArgument;
    // Returns the arrangement as the host gave it, 0 until one is accepted.
    arr = dir == Vst::kInput ? mInputArrangement : mOutputArrangement;
    return kResultOk;
}

tresult IPlugVST3::canProcessSampleSize(int32 symbolicSampleSize) {
    return symbolicSampleSize == Vst::kSample32 || symbolicSampleSize == Vst::kSample64 ? kResultTrue : kResultFalse;
}

// A negative latency clamps to 0 before the unsigned cast, e.g. -5 reports 0.
uint32 IPlugVST3::getLatencySamples() { return static_cast<uint32>(std::max(GetLatency(), 0)); }

tresult IPlugVST3::setupProcessing(Vst::ProcessSetup& setup) {
    return guarded([&] {
        // An unsupported sample size is refused before ApplyProcessSetup, so nothing is
        // reallocated or reset.
        if (canProcessSampleSize(setup.symbolicSampleSize) != kResultTrue)
            return kResultFalse;
        return toResult(
            ApplyProcessSetup(setup.sampleRate, setup.maxSamplesPerBlock, setup.symbolicSampleSize == Vst::kSample64));
    });
}

tresult IPlugVST3::setProcessing(TBool state) {
    return guarded([&] { return toResult(SetProcessingOn(state != 0)); });
}

std::span<const ParamChangePoint> IPlugVST3::GatherParamChanges(Vst::IParameterChanges* changes) {
    if (changes == nullptr)
        return {};
    // Nothing here grows mPointScratch, so the audio thread does not allocate; its size bounds the
    // points kept.
    const std::size_t capacity = mPointScratch.size();
    const int32 queueCount = changes->getParameterCount();
    std::size_t used = 0;
    bool overflow = false;
    // The first pass copies points in queue order; a point whose getPoint fails is skipped.
    for (int32 q = 0; q < queueCount && !overflow; ++q) {
        Vst::IParamValueQueue* queue = changes->getParameterData(q);
        if (queue == nullptr)
            continue;
        const Vst::ParamID id = queue->getParameterId();
        const int32 points = queue->getPointCount();
        for (int32 p = 0; p < points; ++p) {
            int32 offset = 0;
            Vst::ParamValue value = 0;
            if (queue->getPoint(p, offset, value) != kResultOk)
                continue;
            // Full scratch ends both loops and switches to the last-point pass.
            if (used == capacity) {
                overflow = true;
                break;
            }
            mPointScratch[used++] = {id, offset, value};
        }
    }
    // Restarts from empty and keeps one point per queue, its last; e.g. with 4096 slots and two
    // queues of 3000 points, the first pass overflows and this pass keeps 2 points.
    if (overflow) {
        used = 0;
        for (int32 q = 0; q < queueCount && used < capacity; ++q) {
            Vst::IParamValueQueue* queue = changes->getParameterData(q);
            int32 offset = 0;
            Vst::ParamValue value = 0;
            if (queue != nullptr && queue->getPointCount() > 0 &&
                queue->getPoint(queue->getPointCount() - 1, offset, value) == kResultOk)
                mPointScratch[used++] = {queue->getParameterId(), offset, value};
        }
    }
    // The span views mPointScratch and stays valid only until the next block's gather.
    return {mPointScratch.data(), used};
}

tresult IPlugVST3::process(Vst::ProcessData& data) {
    return guarded([&] {
        // Checked again per block, as a host's block may name a size that setupProcessing never
        // saw.
        if (data.symbolicSampleSize != Vst::kSample32 && data.symbolicSampleSize != Vst::kSample64)
            return kInvalidArgument;
        ProcessData block;
        block.numSamples = data.numSamples;
        block.use64Bit = data.symbolicSampleSize == Vst::kSample64;
        // Only the first bus is used; a missing or empty side leaves the default AudioBuffers, and
        // only the pointer set matching the sample size is filled.
        auto side = [&](const Vst::AudioBusBuffers* buses, int32 count, AudioBuffers& out) {
            if (buses == nullptr || count < 1)
                return;
            out.numChannels = buses[0].numChannels;
            if (block.use64Bit)
                out.channels64 = buses[0].channelBuffers64;
            else
                out.channels32 = buses[0].channelBuffers32;
        };
        side(data.inputs, data.numInputs, block.inputs);
        side(data.outputs, data.numOutputs, block.outputs);
        block.paramChanges = GatherParamChanges(data.inputParameterChanges);
        const std::uint64_t silent = ProcessHostBlock(block);
        // Set in every block: a host may hand back the flags of the last one.
        if (data.outputs != nullptr && data.numOutputs > 0)
            data.outputs[0].silenceFlags = silent;
        // kResultOk even when the block was silenced; the flags tell the host which channels are
        // silent.
        return kResultOk;
    });
}

// Same clamp as the latency: a negative tail reports 0.
uint32 IPlugVST3::getTailSamples() { return static_cast<uint32>(std::max(GetTailSize(), 0)); }

// ---- IEditController --------------------------------------------------------------

tresult IPlugVST3::setComponentState(IBStream* state) {
    return withStream(state, [&](IByteStream& stream) { return ReceiveComponentState(stream); });
}

int32 IPlugVST3::getParameterCount() { return GetHostParameterCount(); }

tresult IPlugVST3::getParameterInfo(int32 paramIndex, Vst::ParameterInfo& info) {
    return guarded([&] {
        // Null for an index outside the host parameters, which becomes kInvalidArgument.
        const HostParameterInfo* source = GetHostParameterInfo(paramIndex);
        if (source == nullptr)
            return kInvalidArgument;
        std::memset(&info, 0, sizeof(info));
        info.id = source->id;
        copyUtf8ToUtf16(info.title, source->title);
        copyUtf8ToUtf16(info.shortTitle, source->shortTitle);
        copyUtf8ToUtf16(info.units, source->units);
        info.stepCount = source->stepCount;
        info.defaultNormalizedValue = source->defaultNormalizedValue;
        info.unitId = source->unitId;
        info.flags = source->flags;
        return kResultOk;
    });
}

tresult IPlugVST3::getParamStringByValue(Vst::ParamID id, Vst::ParamValue valueNormalized, Vst::String128 string) {
    mHostNotice.ReadingCall();
    return guarded([&] {
        if (string == nullptr || !HasHostParameter(id))
            return kInvalidArgument;
        // The parameter decays to a pointer; the cast restores the 128-unit array type the copy
        // takes.
        copyUtf8ToUtf16(reinterpret_cast<char16(&)[128]>(*string), DisplayTextForValue(id, valueNormalized));
        return kResultOk;
    });
}

tresult IPlugVST3::getParamValueByString(Vst::ParamID id, TChar* string, Vst::ParamValue& valueNormalized) {
    return guarded([&] {
        // Only the plug-in's own parameters parse text, so "Bypass" and "Preset" give
        // kInvalidArgument; unparsable text gives kResultFalse with valueNormalized untouched.
        if (string == nullptr || id >= static_cast<Vst::ParamID>(NParams()))
            return kInvalidArgument;
        const auto plain = IParam::StringToValue(utf16ToUtf8(string));
        if (!plain)
            return kResultFalse;
        valueNormalized = PlainToNormalized(id, *plain);
        return kResultOk;
    });
}

Vst::ParamValue IPlugVST3::normalizedParamToPlain(Vst::ParamID id, Vst::ParamValue valueNormalized) {
    // An exception yields 0.0 rather than leaving the face.
    return guardedValue(0.0, [&] { return NormalizedToPlain(id, valueNormalized); });
}

Vst::ParamValue IPlugVST3::plainParamToNormalized(Vst::ParamID id, Vst::ParamValue plainValue) {
    return guardedValue(0.0, [&] { return PlainToNormalized(id, plainValue); });
}

Vst::ParamValue IPlugVST3::getParamNormalized(Vst::ParamID id) {
    mHostNotice.ReadingCall();
    return guardedValue(0.0, [&] { return CurrentNormalizedValue(id); });
}

tresult IPlugVST3::setParamNormalized(Vst::ParamID id, Vst::ParamValue value) {
    return guarded([&] {
        // Unknown ids get kInvalidArgument here, where ApplyHostEdit alone would give
        // kResultFalse.
        if (!HasHostParameter(id))
            return kInvalidArgument;
        return toResult(ApplyHostEdit(id, value));
    });
}

tresult IPlugVST3::setComponentHandler(Vst::IComponentHandler* handler) {
    // The base result is returned, but HostNotice takes the handler whatever it was.
    const tresult result = SingleComponentEffect::setComponentHandler(handler);
    mHostNotice.SetHandler(handler);
    return result;
}

void IPlugVST3::SetViewFactory(PlugViewFactory factory) { sViewFactory.store(factory, std::memory_order_release); }

IPlugView* IPlugVST3::createView(FIDString name) {
    try {
        const PlugViewFactory makeView = sViewFactory.load(std::memory_order_acquire);
        // Only the "editor" view, and only with a graphics factory and a view factory set.
        if (!name || std::strcmp(name, "editor") != 0 || !mCreateGraphicsFunc || makeView == nullptr)
            return nullptr;
        return makeView(*this, static_cast<Vst::IEditController*>(this), this);
    } catch (...) {
        return nullptr;
    }
}

// ---- IUnitInfo ----------------------------------------------------------------------

int32 IPlugVST3::getUnitCount() { return 1; }

tresult IPlugVST3::getUnitInfo(int32 unitIndex, Vst::UnitInfo& info) {
    if (unitIndex != 0)
        return kInvalidArgument;
    std::memset(&info, 0, sizeof(info));
    info.id = Vst::kRootUnitId;
    info.parentUnitId = Vst::kNoParentUnitId;
    copyUtf8ToUtf16(info.name, "Root");
    // Without presets the root unit names no program list.
    info.programListId = NPresets() > 0 ? kFactoryPresetsListId : Vst::kNoProgramListId;
    return kResultOk;
}

int32 IPlugVST3::getProgramListCount() { return NPresets() > 0 ? 1 : 0; }

tresult IPlugVST3::getProgramListInfo(int32 listIndex, Vst::ProgramListInfo& info) {
    // Only list index 0, and only when presets exist.
    if (listIndex != 0 || NPresets() < 1)
        return kInvalidArgument;
    std::memset(&info, 0, sizeof(info));
    info.id = kFactoryPresetsListId;
    copyUtf8ToUtf16(info.name, kProgramListName);
    info.programCount = NPresets();
    return kResultOk;
}

tresult IPlugVST3::getProgramName(Vst::ProgramListID listId, int32 programIndex, Vst::String128 name) {
    // Rejects another list, an index outside 0..NPresets()-1 and a null buffer; a null preset name
    // is copied as an empty string.
    if (listId != kFactoryPresetsListId || programIndex < 0 || programIndex >= NPresets() || name == nullptr)
        return kInvalidArgument;
    const char* presetName = GetPresetName(programIndex);
    copyUtf8ToUtf16(reinterpret_cast<char16(&)[128]>(*name), presetName != nullptr ? presetName : "");
    return kResultOk;
}

// Program attributes, pitch names and program data are not offered.
tresult IPlugVST3::getProgramInfo(Vst::ProgramListID, int32, CString, Vst::String128) { return kNotImplemented; }

tresult IPlugVST3::hasProgramPitchNames(Vst::ProgramListID, int32) { return kResultFalse; }

tresult IPlugVST3::getProgramPitchName(Vst::ProgramListID, int32, int16, Vst::String128) { return kNotImplemented; }

Vst::UnitID IPlugVST3::getSelectedUnit() { return Vst::kRootUnitId; }

tresult IPlugVST3::selectUnit(Vst::UnitID unitId) { return unitId == Vst::kRootUnitId ? kResultOk : kInvalidArgument; }

tresult IPlugVST3::getUnitByBus(Vst::MediaType, Vst::BusDirection, int32, int32, Vst::UnitID& unitId) {
    // Every bus and channel belongs to the root unit; the arguments are ignored.
    unitId = Vst::kRootUnitId;
    return kResultOk;
}

tresult IPlugVST3::setUnitProgramData(int32, int32, IBStream*) { return kNotImplemented; }

}  // namespace iplug
