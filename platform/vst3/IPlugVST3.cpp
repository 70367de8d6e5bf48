#include "IPlugVST3.h"

#include "IPlugVST3State.h"
#include "IGraphics.h"
#include "PlugView.h"
#include "RunLoopHandler.h"
#include "vst3/Utf16.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

namespace iplug {

namespace {

using namespace Steinberg;

// Runs a face method's body; an exception becomes a result code.
template <class Body>
tresult guarded(Body&& body) noexcept {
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
    try {
        return body();
    } catch (...) {
        return fallback;
    }
}

tresult toResult(bool ok) { return ok ? kResultOk : kResultFalse; }

// Host edits (setParamNormalized) in progress on this thread: the host may
// hold its own locks meanwhile, so nothing calls back into it then.
thread_local int tHostEditDepth = 0;

struct HostEdit {
    HostEdit() { ++tHostEditDepth; }
    ~HostEdit() { --tHostEditDepth; }
    HostEdit(const HostEdit&) = delete;
    HostEdit& operator=(const HostEdit&) = delete;
};

// The host's stream as the state code reads and writes it: from its current
// position on (a host's stream may be a window into a larger buffer).
class HostStream final : public IByteStream {
public:
    explicit HostStream(IBStream& hostStream) : stream(hostStream) {}
    bool Read(void* buffer, std::int32_t numBytes, std::int32_t* numBytesRead) override {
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
        if (state == nullptr)
            return kInvalidArgument;
        HostStream stream(*state);
        return toResult(operation(stream));
    });
}

Vst::SpeakerArrangement defaultArrangement(int channels) {
    return channels == 1 ? Vst::SpeakerArr::kMono : Vst::SpeakerArr::kStereo;
}

} // namespace

IPlugVST3::IPlugVST3(const InstanceInfo& /*info*/, const Config& config)
    : IPlugAPIBase(config), IPlugVST3ProcessorBase(config),
      mPointScratch(static_cast<std::size_t>(kMaxParamChangePoints)),
      mInputChannels(MaxNChannels(kInput)), mOutputChannels(MaxNChannels(kOutput)),
      mInputArrangement(defaultArrangement(mInputChannels)), mOutputArrangement(defaultArrangement(mOutputChannels)) {}

IPlugVST3::~IPlugVST3() { StopHostNoticeTimer(); }

bool IPlugVST3::initialize(const char* hostName) {
    if (mInitialized) return true;
    SetHost(hostName);
    InitHostParameters(*this, true);
    for (int i = 0; i < NParams(); ++i) OnParamChange(i, kReset, -1);
    mInitialized = true;
    return true;
}

bool IPlugVST3::Terminate() {
    mInitialized = false;
    return true;
}

bool IPlugVST3::setupProcessing(double sampleRate, int maxSamplesPerBlock, bool /*use64Bit*/) {
    // The scratch that a running process would be using is replaced here.
    const std::lock_guard lock(mReconfiguring);
    if (!SetupProcessing(sampleRate, maxSamplesPerBlock)) return false;
    // A reset asked for until now is the one done here; one asked for from now
    // on stays pending.
    mResetPending.store(false, std::memory_order_relaxed);
    OnReset();
    return true;
}

bool IPlugVST3::setActive(bool state) {
    const std::lock_guard lock(mReconfiguring);
    OnActivate(state);
    return true;
}

bool IPlugVST3::setProcessing(bool state) {
    // Hosts call this from their audio thread as well as from their main
    // thread (Ardour 7.3 does both), so it must neither wait for the lock nor
    // touch what process uses: switching off only records the reset, and the
    // next process carries it out before its block.
    if (!state) mResetPending.store(true, std::memory_order_relaxed);
    return true;
}

std::uint64_t IPlugVST3::process(const ProcessData& data) {
    // Only tried: the audio thread never waits for a reconfiguration, it is
    // silent for the block instead. The parameter changes touch atomics only,
    // so the host's automation is not lost meanwhile.
    std::unique_lock lock(mReconfiguring, std::try_to_lock);
    if (!lock.owns_lock()) {
        ProcessParameterChanges(data.paramChanges, *this);
        return OutputSilence(data);
    }
    if (mResetPending.exchange(false, std::memory_order_relaxed)) OnReset();
    Process(data, *this);
    return 0;
}

bool IPlugVST3::getState(IByteStream& stream) { return IPlugVST3State::GetState(*this, *this, stream); }

bool IPlugVST3::setState(IByteStream& stream) {
    const std::lock_guard lock(mReconfiguring);
    return IPlugVST3State::SetState(*this, *this, *this, stream);
}

