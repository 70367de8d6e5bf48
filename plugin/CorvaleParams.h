#pragma once

#include "engine/CorvaleParameterBounds.h"

#include <array>
#include <cstddef>

// The parameter indices, defined beside the engine's bounds table.
using corvale::EParams;
using enum corvale::EParams;

inline constexpr int kNumPresets = 6;

// One row of the parameter table, natural units.
struct CorvaleParamSpec {
    const char* paramName;
    const char* unitLabel;
    double defaultValue;
    double lowerBound;
    double upperBound;
    double stepSize;
};

namespace corvale_detail {

struct NameLabelStep {
    const char* paramName;
    const char* unitLabel;
    double stepSize;
};

inline constexpr std::array<NameLabelStep, kNumParams> kNamesLabelsSteps{{
    {"Pre-delay", "ms", 0.1},
    {"Size", "%", 0.1},
    {"Decay", "s", 0.01},
    {"Low Decay", "%", 0.1},
    {"High Decay", "%", 0.1},
    {"Motion", "%", 0.1},
    {"Width", "%", 0.1},
    {"Mix", "%", 0.1},
}};

}  // namespace corvale_detail

// The parameter table. Defaults and bounds come from the engine's bounds
// table, so the plug-in's ranges and the engine's clamping cannot drift apart.
inline constexpr std::array<CorvaleParamSpec, kNumParams> kCorvaleSpecs = [] {
    std::array<CorvaleParamSpec, kNumParams> specs{};
    for (std::size_t i = 0; i < specs.size(); ++i) {
        const auto& row = corvale_detail::kNamesLabelsSteps[i];
        const auto& bound = corvale::kCorvaleParameterBounds[i];
        specs[i] = {row.paramName, row.unitLabel, bound.defaultValue, bound.lowerBound, bound.upperBound, row.stepSize};
    }
    return specs;
}();

// A factory preset: a name and one value per parameter, in EParams order.
struct CorvalePreset {
    const char* name;
    std::array<double, kNumParams> values;
};

inline constexpr std::array<CorvalePreset, kNumPresets> kCorvalePresets{{
    {"Corvale", {20, 100, 2, 120, 60, 25, 100, 25}},
    {"Short Room", {5, 60, 0.45, 100, 65, 10, 90, 20}},
    {"Studio", {12, 80, 0.8, 110, 70, 15, 100, 20}},
    {"Chamber", {18, 100, 1.4, 115, 75, 20, 110, 25}},
    {"Hall", {30, 150, 3.6, 115, 55, 30, 115, 25}},
    {"Long and Dark", {45, 180, 8, 130, 30, 20, 120, 30}},
}};

static_assert(
    [] {
        for (const CorvalePreset& preset : kCorvalePresets)
            for (std::size_t i = 0; i < kNumParams; ++i)
                if (!(preset.values[i] >= kCorvaleSpecs[i].lowerBound &&
                      preset.values[i] <= kCorvaleSpecs[i].upperBound))
                    return false;
        for (std::size_t i = 0; i < kNumParams; ++i)
            if (kCorvalePresets[0].values[i] != kCorvaleSpecs[i].defaultValue)
                return false;
        return true;
    }(),
    "every preset value lies within its bounds, and the first preset is the defaults");
