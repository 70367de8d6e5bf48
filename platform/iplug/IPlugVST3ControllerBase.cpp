/*
 * Builds the host-facing parameter list from the plug-in: its own parameters first, then an
 * optional "Bypass" and a "Preset" list when presets exist. A parallel array of atomic normalized
 * values is kept beside it, one per entry. Lookups by host id search the list. The conversions and
 * display text use the plug-in's IParam for its own ids and the list's step count for "Bypass" and
 * "Preset". UpdateParams copies the plug-in's current values into the array.
 */
#include "iplug/IPlugVST3ControllerBase.h"

#include "iplug/IPlugConstants.h"

#include <cmath>

namespace iplug {

void IPlugVST3ControllerBase::InitHostParameters(bool addBypass) {
    std::vector<HostParameterInfo> infos;
    for (int i = 0; i < mPlug.NParams(); ++i) {
        const IParam* param = mPlug.GetParam(i);
        HostParameterInfo info;
        info.id = static_cast<std::uint32_t>(i);
        info.title = param->GetName();
        info.shortTitle = param->GetName();
        info.units = param->GetLabel();
        // Plug-in parameters are reported as continuous (stepCount 0), whatever step their IParam
        // has.
        info.stepCount = 0;
        info.defaultNormalizedValue = param->GetDefault(true);
        info.flags = param->GetCanAutomate() ? HostParameterInfo::kCanAutomate : 0;
        infos.push_back(std::move(info));
    }
    if (addBypass) {
        HostParameterInfo info;
        info.id = kBypassParamId;
        info.title = info.shortTitle = "Bypass";
        // One step gives two states, off and on. The default normalized value is left at 0.
        info.stepCount = 1;
        info.flags = HostParameterInfo::kCanAutomate | HostParameterInfo::kIsBypass | HostParameterInfo::kIsList;
        infos.push_back(std::move(info));
    }
    if (mPlug.NPresets() > 0) {
        HostParameterInfo info;
        info.id = kPresetParamId;
        info.title = info.shortTitle = "Preset";
        // n presets give n - 1 steps, so 5 presets span indices 0..4.
        info.stepCount = mPlug.NPresets() - 1;
        info.flags = HostParameterInfo::kIsProgramChange | HostParameterInfo::kIsList;
        infos.push_back(std::move(info));
    }
    // The list and its values are built in locals and moved in together, so mValues[i] always
    // belongs to mInfos[i], and a throw while building leaves the previous list in place.
    auto values = std::make_unique<std::atomic<double>[]>(infos.size());
    for (std::size_t i = 0; i < infos.size(); ++i) {
        const IParam* param = PlugParam(infos[i].id);
        // "Bypass" and "Preset" have no IParam, so PlugParam returns nullptr for them and they
        // start at 0.
        values[i].store(param ? param->GetNormalized() : 0.0, std::memory_order_relaxed);
    }
    mInfos = std::move(infos);
    mValues = std::move(values);
}

const HostParameterInfo* IPlugVST3ControllerBase::GetHostParameterInfo(int index) const {
    return index >= 0 && index < GetHostParameterCount() ? &mInfos[static_cast<std::size_t>(index)] : nullptr;
}

int IPlugVST3ControllerBase::FindHostParameter(std::uint32_t id) const {
    // A linear search returns the first entry with that id.
    for (std::size_t i = 0; i < mInfos.size(); ++i)
        if (mInfos[i].id == id)
            return static_cast<int>(i);
    return -1;
}

double IPlugVST3ControllerBase::GetHostParamNormalized(std::uint32_t id) const {
    const int index = FindHostParameter(id);
    return index >= 0 ? mValues[static_cast<std::size_t>(index)].load(std::memory_order_relaxed) : 0.0;
}

bool IPlugVST3ControllerBase::SetHostParamNormalized(std::uint32_t id, double normalizedValue) {
    const int index = FindHostParameter(id);
    if (index < 0 || !std::isfinite(normalizedValue))
        return false;
    // Non-finite values were refused above, so the clamp only pulls finite values into 0..1.
    mValues[static_cast<std::size_t>(index)].store(IParam::ClampNormalized(normalizedValue), std::memory_order_relaxed);
    return true;
}

void IPlugVST3ControllerBase::UpdateParams(int bypass) {
    for (int i = 0; i < mPlug.NParams(); ++i)
        SetHostParamNormalized(static_cast<std::uint32_t>(i), mPlug.GetParam(i)->GetNormalized());
    if (HasHostParameter(kBypassParamId))
        SetHostParamNormalized(kBypassParamId, bypass ? 1.0 : 0.0);
}

const IParam* IPlugVST3ControllerBase::PlugParam(std::uint32_t id) const {
    return id < static_cast<std::uint32_t>(mPlug.NParams()) ? mPlug.GetParam(static_cast<int>(id)) : nullptr;
}

double IPlugVST3ControllerBase::NormalizedToPlain(std::uint32_t id, double normalizedValue) const {
    if (const IParam* param = PlugParam(id))
        return param->FromNormalized(normalizedValue);
    const int index = FindHostParameter(id);
    if (index < 0)
        return normalizedValue;
    const int steps = mInfos[static_cast<std::size_t>(index)].stepCount;
    // List ids round to the nearest state: with 4 steps, 0.6 gives round(2.4) = 2. An id that is
    // not in the list comes back unchanged.
    return steps > 0 ? std::round(IParam::ClampNormalized(normalizedValue) * steps) : normalizedValue;
}

double IPlugVST3ControllerBase::PlainToNormalized(std::uint32_t id, double plainValue) const {
    if (const IParam* param = PlugParam(id))
        return param->ToNormalized(plainValue);
    const int index = FindHostParameter(id);
    if (index < 0)
        return plainValue;
    const int steps = mInfos[static_cast<std::size_t>(index)].stepCount;
    // The inverse of the rounding above: index 2 of 4 steps gives 0.5.
    return steps > 0 ? IParam::ClampNormalized(plainValue / steps) : plainValue;
}

std::string IPlugVST3ControllerBase::DisplayTextForValue(std::uint32_t id, double normalizedValue) const {
    if (const IParam* param = PlugParam(id))
        return param->GetDisplayForValue(param->FromNormalized(normalizedValue), false);
    if (id == kBypassParamId)
        return normalizedValue > 0.5 ? "on" : "off";
    if (id == kPresetParamId)
        return mPlug.GetPresetName(static_cast<int>(NormalizedToPlain(id, normalizedValue)));
    // Ids that are neither the plug-in's nor "Bypass" or "Preset" get empty text.
    return {};
}

}  // namespace iplug
