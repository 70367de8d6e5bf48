#include "vst3/IPlugVST3.h"

#include "iplug/IPlugVST3State.h"
#include "vst3/RunLoopHandler.h"

#include <cmath>
#include <optional>

// The neutral operations, the editor's way to the host and the host notices.
// The faces are in IPlugVST3Faces.cpp.

namespace iplug {

namespace {

using namespace Steinberg;

Vst::SpeakerArrangement defaultArrangement(int channels) {
    return channels == 1 ? Vst::SpeakerArr::kMono : Vst::SpeakerArr::kStereo;
}

// Holds the reconfiguration lock; while it waits for it, blocks do not take
// it again, so it waits for the block in progress at most (a mutex lets the
// thread that just released it take it again before a waiter wakes).
class ReconfigurationLock {
public:
    ReconfigurationLock(std::mutex& mutex, std::atomic<int>& waiting) : mLock(mutex, std::defer_lock) {
        waiting.fetch_add(1, std::memory_order_relaxed);
        try {
            mLock.lock();
        } catch (...) {
            waiting.fetch_sub(1, std::memory_order_relaxed);
            throw;
        }
        waiting.fetch_sub(1, std::memory_order_relaxed);
    }

private:
    std::unique_lock<std::mutex> mLock;
};

}  // namespace

IPlugVST3::IPlugVST3(const InstanceInfo& /*info*/, const Config& config)
    // The processor and controller bases work on the plug-in part of this object.
    : IPlugAPIBase(config), IPlugVST3ProcessorBase(config, *this),
      IPlugVST3ControllerBase(static_cast<const IPlugAPIBase&>(*this)),
      mPointScratch(static_cast<std::size_t>(kMaxParamChangePoints)), mInputChannels(MaxNChannels(kInput)),
      mOutputChannels(MaxNChannels(kOutput)), mInputArrangement(defaultArrangement(mInputChannels)),
      mOutputArrangement(defaultArrangement(mOutputChannels)) {}

IPlugVST3::~IPlugVST3() = default;

bool IPlugVST3::InitializeForHost(const char* hostName) {
    if (mInitialized)
        return true;
    SetHost(hostName);
    mHostNotice.SetHostIsArdour(GetHost() == kHostArdour);
    InitHostParameters(true);
    for (int i = 0; i < NParams(); ++i)
        OnParamChange(i, kReset, -1);
    mInitialized = true;
    return true;
}

bool IPlugVST3::Uninitialize() {
    mInitialized = false;
    return true;
}

bool IPlugVST3::ApplyProcessSetup(double sampleRate, int maxSamplesPerBlock, bool /*use64Bit*/) {
    // The scratch that a running process would be using is replaced here.
    const ReconfigurationLock lock(mReconfiguring, mReconfigurationsWaiting);
    if (!StoreProcessSetup(sampleRate, maxSamplesPerBlock))
        return false;
    // A reset asked for until now is the one done here; one asked for from now
    // on stays pending.
    mResetPending.store(false, std::memory_order_relaxed);
    OnReset();
    return true;
}

bool IPlugVST3::SetActivated(bool active) {
    const ReconfigurationLock lock(mReconfiguring, mReconfigurationsWaiting);
    OnActivate(active);
    return true;
}

bool IPlugVST3::SetProcessingOn(bool on) {
    if (on)
        return true;
    // Hosts call this from their audio thread as well as from their main
    // thread (Ardour 7.3 does both), so it never waits: the reset is done here
    // when no block runs, so the block after a restart costs no more than any
    // other; otherwise the next block carries it out before it processes.
    const std::unique_lock lock(mReconfiguring, std::try_to_lock);
    if (!lock.owns_lock()) {
        mResetPending.store(true, std::memory_order_relaxed);
        return true;
    }
    mResetPending.store(false, std::memory_order_relaxed);
    OnReset();
    return true;
}

std::uint64_t IPlugVST3::ProcessHostBlock(const ProcessData& data) {
    // Only tried, and left to a reconfiguration that waits for it: the audio
    // thread never waits for one, it is silent for the block instead. The
    // parameter changes touch atomics only, so the host's automation is not
    // lost meanwhile.
    std::unique_lock lock(mReconfiguring, std::defer_lock);
    if (mReconfigurationsWaiting.load(std::memory_order_relaxed) > 0 || !lock.try_lock()) {
        ProcessParameterChanges(data.paramChanges);
        return OutputSilence(data);
    }
    if (mResetPending.exchange(false, std::memory_order_relaxed))
        OnReset();
    Process(data);
    return 0;
}

bool IPlugVST3::SaveState(IByteStream& stream) { return IPlugVST3State::Save(*this, GetBypassed(), stream); }

bool IPlugVST3::RestoreState(IByteStream& stream) {
    // No lock: everything a block reads is published through atomics, and a
    // restore that made blocks wait would cost the host audio.
    const std::vector<double> before = HostHeldValues();
    const std::optional<bool> bypassed = IPlugVST3State::SetState(*this, stream);
    if (!bypassed)
        return false;
    SetBypassed(*bypassed);
    UpdateParams(*bypassed ? 1 : 0);
    OnRestoreState();
    mHostNotice.ValuesReplaced(HostHeldValues() != before);
    return true;
}

bool IPlugVST3::ReceiveComponentState(IByteStream& /*stream*/) {
    mHostNotice.ComponentStateReceived();
    return true;
}

double IPlugVST3::CurrentNormalizedValue(std::uint32_t id) const {
    if (id < static_cast<std::uint32_t>(NParams()))
        return GetParam(static_cast<int>(id))->GetNormalized();
    if (id == kBypassParamId && HasHostParameter(id))
        return GetBypassed() ? 1.0 : 0.0;
    return GetHostParamNormalized(id);
}

bool IPlugVST3::ApplyHostEdit(std::uint32_t id, double value) {
    const HostNotice::HostEdit edit(mHostNotice);
    if (!std::isfinite(value))
        return false;
    if (id < static_cast<std::uint32_t>(NParams())) {
        if (mHostNotice.TellBeforeStaleWriteBack())
            return true;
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
        if (!(index >= 0.0 && index <= static_cast<double>(NPresets() - 1)))
            return false;
        const std::vector<double> before = HostHeldValues();
        if (!RestorePreset(static_cast<int>(index)))
            return false;
        SetHostParamNormalized(id, value);
        UpdateParams(GetBypassed() ? 1 : 0);
        mHostNotice.ValuesReplaced(HostHeldValues() != before);
        return true;
    }
    return false;
}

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
        const float scale = GetEditorPixelsPerUnit();
        menu->popup(static_cast<int32>(std::lround(x * scale)), static_cast<int32>(std::lround(y * scale)));
        menu->release();
    }
    menus->release();
    view->release();
    return menu != nullptr;
}

// ---- telling the host of replaced values -------------------------------------------

std::vector<double> IPlugVST3::HostHeldValues() const {
    std::vector<double> values;
    values.reserve(static_cast<std::size_t>(NParams()) + 1);
    for (int i = 0; i < NParams(); ++i)
        values.push_back(CurrentNormalizedValue(static_cast<std::uint32_t>(i)));
    values.push_back(CurrentNormalizedValue(kBypassParamId));
    return values;
}

void IPlugVST3::OnEditorView(IPlugView& view, bool open) {
    if (open)
        mEditorView = &view;
    else if (mEditorView == &view)
        mEditorView = nullptr;
    mHostNotice.SetEditorOpen(mEditorView != nullptr);
}

}  // namespace iplug
