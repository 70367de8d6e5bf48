#pragma once

#include "IByteStream.h"
#include "IPlugAPIBase.h"
#include "IPlugConfig.h"
#include "IPlugVST3ControllerBase.h"
#include "IPlugVST3ProcessorBase.h"

#include <cstdint>
#include <string>

namespace iplug {

// The plug-in object a host talks to: component, audio processor and edit
// controller in one. The methods in lower camel case below are the host-facing
// operations in neutral form; the binary-interface faces translate the host's
// calls into them and their results into result codes (true: OK, false: the
// false code).
class IPlugVST3 : public IPlugAPIBase, public IPlugVST3ProcessorBase, public IPlugVST3ControllerBase {
public:
    IPlugVST3(const InstanceInfo& info, const Config& config);
    ~IPlugVST3() override = default;

    // --- Component lifecycle --------------------------------------------------
    // [main thread] Identifies the host from its name, builds the host
    // parameters (0..NParams()-1, "Bypass", "Preset") and announces every
    // parameter (OnParamChange with kReset). Idempotent: a second call before
    // terminate changes nothing (some hosts initialise once per face).
    bool initialize(const char* hostName);
    // [main thread] Idempotent; keeps parameters, values and presets.
    bool terminate();
    bool isInitialized() const { return mInitialized; }

    // --- Audio processor --------------------------------------------------------
    // [main thread, not processing] may allocate. Stores the rate and the block
    // size, sizes the 32-bit scratch, then OnReset.
    bool setupProcessing(double sampleRate, int maxSamplesPerBlock, bool use64Bit);
    // [main thread] OnActivate(state).
    bool setActive(bool state);
    // [main thread] Switching processing off resets (OnReset).
    bool setProcessing(bool state);
    // [audio thread] no allocation, no lock.
    void process(const ProcessData& data);
    std::uint32_t getTailSamples() const { return static_cast<std::uint32_t>(GetTailSize()); }
    std::uint32_t getLatencySamples() const { return static_cast<std::uint32_t>(GetLatency()); }

    // --- Component state ----------------------------------------------------------
    // [main thread] The component state (IPlugVST3State).
    bool getState(IByteStream& stream);
    bool setState(IByteStream& stream);

    // --- Edit controller -----------------------------------------------------------
    // The controller's own state is empty: these succeed and transfer no byte.
    bool setEditorState(IByteStream& /*stream*/) { return true; }
    bool getEditorState(IByteStream& /*stream*/) { return true; }
    bool setComponentState(IByteStream& /*stream*/) { return true; }

    int getParameterCount() const { return GetHostParameterCount(); }
    const HostParameterInfo* getParameterInfo(int index) const { return GetHostParameterInfo(index); }
    // The current normalized value: the parameter's own value for ids below
    // NParams() and the bypass flag for "Bypass", so that automation applied
    // inside process shows too; the stored host value for the others.
    double getParamNormalized(std::uint32_t id) const;
    // [main thread] Applies a host edit: ids below NParams() set the parameter
    // (OnParamChange with kHost) and the editor; 65536 sets the bypass flag
    // (value > 0.5); 65537 selects preset round((NPresets() - 1) * value),
    // halves away from zero. Non-finite values and preset indices outside the
    // list are ignored (false). Unknown ids: false.
    bool setParamNormalized(std::uint32_t id, double value);
    double normalizedParamToPlain(std::uint32_t id, double normalizedValue) const {
        return NormalizedToPlain(*this, id, normalizedValue);
    }
    double plainParamToNormalized(std::uint32_t id, double plainValue) const {
        return PlainToNormalized(*this, id, plainValue);
    }
    std::string getParamStringByValue(std::uint32_t id, double normalizedValue) const {
        return GetParamStringByValue(*this, id, normalizedValue);
    }

    // --- Program list ("Factory Presets") -------------------------------------------
    int getProgramListCount() const { return NPresets() > 0 ? 1 : 0; }
    const char* getProgramListName() const { return kProgramListName; }
    int getProgramCount() const { return NPresets(); }
    const char* getProgramName(int programIdx) const { return GetPresetName(programIdx); }

private:
    bool mInitialized = false;
};

} // namespace iplug
