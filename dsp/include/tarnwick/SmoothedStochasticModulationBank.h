#pragma once

#include "tarnwick/FastMathGuard.h"

#include "tarnwick/SlewLimitedValue.h"

#include <array>
#include <cmath>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <limits>

namespace tarnwick::reverb {

// The random draw forms its quotient in x87 double-extended precision; a
// long double with another format gives other offsets from the same seeds.
static_assert(std::numeric_limits<long double>::digits == 64,
              "the modulation bank needs the x87 80-bit long double (64-bit significand)");

template <typename Sample>
struct StochasticModulationConfiguration {
    Sample depthSamples = 0;    // offsets lie in [-depthSamples, +depthSamples]
    Sample minHoldSeconds = 0;  // shortest time a random target is held
    Sample maxHoldSeconds = 0;  // longest time a random target is held
    Sample slewPerSample = 0;   // largest change of an offset per sample
    std::uint32_t seed = 1;     // initial generator state
};

// ModulatorCount independent, smooth, bounded random delay offsets in samples.
// Each modulator holds a random target for a random number of samples, then
// draws a new one; its value glides toward the target at slewPerSample. The
// output depends only on the configurations and the rate: every prepare,
// configure and reset restarts all modulators from their seeds. Holds no
// allocated memory.
template <std::size_t ModulatorCount, typename Sample>
requires std::same_as<Sample, double>
class SmoothedStochasticModulationBank {
public:
    using Configuration = StochasticModulationConfiguration<Sample>;
    using Configurations = std::array<Configuration, ModulatorCount>;
    using Offsets = std::array<Sample, ModulatorCount>;

    // The sample-rate dependent half of the bank, built on the side.
    struct PreparedState {
        std::array<SlewLimitedValue, ModulatorCount> limiters{};
        std::array<Sample, ModulatorCount> centers{};
        std::array<std::uint64_t, ModulatorCount> minHoldSamples{};
        std::array<std::uint64_t, ModulatorCount> maxHoldSamples{};
    };

    // Accepts, for every modulator: depthSamples finite, ≥ 0, with 2·depth finite;
    // 0 < minHoldSeconds ≤ maxHoldSeconds, both finite; slewPerSample finite, ≥ 0
    // and, unless depth is 0, at least one ulp at 2·depth. When prepared, the hold
    // range must also be non-empty in samples at the stored rate; then the new
    // state is committed and the modulators restart. On false nothing changes.
    bool configure(const Configurations& newConfigurations) {
        for (const Configuration& c : newConfigurations)
            if (!isConfigurationAcceptable(c))
                return false;
        PreparedState state;
        if (prepared && !makePreparedState(newConfigurations, sampleRate, state))
            return false;
        configurations = newConfigurations;
        configured = true;
        if (prepared) {
            commit(state);
            reset();
        }
        return true;
    }

    // [preparation] Needs a successful configure and a finite rate ≥ 1 Hz at
    // which every hold range holds at least one whole sample:
    // 1 ≤ ceil(minHoldSeconds·rate) ≤ floor(maxHoldSeconds·rate) < 2^64. Restarts
    // the modulators. On false nothing changes.
    bool prepare(Sample newSampleRate) {
        if (!(std::isfinite(newSampleRate) && newSampleRate >= Sample(1)) || !configured)
            return false;
        PreparedState state;
        if (!makePreparedState(configurations, newSampleRate, state))
            return false;
        sampleRate = newSampleRate;
        commit(state);
        prepared = true;
        reset();
        return true;
    }

    // Restarts every modulator from its seed, value at its centre, offset 0; the
    // next processSample of a prepared bank draws new targets for all of them.
    void reset() {
        for (std::size_t i = 0; i < ModulatorCount; ++i) {
            rngStates[i] = configurations[i].seed;
            holdCounters[i] = 0;
            limiters[i].restart();
        }
        currentOffsets.fill(Sample(0));
    }

    // Builds the rate-dependent state for `newConfigurations` at `newSampleRate`.
    // Returns false at the first modulator that fails, leaving `state` partly written.
    static bool makePreparedState(const Configurations& newConfigurations, Sample newSampleRate, PreparedState& state) {
        for (std::size_t i = 0; i < ModulatorCount; ++i) {
            const Configuration& c = newConfigurations[i];
            if (!state.limiters[i].configure(Sample(0), Sample(2) * c.depthSamples, c.depthSamples, c.slewPerSample))
                return false;
            const Sample minProduct = c.minHoldSeconds * newSampleRate;
            const Sample maxProduct = c.maxHoldSeconds * newSampleRate;
            if (!std::isfinite(minProduct) || !std::isfinite(maxProduct))
                return false;
            const Sample minHold = std::ceil(minProduct);
            const Sample maxHold = std::floor(maxProduct);
            // Compared as doubles before the conversion: a double of 2^64 or more
            // (or a negative one) has no uint64 value.
            if (!(Sample(1) <= minHold && minHold <= maxHold && maxHold < kTwoTo64))
                return false;
            state.minHoldSamples[i] = static_cast<std::uint64_t>(minHold);
            state.maxHoldSamples[i] = static_cast<std::uint64_t>(maxHold);
            state.centers[i] = c.depthSamples;
        }
        return true;
    }

