/*
 * Keeps the plug-in's configuration, host identity, parameters and factory presets. The parameter
 * part of a state is a run of doubles, one per parameter in index order. SerializeParams writes
 * it, ValidateState checks it without applying anything, and UnserializeParams validates it, then
 * sets every value, then notifies. Presets hold that same layout in chunks filled by MakePreset at
 * construction. RestorePreset replays a preset through the virtual UnserializeState, so an
 * override of the state functions applies to presets too.
 */
#include "iplug/IPluginBase.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <new>

namespace iplug {

IPluginBase::IPluginBase(const Config& config) : mConfig(config) {
    MakeParams(config.nParams);
    // A negative preset count gives no slots, rather than a huge size from the cast.
    mPresets.resize(static_cast<std::size_t>(std::max(config.nPresets, 0)));
    SetEditorConfig(config.plugWidth, config.plugHeight, config.plugMinWidth, config.plugMaxWidth, config.plugMinHeight,
                    config.plugMaxHeight, config.plugHostResize);
}

void IPluginBase::SetHost(const char* hostName) {
    std::string lower = hostName ? hostName : "";
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    // "wavelab elements" must be tested first, because that name also contains "wavelab". A null
    // name becomes empty and ends as kHostUnknown.
    if (lower.find("wavelab elements") != std::string::npos)
        mHost = kHostWaveLabElements;
    else if (lower.find("wavelab") != std::string::npos)
        mHost = kHostWaveLab;
    else if (lower.find("ardour") != std::string::npos)
        mHost = kHostArdour;
    else
        mHost = kHostUnknown;
}

bool IPluginBase::SerializeParams(IByteChunk& chunk) const {
    for (int i = 0; i < NParams(); ++i)
        if (chunk.Put(GetParam(i)->Value()) < 0)
            return false;
    return true;
}

int IPluginBase::ValidateState(const IByteChunk& chunk, int startPos) const {
    if (NParams() == 0 || startPos < 0)
        return startPos;
    int pos = startPos;
    for (int i = 0; i < NParams(); ++i) {
        double value = 0.0;
        // Get returns the next read position, or a negative one when the read fails. With three
        // 8-byte values read from position 0, the result is 24.
        pos = chunk.Get(&value, pos);
        if (pos < 0 || !std::isfinite(value))
            return -1;
    }
    return pos;
}

int IPluginBase::UnserializeParams(const IByteChunk& chunk, int startPos) {
    const int end = ValidateState(chunk, startPos);
    if (end < 0)
        return -1;
    int pos = startPos;
    for (int i = 0; i < NParams(); ++i) {
        double value = 0.0;
        // The validation above guarantees that these reads succeed, so no parameter is ever set
        // from a short or non-finite chunk.
        pos = chunk.Get(&value, pos);
        GetParam(i)->Set(value);
    }
    // All values are in place before the first notice, so every listener sees
    // the complete new set.
    for (int i = 0; i < NParams(); ++i) {
        OnParamChange(i, kPresetRecall, -1);
        OnParamChangeUI(i, kPresetRecall);
    }
    return end;
}

bool IPluginBase::MakePreset(const char* name, std::span<const double> values) {
    if (static_cast<int>(values.size()) != NParams())
        return false;
    for (IPreset& preset : mPresets) {
        if (preset.mInitialized)
            continue;
        IByteChunk chunk;
        // Construction time: a storage failure propagates as it would from any
        // other allocation of the constructor, so no instance is made that
        // silently lacks a preset.
        for (double value : values)
            if (chunk.Put(value) < 0)
                throw std::bad_alloc();
        preset.mChunk = std::move(chunk);
        preset.mName = name ? name : "";
        preset.mInitialized = true;
        return true;
    }
    return false;
}

bool IPluginBase::RestorePreset(int presetIdx) {
    if (presetIdx < 0 || presetIdx >= NPresets())
        return false;
    const IPreset& preset = mPresets[static_cast<std::size_t>(presetIdx)];
    if (!preset.mInitialized)
        return false;
    // Any result below 1 (a failure, or no bytes consumed) rejects the preset before the current
    // index changes.
    if (UnserializeState(preset.mChunk, 0) < 1)
        return false;
    mCurrentPresetIdx = presetIdx;
    OnRestoreState();
    return true;
}

const char* IPluginBase::GetPresetName(int presetIdx) const {
    if (presetIdx < 0 || presetIdx >= NPresets())
        return "";
    return mPresets[static_cast<std::size_t>(presetIdx)].mName.c_str();
}

}  // namespace iplug
