#include "IPlugVST3.h"

#include "IPlugVST3State.h"

#include <cmath>

namespace iplug {

IPlugVST3::IPlugVST3(const InstanceInfo& /*info*/, const Config& config)
    : IPlugAPIBase(config), IPlugVST3ProcessorBase(config) {}

bool IPlugVST3::initialize(const char* hostName) {
    if (mInitialized) return true;
    SetHost(hostName);
    InitHostParameters(*this, true);
    for (int i = 0; i < NParams(); ++i) OnParamChange(i, kReset, -1);
    mInitialized = true;
    return true;
}

bool IPlugVST3::terminate() {
    mInitialized = false;
    return true;
}

bool IPlugVST3::setupProcessing(double sampleRate, int maxSamplesPerBlock, bool /*use64Bit*/) {
    if (!SetupProcessing(sampleRate, maxSamplesPerBlock)) return false;
    OnReset();
    return true;
}

bool IPlugVST3::setActive(bool state) {
    OnActivate(state);
    return true;
}

bool IPlugVST3::setProcessing(bool state) {
    if (!state) OnReset();
    return true;
}

void IPlugVST3::process(const ProcessData& data) { Process(data, *this); }

bool IPlugVST3::getState(IByteStream& stream) { return IPlugVST3State::GetState(*this, *this, stream); }

bool IPlugVST3::setState(IByteStream& stream) { return IPlugVST3State::SetState(*this, *this, *this, stream); }

double IPlugVST3::getParamNormalized(std::uint32_t id) const {
    if (id < static_cast<std::uint32_t>(NParams())) return GetParam(static_cast<int>(id))->GetNormalized();
    if (id == kBypassParamId && HasHostParameter(id)) return GetBypassed() ? 1.0 : 0.0;
    return GetHostParamNormalized(id);
}

bool IPlugVST3::setParamNormalized(std::uint32_t id, double value) {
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
        return true;
    }
    return false;
}

} // namespace iplug
