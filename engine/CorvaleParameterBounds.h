#pragma once

#include <array>
#include <cstddef>

namespace corvale {

// Parameter indices. The same order serves the bounds table below, the
// engine's parameter record, and in the plug-in the parameter table, the
// published record, the saved state, the presets, the host parameter ids and
// the editor's knob table.
enum EParams { kPreDelay = 0, kSize, kDecay, kLowDecay, kHighDecay, kMotion, kWidth, kMix, kNumParams };

// Range and default of one engine parameter, in its natural unit.
struct CorvaleParameterBound {
    double lowerBound;
    double upperBound;
    double defaultValue;
};

inline constexpr std::size_t kCorvaleParameterCount = kNumParams;

// The one table of parameter ranges and defaults, in EParams order (pre-delay
// ms, size %, decay s, low decay %, high decay %, motion %, width %, mix %).
// The engine clamps and glides with it; the plug-in's parameter table takes its
// bounds and defaults from here, so the two cannot disagree.
inline constexpr std::array<CorvaleParameterBound, kCorvaleParameterCount> kCorvaleParameterBounds{{
    {0.0, 200.0, 20.0},    // preDelay, ms
    {50.0, 200.0, 100.0},  // size, %
    {0.2, 20.0, 2.0},      // decay, s (0.2 is the nearest double)
    {25.0, 200.0, 120.0},  // lowDecay, % of decay
    {25.0, 200.0, 60.0},   // highDecay, % of decay
    {0.0, 100.0, 25.0},    // motion, %
    {0.0, 200.0, 100.0},   // width, %
    {0.0, 100.0, 25.0},    // mix, %
}};

static_assert(
    [] {
        for (const CorvaleParameterBound& b : kCorvaleParameterBounds)
            if (!(b.lowerBound >= 0.0 && b.lowerBound < b.upperBound && b.lowerBound <= b.defaultValue &&
                  b.defaultValue <= b.upperBound))
                return false;
        return true;
    }(),
    "every default lies within its non-negative range");

}  // namespace corvale
