#pragma once

#include <cmath>

// The host-bypass crossfade: amount 0 is the processed output only, 1 the dry
// input only; in between a linear crossfade. amount moves by rampStep per
// sample towards the host's bypass state.
struct CorvaleBypass {
    double rampStep = 1.0;
    double amount = 0.0;
};

inline constexpr double kBypassRampSeconds = 0.01;
inline constexpr double kTailSeconds = 120.0;

// 1 / max(0.01 * sampleRate, 1) for a positive finite rate, else 1: an unusable
// rate switches instantly instead of dividing by zero, and so does any rate
// below 100 Hz.
inline double bypassRampStep(double sampleRate) {
    if (!(sampleRate > 0.0) || !std::isfinite(sampleRate))
        return 1.0;
    const double rampSamples = kBypassRampSeconds * sampleRate;
    return 1.0 / (rampSamples > 1.0 ? rampSamples : 1.0);
}