double IPlugVST3::getParamNormalized(std::uint32_t id) const {
    if (id < static_cast<std::uint32_t>(NParams())) return GetParam(static_cast<int>(id))->GetNormalized();
    if (id == kBypassParamId && HasHostParameter(id)) return GetBypassed() ? 1.0 : 0.0;
    return GetHostParamNormalized(id);
}

bool IPlugVST3::SetParamNormalized(std::uint32_t id, double value) {
    if (!std::isfinite(value)) return false;
    if (id < static_cast<std::uint32_t>(NParams())) {
        const int idx = static_cast<int>(id);
        IParam* param = GetParam(idx);
        param->SetNormalized(value);
        SetHostParamNormalized(id, param->GetNormalized());
        OnParamChange(idx, kHost, -1);
        SendParameterValueFromDelegate(idx, param->GetNormalized(), true);
        return true;
    }
    if (id == kBypassParamId) {
        SetBypassed(value > 0.5);
        return SetHostParamNormalized(id, value);
    }
    if (id == kPresetParamId) {
        // Compare as double before the cast: a huge value would not fit an int.
        const double index = std::round(static_cast<double>(NPresets() - 1) * value);
        if (!(index >= 0.0 && index <= static_cast<double>(NPresets() - 1))) return false;
        if (!RestorePreset(static_cast<int>(index))) return false;
        SetHostParamNormalized(id, value);
        UpdateParams(*this, GetBypassed() ? 1 : 0);
        // Hosts keep their own copy of every value. Telling them from inside
        // this call deadlocks some (Ardour holds its own lock here), so it
        // waits for the UI thread outside any host edit (see the header).
        MarkHostValuesStale();
        return true;
    }
    return false;
}

// ---- SingleComponentEffect hooks -------------------------------------------

tresult IPlugVST3::OnInitialize(FUnknown* context) {
    std::string hostName;
    Vst::IHostApplication* application = nullptr;
    TUID iid;
    Vst::IHostApplication::iid.toTUID(iid);
    void* object = nullptr;
    if (context != nullptr && context->queryInterface(iid, &object) == kResultOk && object != nullptr) {
        application = static_cast<Vst::IHostApplication*>(object);
        Vst::String128 name{};
        if (application->getName(name) == kResultOk) {
            name[127] = 0;
            hostName = utf16ToUtf8(name);
        }
        application->release();
    }
    return toResult(initialize(hostName.c_str()));
}

void IPlugVST3::OnTerminate() {
    StopHostNoticeTimer();
    Terminate();
}

tresult IPlugVST3::SetState(IBStream* state) {
    return withStream(state, [&](IByteStream& stream) { return setState(stream); });
}

tresult IPlugVST3::GetState(IBStream* state) {
    TellHostIfItOffersNoRunLoop();
    return withStream(state, [&](IByteStream& stream) { return getState(stream); });
}

tresult IPlugVST3::setEditorState(IBStream* state) {
    return withStream(state, [&](IByteStream& stream) { return setEditorState(stream); });
}

tresult IPlugVST3::getEditorState(IBStream* state) {
    return withStream(state, [&](IByteStream& stream) { return getEditorState(stream); });
}

// ---- IComponent ---------------------------------------------------------------

int32 IPlugVST3::getBusCount(Vst::MediaType type, Vst::BusDirection dir) {
    if (type != Vst::kAudio)
        return 0;
    return (dir == Vst::kInput ? MaxNChannels(kInput) : MaxNChannels(kOutput)) > 0 ? 1 : 0;
}

tresult IPlugVST3::getBusInfo(Vst::MediaType type, Vst::BusDirection dir, int32 index, Vst::BusInfo& bus) {
    if (type != Vst::kAudio || index != 0 || (dir != Vst::kInput && dir != Vst::kOutput) ||
        getBusCount(type, dir) == 0)
        return kInvalidArgument;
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
    return guarded([&] { return toResult(setActive(state != 0)); });
}

// ---- IAudioProcessor ------------------------------------------------------------

tresult IPlugVST3::setBusArrangements(Vst::SpeakerArrangement* inputs, int32 numIns,
                                      Vst::SpeakerArrangement* outputs, int32 numOuts) {
    if (numIns != 1 || numOuts != 1 || inputs == nullptr || outputs == nullptr)
        return kResultFalse;
    const int nIn = Vst::SpeakerArr::getChannelCount(inputs[0]);
    const int nOut = Vst::SpeakerArr::getChannelCount(outputs[0]);
    if (nIn < 1 || nOut < 1 || !LegalIO(nIn, nOut))
        return kResultFalse;
    mInputChannels = nIn;
    mOutputChannels = nOut;
    mInputArrangement = inputs[0];
    mOutputArrangement = outputs[0];
    return kResultOk;
}

