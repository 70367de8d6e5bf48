#pragma once

#include "iplug/IByteChunk.h"
#include "iplug/IEditorDelegate.h"
#include "iplug/IPlugConfig.h"

#include <span>
#include <string>
#include <vector>

namespace iplug {

// The host, as identified from its application name at initialisation.
enum EHost { kHostUninit = -1, kHostUnknown = 0, kHostWaveLab, kHostWaveLabElements, kHostArdour };

// The plug-in's framework core: configuration, parameters (owned by the editor
// delegate), factory presets and the parameter part of the saved state.
class IPluginBase : public virtual IEditorDelegate {
public:
    explicit IPluginBase(const Config& config);
    ~IPluginBase() override = default;

    const Config& GetConfig() const { return mConfig; }

    // Host identification. [main thread] The name is matched lower-cased;
    // "wavelab elements" is tested before "wavelab", then "ardour".
    void SetHost(const char* hostName);
    EHost GetHost() const { return mHost; }

    // --- State --------------------------------------------------------------
    // [main thread] may allocate. Appends every parameter's plain value as a
    // little-endian double, in index order. false when the chunk cannot grow.
    bool SerializeParams(IByteChunk& chunk) const;
    virtual bool SerializeState(IByteChunk& chunk) const { return SerializeParams(chunk); }

    // [main thread] Checks, applying nothing, that the chunk holds a finite
    // double for every parameter from startPos on. Returns the position after
    // the last value, -1 on any failure, and startPos unchanged when there are
    // no parameters or startPos is negative.
    virtual int ValidateState(const IByteChunk& chunk, int startPos) const;

    // [main thread] Validates every value first (as ValidateState); then sets
    // all parameters; then notifies each one (OnParamChange with kPresetRecall
    // and offset -1, and OnParamChangeUI). Returns the position after the last
    // value, or -1 with nothing changed.
    int UnserializeParams(const IByteChunk& chunk, int startPos);
    virtual int UnserializeState(const IByteChunk& chunk, int startPos) { return UnserializeParams(chunk, startPos); }
    // Whether the host glue restores a state only after validating all of it.
    virtual bool RestoresStateTransactionally() const { return false; }

    // --- Presets ------------------------------------------------------------
    // [construction] Fills the next empty preset slot with a name and one value
    // per parameter (unclamped). false when no slot is free or the count of
    // values is not NParams(); throws std::bad_alloc when storage fails.
    bool MakePreset(const char* name, std::span<const double> values);

    // [main thread] Applies preset presetIdx through UnserializeState, makes it
    // the current preset and calls OnRestoreState. false, with nothing changed,
    // for an index outside the filled slots or a rejected preset.
    bool RestorePreset(int presetIdx);
    int NPresets() const { return static_cast<int>(mPresets.size()); }
    const char* GetPresetName(int presetIdx) const;
    int GetCurrentPresetIdx() const { return mCurrentPresetIdx; }

private:
    struct IPreset {
        bool mInitialized = false;
        std::string mName;
        IByteChunk mChunk;
    };

    Config mConfig;
    EHost mHost = kHostUninit;
    std::vector<IPreset> mPresets;
    int mCurrentPresetIdx = 0;
};

}  // namespace iplug
