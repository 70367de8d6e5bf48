#pragma once

#include "tarnwick/FastMathGuard.h"

#include "tarnwick/CircularDelayBuffer.h"
#include "tarnwick/DelayAllpass.h"

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <utility>

namespace tarnwick::reverb {

// One allpass stage of a diffuser, as the engine's tables give it.
template <typename Sample>
struct DiffuserStageConfiguration {
    Sample delaySeconds = 0;       // loop delay
    Sample modulationSeconds = 0;  // depth by which the loop delay may be modulated
    Sample gain = 0;               // allpass coefficient, |gain| < 1
};

// A chain of up to StageSlots allpass stages that smears each transient into a
// dense burst. The first stageCount slots are active and run in slot order.
template <typename Sample, std::size_t StageSlots, typename Policy>
requires delay::InterpolationPolicy<Policy, Sample>
class Diffuser {
public:
    using Stage = DelayAllpass<Sample, Policy>;
    using StageConfigurations = std::array<DiffuserStageConfiguration<Sample>, StageSlots>;

    // Largest stage capacity in samples: every delay up to it is an exact double.
    static constexpr Sample kLargestCapacitySamples = Sample(9007199254740992.0);  // 2^53

    // [preparation] allocates. Builds the first stageCount stages from `stages`
    // (the rest are not read) and commits them all or nothing. Accepts stageCount
    // ≤ StageSlots, a finite sampleRate ≥ 1, and per stage: finite delaySeconds and
    // modulationSeconds ≥ 0, a finite gain with |gain| < 1, a loop delay that is
    // at least 1 sample after snapping, a capacity ceil((m + d)·rate) ≤ 2^53, and
    // a modulated delay D ± M within [1, capacity + 1]. On false nothing changes,
    // an earlier preparation included. A failed allocation propagates and
    // likewise commits nothing.
    bool prepare(Sample newSampleRate, const StageConfigurations& stages, std::uint64_t newStageCount) {
        if (newStageCount > StageSlots)
            return false;
        if (!(std::isfinite(newSampleRate) && newSampleRate >= Sample(1)))
            return false;

        std::array<Stage, StageSlots> localStages{};
        std::array<Sample, StageSlots> localDelays{};
        std::array<Sample, StageSlots> localModulation{};
        for (std::size_t s = 0; s < newStageCount; ++s) {
            const Sample d = stages[s].delaySeconds;
            const Sample m = stages[s].modulationSeconds;
            const Sample g = stages[s].gain;
            if (!(std::isfinite(d) && d >= Sample(0) && std::isfinite(m) && m >= Sample(0)))
                return false;  // -0 passes as 0
            const Sample D = d * newSampleRate;
            const Sample Dmax = (m + d) * newSampleRate;
            if (!std::isfinite(D) || !std::isfinite(Dmax))
                return false;
            // Compared as a double before the conversion: converting 1e300 to uint64 is undefined.
            const Sample capacitySamples = std::ceil(Dmax);
            if (capacitySamples > kLargestCapacitySamples)
                return false;
            if (!(std::isfinite(g) && std::fabs(g) < Sample(1)))
                return false;
            const Sample snapped = snapToInteger(D);
            // The stage reads at D' - 1, which must not exceed the line's maxDelay.
            if (!withinLine(snapped, capacitySamples))
                return false;
            Stage& stage = localStages[s];
            if (!stage.delayLine.configure(static_cast<std::uint64_t>(capacitySamples)))
                return false;
            stage.sampleRate = newSampleRate;
            stage.delaySamples = snapped;
            stage.gain = g;
            stage.configured = true;
            const Sample M = m * newSampleRate;
            if (!std::isfinite(M) || !withinLine(snapped - M, capacitySamples) ||
                !withinLine(snapped + M, capacitySamples))
                return false;
            localDelays[s] = snapped;
            localModulation[s] = M;
        }

        // Commit. Slots at and after newStageCount receive empty stages; the old
        // lines are released with localStages.
        for (std::size_t s = 0; s < StageSlots; ++s)
            allpassStages[s] = std::move(localStages[s]);
        stageDelays = localDelays;
        stageModulation = localModulation;
        stageCount = newStageCount;
        sampleRate = newSampleRate;
        prepared = true;
        return true;
    }

    // Zeroes the lines of all slots, active or not; the configuration stays.
    void reset() {
        for (Stage& stage : allpassStages)
            stage.delayLine.reset();
    }

    // [audio] Runs one sample through the active stages. On failure (unprepared,
    // non-finite input, a non-finite value inside a stage) `output` = `input`
    // and false; the stages before the failing one keep the sample they wrote.
    bool processSample(Sample input, Sample& output) {
        if (!prepared) {
            output = input;
            return false;
        }
        Sample v = input;
        for (std::size_t s = 0; s < stageCount; ++s) {
            if (!allpassStages[s].processSample(v, v)) {
                output = input;
                return false;
            }
        }
        output = v;
        return true;
    }

    bool isPrepared() const { return prepared; }
    std::uint64_t activeStageCount() const { return stageCount; }
    Sample preparedSampleRate() const { return sampleRate; }
    const Stage& stage(std::size_t slot) const { return allpassStages[slot]; }
    const std::array<Sample, StageSlots>& stageDelaySamples() const { return stageDelays; }
    const std::array<Sample, StageSlots>& stageModulationSamples() const { return stageModulation; }

private:
    // A delay within a relative 2^-52 of an integer is that integer, so that
    // 0.0051 s at 10 kHz (51.00000000000001 samples) closes a loop of exactly 51.
    static Sample snapToInteger(Sample D) {
        const Sample nearest = std::round(D);  // halves away from zero
        const Sample magnitude = std::fabs(D);
        const Sample tolerance = (magnitude > Sample(1) ? magnitude : Sample(1)) * Sample(0x1p-52);
        return std::fabs(D - nearest) <= tolerance ? nearest : D;
    }

    static bool withinLine(Sample delaySamples, Sample capacitySamples) {
        return std::isfinite(delaySamples) && delaySamples >= Sample(1) && delaySamples <= capacitySamples + Sample(1);
    }

    std::array<Stage, StageSlots> allpassStages{};
    std::array<Sample, StageSlots> stageDelays{};
    std::array<Sample, StageSlots> stageModulation{};
    std::uint64_t stageCount = 0;
    Sample sampleRate = 0;
    bool prepared = false;
};

}  // namespace tarnwick::reverb
