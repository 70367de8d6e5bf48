#pragma once

#include "iplug/IPlugAPIBase.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace iplug {

// What the host is told about one of its parameters.
struct HostParameterInfo {
    // Flag values as hosts know them.
    enum EFlags : std::int32_t {
        kCanAutomate = 1,
        kIsReadOnly = 2,
        kIsList = 8,
        kIsProgramChange = 0x8000,
        kIsBypass = 0x10000,
    };

    std::uint32_t id = 0;
    std::string title;
    std::string shortTitle;
    std::string units;
    std::int32_t stepCount = 0;  // 0 continuous; n: n + 1 states
    double defaultNormalizedValue = 0.0;
    std::int32_t unitId = 0;
    std::int32_t flags = 0;
};

// The edit controller's side of the single-component object: the host-facing
// parameter list with its normalized values ("Bypass" and "Preset" included),
// the conversions and the factory preset list, all read from the plug-in given
// at construction (the object this is a base of; it outlives this).
class IPlugVST3ControllerBase {
public:
    static constexpr const char* kProgramListName = "Factory Presets";

    explicit IPlugVST3ControllerBase(const IPlugAPIBase& plug) : mPlug(plug) {}
    virtual ~IPlugVST3ControllerBase() = default;
    IPlugVST3ControllerBase(const IPlugVST3ControllerBase&) = delete;
    IPlugVST3ControllerBase& operator=(const IPlugVST3ControllerBase&) = delete;

    // [main thread, initialisation] may allocate. (Re)builds the host parameter
    // list: the plug-in's parameters (ids 0..NParams()-1), then "Bypass" and,
    // when the plug-in has presets, "Preset". Calling it again replaces the list.
    void InitHostParameters(bool addBypass);

    int GetHostParameterCount() const { return static_cast<int>(mInfos.size()); }
    // nullptr for an index outside the list.
    const HostParameterInfo* GetHostParameterInfo(int index) const;
    bool HasHostParameter(std::uint32_t id) const { return FindHostParameter(id) >= 0; }

    // [either thread] atomics only. The host-facing normalized value (0 for an
    // unknown id); setting an unknown id or a non-finite value does nothing.
    double GetHostParamNormalized(std::uint32_t id) const;
    bool SetHostParamNormalized(std::uint32_t id, double normalizedValue);

    // [main thread] After a restore: every parameter's current value in
    // normalized form, and "Bypass" to bypass (0 or 1) when it exists.
    void UpdateParams(int bypass);

    // Conversions for host ids: the parameter's shape for the plug-in's ids; the
    // list's steps for "Bypass" (0, 1) and "Preset" (the preset index).
    double NormalizedToPlain(std::uint32_t id, double normalizedValue) const;
    double PlainToNormalized(std::uint32_t id, double plainValue) const;
    // [main thread] may allocate. Display text: "20.0 ms", "off"/"on", a preset name.
    std::string DisplayTextForValue(std::uint32_t id, double normalizedValue) const;

private:
    int FindHostParameter(std::uint32_t id) const;
    // The plug-in's parameter for a host id below NParams(), else nullptr.
    const IParam* PlugParam(std::uint32_t id) const;

    const IPlugAPIBase& mPlug;

    std::vector<HostParameterInfo> mInfos;
    std::unique_ptr<std::atomic<double>[]> mValues;
};

}  // namespace iplug
