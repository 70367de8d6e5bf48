#pragma once

#include "tarnwick/FastMathGuard.h"

#include "tarnwick/CircularDelayBuffer.h"

#include <cmath>
#include <cstddef>

namespace tarnwick::reverb {

template <typename Sample, std::size_t StageSlots, typename Policy>
requires delay::InterpolationPolicy<Policy, Sample>
class Diffuser;

// One Schroeder allpass stage (Schroeder, "Natural sounding artificial
// reverberation", 1962): a delay line of D samples with feedback g around it and
// feedforward -g past it, H(z) = (z^-D - g) / (1 - g z^-D), magnitude 1 at every
// frequency. Only a Diffuser prepares it; a new stage is empty and fails every sample.
template <typename Sample, typename Policy>
requires delay::InterpolationPolicy<Policy, Sample>
class DelayAllpass {
public:
    DelayAllpass() = default;
    DelayAllpass(const DelayAllpass&) = delete;
    DelayAllpass& operator=(const DelayAllpass&) = delete;
    DelayAllpass(DelayAllpass&&) noexcept = default;  // moves the line, which empties the source's
    DelayAllpass& operator=(DelayAllpass&&) noexcept = default;
    ~DelayAllpass() = default;

    // [audio] One sample. Fails, writing nothing and leaving `output` untouched,
    // on a non-finite input, an unprepared stage or a non-finite result.
    bool processSample(Sample input, Sample& output) {
        const Sample x = input;
        if (!std::isfinite(x))
            return false;
        if (!(std::isfinite(delaySamples) && delaySamples >= Sample(1)))
            return false;
        // Read before write: delay D - 1 now is the value written D samples ago.
        Sample d = Sample(0);
        if (!delayLine.read(delaySamples - Sample(1), d))
            return false;
        const Sample w = gain * d + x;
        const Sample y = d - gain * w;
        if (!std::isfinite(w) || !std::isfinite(y))
            return false;
        if (!delayLine.writeSample(w))
            return false;
        output = y;
        return true;
    }

    bool isConfigured() const { return configured; }
    Sample preparedSampleRate() const { return sampleRate; }
    Sample loopDelaySamples() const { return delaySamples; }
    Sample allpassGain() const { return gain; }
    const delay::CircularDelayBuffer<Sample, Policy>& line() const { return delayLine; }

private:
    template <typename S, std::size_t N, typename P>
    requires delay::InterpolationPolicy<P, S>
    friend class Diffuser;

    Sample sampleRate = 0;
    Sample delaySamples = 0;
    Sample gain = 0;
    bool configured = false;
    delay::CircularDelayBuffer<Sample, Policy> delayLine;
};

}  // namespace tarnwick::reverb