tresult IPlugVST3::getBusArrangement(Vst::BusDirection dir, int32 index, Vst::SpeakerArrangement& arr) {
    if (index != 0 || (dir != Vst::kInput && dir != Vst::kOutput))
        return kInvalidArgument;
    arr = dir == Vst::kInput ? mInputArrangement : mOutputArrangement;
    return kResultOk;
}

tresult IPlugVST3::canProcessSampleSize(int32 symbolicSampleSize) {
    return symbolicSampleSize == Vst::kSample32 || symbolicSampleSize == Vst::kSample64 ? kResultTrue : kResultFalse;
}

uint32 IPlugVST3::getLatencySamples() { return static_cast<uint32>(std::max(GetLatency(), 0)); }

tresult IPlugVST3::setupProcessing(Vst::ProcessSetup& setup) {
    return guarded([&] {
        if (canProcessSampleSize(setup.symbolicSampleSize) != kResultTrue)
            return kResultFalse;
        return toResult(setupProcessing(setup.sampleRate, setup.maxSamplesPerBlock,
                                        setup.symbolicSampleSize == Vst::kSample64));
    });
}

tresult IPlugVST3::setProcessing(TBool state) {
    return guarded([&] { return toResult(setProcessing(state != 0)); });
}

std::span<const ParamChangePoint> IPlugVST3::GatherParamChanges(Vst::IParameterChanges* changes) {
    if (changes == nullptr)
        return {};
    const std::size_t capacity = mPointScratch.size();
    const int32 queueCount = changes->getParameterCount();
    std::size_t used = 0;
    bool overflow = false;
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
            if (used == capacity) {
                overflow = true;
                break;
            }
            mPointScratch[used++] = {id, offset, value};
        }
    }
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
    return {mPointScratch.data(), used};
}

tresult IPlugVST3::process(Vst::ProcessData& data) {
    return guarded([&] {
        if (data.symbolicSampleSize != Vst::kSample32 && data.symbolicSampleSize != Vst::kSample64)
            return kInvalidArgument;
        ProcessData block;
        block.numSamples = data.numSamples;
        block.use64Bit = data.symbolicSampleSize == Vst::kSample64;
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
        const std::uint64_t silent = process(block);
        // Set in every block: a host may hand back the flags of the last one.
        if (data.outputs != nullptr && data.numOutputs > 0)
            data.outputs[0].silenceFlags = silent;
        return kResultOk;
    });
}

uint32 IPlugVST3::getTailSamples() { return static_cast<uint32>(std::max(GetTailSize(), 0)); }

// ---- IEditController --------------------------------------------------------------

tresult IPlugVST3::setComponentState(IBStream* state) {
    return withStream(state, [&](IByteStream& stream) { return setComponentState(stream); });
}

int32 IPlugVST3::getParameterCount() { return GetHostParameterCount(); }