    // [audio] Advances every modulator by one sample and returns the offsets
    // (valid until the next call). An unprepared bank returns its last offsets
    // and changes nothing.
    const Offsets& processSample() {
        if (!prepared)
            return currentOffsets;
        for (std::size_t i = 0; i < ModulatorCount; ++i) {
            if (holdCounters[i] == 0)
                drawTarget(i);
            limiters[i].advance();
            currentOffsets[i] = limiters[i].currentValue - centers[i];
            --holdCounters[i];
        }
        return currentOffsets;
    }

    bool isConfigured() const { return configured; }
    bool isPrepared() const { return prepared; }
    Sample preparedSampleRate() const { return sampleRate; }
    const Configurations& storedConfigurations() const { return configurations; }
    const SlewLimitedValue& limiter(std::size_t i) const { return limiters[i]; }
    std::uint32_t generatorState(std::size_t i) const { return rngStates[i]; }
    std::uint64_t samplesUntilNextDraw(std::size_t i) const { return holdCounters[i]; }
    std::uint64_t minimumHoldSamples(std::size_t i) const { return minHoldSamples[i]; }
    std::uint64_t maximumHoldSamples(std::size_t i) const { return maxHoldSamples[i]; }

private:
    static constexpr Sample kTwoTo64 = Sample(18446744073709551616.0);

    // Numerical Recipes' 32-bit linear congruential generator, modulo 2^32.
    static std::uint32_t nextState(std::uint32_t state) { return state * 1664525u + 1013904223u; }

    static bool isConfigurationAcceptable(const Configuration& c) {
        const Sample range = Sample(2) * c.depthSamples;
        if (!(std::isfinite(c.depthSamples) && c.depthSamples >= Sample(0) && std::isfinite(range)))
            return false;
        if (!(std::isfinite(c.minHoldSeconds) && c.minHoldSeconds > Sample(0)))
            return false;
        if (!(std::isfinite(c.maxHoldSeconds) && c.maxHoldSeconds >= c.minHoldSeconds))
            return false;
        // The modulator's value lives in [0, 2·depth] and starts at depth.
        return SlewLimitedValue::isStepAcceptable(Sample(0), range, c.slewPerSample);
    }

    // Two generator steps per draw: the first gives the target, the second the hold.
    void drawTarget(std::size_t i) {
        const std::uint32_t u1 = nextState(rngStates[i]);
        const Sample range = Sample(2) * centers[i];
        // u1/(2^32 - 1) in x87 extended precision, so u1 = 0 gives 0 and
        // u1 = 2^32 - 1 gives exactly the full range; the quotient and the product
        // each round to 64 significant bits, then the result rounds to double.
        const long double fraction = static_cast<long double>(u1) / 4294967295.0L;
        Sample target = static_cast<Sample>(fraction * static_cast<long double>(range));
        if (target > range)
            target = range;
        limiters[i].retarget(target);
        const std::uint32_t u2 = nextState(u1);
        rngStates[i] = u2;
        // minHold ≥ 1, so the span cannot wrap to 0.
        const std::uint64_t span = maxHoldSamples[i] - minHoldSamples[i] + 1;
        holdCounters[i] = minHoldSamples[i] + std::uint64_t{u2} % span;
    }

    void commit(const PreparedState& state) {
        limiters = state.limiters;
        centers = state.centers;
        minHoldSamples = state.minHoldSamples;
        maxHoldSamples = state.maxHoldSamples;
    }

    Sample sampleRate = 0;
    Configurations configurations{};
    std::array<SlewLimitedValue, ModulatorCount> limiters{};
    std::array<Sample, ModulatorCount> centers{};
    std::array<std::uint32_t, ModulatorCount> rngStates{};
    std::array<std::uint64_t, ModulatorCount> minHoldSamples{};
    std::array<std::uint64_t, ModulatorCount> maxHoldSamples{};
    std::array<std::uint64_t, ModulatorCount> holdCounters{};
    Offsets currentOffsets{};
    bool configured = false;
    bool prepared = false;
};

}  // namespace tarnwick::reverb