tresult IPlugVST3::getParameterInfo(int32 paramIndex, Vst::ParameterInfo& info) {
    return guarded([&] {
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
    TellHostIfItOffersNoRunLoop();
    return guarded([&] {
        if (string == nullptr || !HasHostParameter(id))
            return kInvalidArgument;
        copyUtf8ToUtf16(reinterpret_cast<char16(&)[128]>(*string), getParamStringByValue(id, valueNormalized));
        return kResultOk;
    });
}

tresult IPlugVST3::getParamValueByString(Vst::ParamID id, TChar* string, Vst::ParamValue& valueNormalized) {
    return guarded([&] {
        if (string == nullptr || id >= static_cast<Vst::ParamID>(NParams()))
            return kInvalidArgument;
        const auto plain = IParam::StringToValue(utf16ToUtf8(string));
        if (!plain)
            return kResultFalse;
        valueNormalized = plainParamToNormalized(id, *plain);
        return kResultOk;
    });
}

Vst::ParamValue IPlugVST3::normalizedParamToPlain(Vst::ParamID id, Vst::ParamValue valueNormalized) {
    return guardedValue(0.0, [&] { return NormalizedToPlain(*this, id, valueNormalized); });
}

Vst::ParamValue IPlugVST3::plainParamToNormalized(Vst::ParamID id, Vst::ParamValue plainValue) {
    return guardedValue(0.0, [&] { return PlainToNormalized(*this, id, plainValue); });
}

Vst::ParamValue IPlugVST3::getParamNormalized(Vst::ParamID id) {
    TellHostIfItOffersNoRunLoop();
    return guardedValue(0.0, [&] { return static_cast<const IPlugVST3&>(*this).getParamNormalized(id); });
}

tresult IPlugVST3::setParamNormalized(Vst::ParamID id, Vst::ParamValue value) {
    const HostEdit edit;
    return guarded([&] {
        if (!HasHostParameter(id))
            return kInvalidArgument;
        return toResult(SetParamNormalized(id, value));
    });
}

tresult IPlugVST3::setComponentHandler(Vst::IComponentHandler* handler) {
    StopHostNoticeTimer();
    const tresult result = SingleComponentEffect::setComponentHandler(handler);
    mUIThread.store(std::this_thread::get_id(), std::memory_order_relaxed);
    try {
        StartHostNoticeTimer();
    } catch (...) {
        // Without the timer the host hears of replaced values through an open editor only.
    }
    return result;
}

IPlugView* IPlugVST3::createView(FIDString name) {
    try {
        if (!name || std::strcmp(name, "editor") != 0 || !mCreateGraphicsFunc) return nullptr;
        return new PlugView(*this, static_cast<Vst::IEditController*>(this), this);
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
    info.programListId = NPresets() > 0 ? kFactoryPresetsListId : Vst::kNoProgramListId;
    return kResultOk;
}

int32 IPlugVST3::getProgramListCount() { return NPresets() > 0 ? 1 : 0; }

tresult IPlugVST3::getProgramListInfo(int32 listIndex, Vst::ProgramListInfo& info) {
    if (listIndex != 0 || NPresets() < 1)
        return kInvalidArgument;
    std::memset(&info, 0, sizeof(info));
    info.id = kFactoryPresetsListId;
    copyUtf8ToUtf16(info.name, getProgramListName());
    info.programCount = NPresets();
    return kResultOk;
}

tresult IPlugVST3::getProgramName(Vst::ProgramListID listId, int32 programIndex, Vst::String128 name) {
    if (listId != kFactoryPresetsListId || programIndex < 0 || programIndex >= NPresets() || name == nullptr)
        return kInvalidArgument;
    const char* presetName = static_cast<const IPlugVST3&>(*this).getProgramName(programIndex);
    copyUtf8ToUtf16(reinterpret_cast<char16(&)[128]>(*name), presetName != nullptr ? presetName : "");
    return kResultOk;
}

tresult IPlugVST3::getProgramInfo(Vst::ProgramListID, int32, CString, Vst::String128) { return kNotImplemented; }

tresult IPlugVST3::hasProgramPitchNames(Vst::ProgramListID, int32) { return kResultFalse; }

tresult IPlugVST3::getProgramPitchName(Vst::ProgramListID, int32, int16, Vst::String128) { return kNotImplemented; }

Vst::UnitID IPlugVST3::getSelectedUnit() { return Vst::kRootUnitId; }

tresult IPlugVST3::selectUnit(Vst::UnitID unitId) { return unitId == Vst::kRootUnitId ? kResultOk : kInvalidArgument; }

tresult IPlugVST3::getUnitByBus(Vst::MediaType, Vst::BusDirection, int32, int32, Vst::UnitID& unitId) {
    unitId = Vst::kRootUnitId;
    return kResultOk;
}

tresult IPlugVST3::setUnitProgramData(int32, int32, IBStream*) { return kNotImplemented; }

// ---- UI -> host ---------------------------------------------------------------------

void IPlugVST3::BeginInformHostOfParamChangeFromUI(int paramIdx) {
    if (paramIdx >= 0 && paramIdx < NParams()) {
        if (mOpenUIGestures.size() < static_cast<std::size_t>(NParams()))
            mOpenUIGestures.resize(static_cast<std::size_t>(NParams()), 0);
        ++mOpenUIGestures[static_cast<std::size_t>(paramIdx)];
    }
    if (Vst::IComponentHandler* handler = GetComponentHandler())
        handler->beginEdit(static_cast<Vst::ParamID>(paramIdx));
}

void IPlugVST3::SendParameterValueFromUI(int paramIdx, double normalizedValue) {
    IParam* param = GetParam(paramIdx);
    if (param == nullptr)
        return;
    const bool ownGesture = static_cast<std::size_t>(paramIdx) >= mOpenUIGestures.size() ||
                            mOpenUIGestures[static_cast<std::size_t>(paramIdx)] == 0;
    if (ownGesture)
        BeginInformHostOfParamChangeFromUI(paramIdx);
    param->SetNormalized(normalizedValue);
    const double applied = param->GetNormalized();
    SetHostParamNormalized(static_cast<std::uint32_t>(paramIdx), applied);
    if (Vst::IComponentHandler* handler = GetComponentHandler())
        handler->performEdit(static_cast<Vst::ParamID>(paramIdx), applied);
    if (ownGesture)
        EndInformHostOfParamChangeFromUI(paramIdx);
    OnParamChange(paramIdx, kUI, -1);
}

void IPlugVST3::EndInformHostOfParamChangeFromUI(int paramIdx) {
    if (paramIdx >= 0 && static_cast<std::size_t>(paramIdx) < mOpenUIGestures.size() &&
        mOpenUIGestures[static_cast<std::size_t>(paramIdx)] > 0)
        --mOpenUIGestures[static_cast<std::size_t>(paramIdx)];
    if (Vst::IComponentHandler* handler = GetComponentHandler())
        handler->endEdit(static_cast<Vst::ParamID>(paramIdx));
}

bool IPlugVST3::PopupHostContextMenuForParam(int paramIdx, float x, float y) {
    if (mEditorView == nullptr || paramIdx < 0 || paramIdx >= NParams() || !std::isfinite(x) || !std::isfinite(y))
        return false;
    auto* menus = QueryHostInterface<Vst::IComponentHandler3>(GetComponentHandler());
    if (menus == nullptr)
        return false;
    // The host may close the view (or drop the handler) while its menu is up.
    IPlugView* view = mEditorView;
    view->addRef();
    const Vst::ParamID id = static_cast<Vst::ParamID>(paramIdx);
    Vst::IContextMenu* menu = menus->createContextMenu(view, &id);
    if (menu != nullptr) {
        const igraphics::IGraphics* ui = GetUI();
        const float scale = ui != nullptr ? ui->GetDrawScale() * ui->GetPlatformWindowScale() : 1.f;
        menu->popup(static_cast<int32>(std::lround(x * scale)), static_cast<int32>(std::lround(y * scale)));
        menu->release();
    }
    menus->release();
    view->release();
    return menu != nullptr;
}

// ---- telling the host of replaced values -------------------------------------------

void IPlugVST3::TellHostOfReplacedValues() {
    if (!mHostValuesStale.load(std::memory_order_acquire) || !mHostValuesStale.exchange(false))
        return;
    if (Vst::IComponentHandler* handler = GetComponentHandler())
        handler->restartComponent(Vst::kParamValuesChanged);
}

void IPlugVST3::TellHostIfItOffersNoRunLoop() {
    if (!mHostValuesStale.load(std::memory_order_acquire) || tHostEditDepth > 0 ||
        std::this_thread::get_id() != mUIThread.load(std::memory_order_relaxed))
        return;
    // On the UI thread from here on, where the members below live.
    if (mHostNoticeTimer != nullptr || mEditorView != nullptr)
        return;
    try {
        TellHostOfReplacedValues();
    } catch (...) {
        // Nothing may leave a host call.
    }
}

void IPlugVST3::OnEditorView(PlugView& view, bool open) {
    if (open)
        mEditorView = &view;
    else if (mEditorView == &view)
        mEditorView = nullptr;
}

void IPlugVST3::StartHostNoticeTimer() {
    mHandlerRunLoop = QueryHostInterface<Linux::IRunLoop>(GetComponentHandler());
    if (mHandlerRunLoop == nullptr)
        return;
    mHostNoticeTimer = new RunLoopHandler([this] { TellHostOfReplacedValues(); });
    if (mHandlerRunLoop->registerTimer(mHostNoticeTimer, kHostNoticeIntervalMs) != kResultOk) {
        mHostNoticeTimer->release();
        mHostNoticeTimer = nullptr;
        mHandlerRunLoop->release();
        mHandlerRunLoop = nullptr;
    }
}

void IPlugVST3::StopHostNoticeTimer() {
    if (mHostNoticeTimer != nullptr) {
        mHostNoticeTimer->Clear();
        if (mHandlerRunLoop != nullptr)
            mHandlerRunLoop->unregisterTimer(mHostNoticeTimer);
        mHostNoticeTimer->release();
        mHostNoticeTimer = nullptr;
    }
    if (mHandlerRunLoop != nullptr) {
        mHandlerRunLoop->release();
        mHandlerRunLoop = nullptr;
    }
}

} // namespace iplug
