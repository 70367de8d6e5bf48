#pragma once

#include "tarnwick/FastMathGuard.h"
#include "tarnwick/CircularDelayBuffer.h"
#include "tarnwick/FrequencyDependentDecayFilter.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>

namespace tarnwick::reverb {

// Orthonormal mixing by the Hadamard matrix in Sylvester (natural) order:
// log2(Size) butterfly stages in place, each operand scaled by s before the sum
// and the difference are formed. With s = 1/sqrt(2) the matrix is symmetric and
// orthonormal: y_i = s^3 sum_j (-1)^popcount(i & j) f_j for Size 8, so mixing
// neither gains nor loses energy and the decay filters alone set the decay.
template <std::size_t Size, typename SampleType>
struct NormalizedHadamardMix {
    static_assert(Size >= 2 && (Size & (Size - 1)) == 0, "the Sylvester construction needs a power of two");

    // [audio thread] no allocation.
    static void apply(std::array<SampleType, Size>& values, SampleType s) {
        for (std::size_t half = 1; half < Size; half *= 2)
            for (std::size_t start = 0; start < Size; start += 2 * half)
                for (std::size_t p = start; p < start + half; ++p) {
                    const SampleType a = values[p] * s;
                    const SampleType b = values[p + half] * s;
                    values[p] = a + b;
                    values[p + half] = a - b;
                }
    }
};

// The decay of one network line: two decay filters in cascade, each designed
// for half of the line's delay, so that the pair gives the decay of one pass.
struct CorvaleDecay {
    std::array<FrequencyDependentDecayFilter<double>, 2> cascade;

    // [main thread, not processing] Prepares both filters for half the line's
    // delay each (see FrequencyDependentDecayFilter::prepare for what they
    // accept). All or nothing: false leaves both filters as they were.
    bool prepare(double sampleRate, double lineDelaySeconds, const ThreeBandRT60<double>& bands) {
        std::array<FrequencyDependentDecayFilter<double>, 2> next = cascade;
        const double halfDelaySeconds = lineDelaySeconds * 0.5;
        if (!next[0].prepare(sampleRate, halfDelaySeconds, bands) ||
            !next[1].prepare(sampleRate, halfDelaySeconds, bands))
            return false;
        cascade = next;
        return true;
    }

    // [audio thread, control rate] no allocation. Redesigns both filters for
    // half the line's delay each; all or nothing.
    bool setParameters(double lineDelaySeconds, const ThreeBandRT60<double>& bands) {
        std::array<FrequencyDependentDecayFilter<double>, 2> next = cascade;
        const double halfDelaySeconds = lineDelaySeconds * 0.5;
        if (!next[0].setParameters(halfDelaySeconds, bands) || !next[1].setParameters(halfDelaySeconds, bands))
            return false;
        cascade = next;
        return true;
    }

    // [audio thread] no allocation.
    double processSample(double x) { return cascade[1].processSample(cascade[0].processSample(x)); }

    // processSample on every line, values[j] through decays[j]: the same
    // operations in the same order within each filter, but taken one filter
    // stage at a time across all lines. The lines are independent, so the
    // processor overlaps them instead of waiting out one line's chain of four
    // sections before starting the next.
    template <std::size_t NumLines>
    static void processLines(std::array<CorvaleDecay, NumLines>& decays, std::array<double, NumLines>& values) {
        for (std::size_t c = 0; c < 2; ++c) {
            for (std::size_t j = 0; j < NumLines; ++j)
                values[j] = values[j] * decays[j].cascade[c].gain;
            for (std::size_t j = 0; j < NumLines; ++j)
                if (!decays[j].cascade[c].isFlat)
                    values[j] = decays[j].cascade[c].lowShelf.processSample(values[j]);
            for (std::size_t j = 0; j < NumLines; ++j)
                if (!decays[j].cascade[c].isFlat)
                    values[j] = decays[j].cascade[c].highShelf.processSample(values[j]);
        }
    }

    // The integrator states of both filters: all that processSample changes, so
    // restoring them undoes a sample (the network keeps them, not the whole
    // filters, to roll back a failed sample: 64 bytes a line instead of 500).
    using State = std::array<double, 8>;
    State state() const {
        const FrequencyDependentDecayFilter<double>& a = cascade[0];
        const FrequencyDependentDecayFilter<double>& b = cascade[1];
        return {a.lowShelf.ic1eq, a.lowShelf.ic2eq, a.highShelf.ic1eq, a.highShelf.ic2eq,
                b.lowShelf.ic1eq, b.lowShelf.ic2eq, b.highShelf.ic1eq, b.highShelf.ic2eq};
    }
    void restoreState(const State& s) {
        FrequencyDependentDecayFilter<double>& a = cascade[0];
        FrequencyDependentDecayFilter<double>& b = cascade[1];
        a.lowShelf.ic1eq = s[0];
        a.lowShelf.ic2eq = s[1];
        a.highShelf.ic1eq = s[2];
        a.highShelf.ic2eq = s[3];
        b.lowShelf.ic1eq = s[4];
        b.lowShelf.ic2eq = s[5];
        b.highShelf.ic1eq = s[6];
        b.highShelf.ic2eq = s[7];
    }

    // Clears the integrator states only; the designs stay.
    void reset() {
        for (FrequencyDependentDecayFilter<double>& filter : cascade)
            filter.clearState();
    }
};

// Delay lines that feed back into each other through a mixing matrix, losing
// energy on each pass through a decay filter (J.-M. Jot and A. Chaigne,
// "Digital delay networks for designing artificial reverberators", AES 1991).
// The lines are read before they are written, each at its base delay plus a
// per-sample offset. A failed sample changes nothing: lines, write positions,
// filter states and lastOutputs stay as they were and `out` is not written.
template <std::size_t NumLines, typename SampleType, std::size_t NumInputs, std::size_t NumOutputs, typename MixPolicy,
          typename DecayPolicy, typename InterpolationPolicy>
class FeedbackDelayNetwork {
public:
    using DelayLine = delay::CircularDelayBuffer<SampleType, InterpolationPolicy>;
    using LineValues = std::array<SampleType, NumLines>;
    using LineCapacities = std::array<std::uint64_t, NumLines>;

    // The largest capacity a line accepts: every delay up to it is an exact double.
    static constexpr std::uint64_t kLargestCapacity = std::uint64_t{1} << 53;

    std::array<DelayLine, NumLines> delayLines;
    std::array<DecayPolicy, NumLines> decays{};
    std::array<LineValues, NumInputs> inputGains{};    // [input][line], written by the owner
    std::array<LineValues, NumOutputs> outputGains{};  // [output][line], written by the owner
    LineValues delays{};                               // base delay of each line, samples
    LineCapacities capacities{};                       // largest delay of each line, samples
    LineValues lastOutputs{};                          // line reads of the last successful process
    // The literal, the double nearest 1/sqrt(2) (= sqrt(0.5)): 1.0 / std::sqrt(2.0)
    // rounds to ...475 and changes every output.
    SampleType mixScale = 0.7071067811865476;
    bool prepared = false;

    FeedbackDelayNetwork() = default;
    FeedbackDelayNetwork(const FeedbackDelayNetwork&) = delete;
    FeedbackDelayNetwork& operator=(const FeedbackDelayNetwork&) = delete;

    // Each delay finite and in [2, capacity] (compared as doubles), each capacity not 0.
    static bool validDelayConfiguration(const LineValues& newDelays, const LineCapacities& newCapacities) {
        for (std::size_t j = 0; j < NumLines; ++j) {
            const SampleType d = newDelays[j];
            if (!std::isfinite(d) || !(d >= 2) || newCapacities[j] == 0 ||
                !(d <= static_cast<SampleType>(newCapacities[j])))
                return false;
        }
        return true;
    }

    // [main thread, not processing] allocates. sampleRate finite > 0; delays
    // and capacities as validDelayConfiguration wants, capacities at most 2^53.
    // Builds new lines and provisional flat 2-second decay filters on the side
    // and commits them whole, then resets; the gains are kept. False (or a
    // failed allocation, which propagates) leaves the network exactly as it
    // was, an earlier preparation with its samples included.
    bool prepare(double sampleRate, const LineValues& newDelays, const LineCapacities& newCapacities) {
        if (!std::isfinite(sampleRate) || !(sampleRate > 0))
            return false;
        if (!validDelayConfiguration(newDelays, newCapacities))
            return false;
        std::array<DelayLine, NumLines> lines;
        std::array<DecayPolicy, NumLines> newDecays{};

        // Equal decay times: every filter is flat until the owner's first redesign.
        ThreeBandRT60<double> bands;
        bands.lowRT60 = 2.0;
        bands.midRT60 = 2.0;
        bands.highRT60 = 2.0;
        bands.highCrossoverHz = std::min(0.25 * sampleRate, 4000.0);  // sampleRate is finite here
        bands.lowCrossoverHz = std::min(0.5 * bands.highCrossoverHz, 250.0);

        for (std::size_t j = 0; j < NumLines; ++j) {
            if (newCapacities[j] == 0 || newCapacities[j] > kLargestCapacity)
                return false;
            if (!lines[j].configure(newCapacities[j]))
                return false;
            const double lineDelaySeconds = newDelays[j] / sampleRate;
            if (!newDecays[j].prepare(sampleRate, lineDelaySeconds, bands))
                return false;
        }

        for (std::size_t j = 0; j < NumLines; ++j)
            delayLines[j] = std::move(lines[j]);  // the old storage goes with `lines`
        decays = newDecays;
        delays = newDelays;
        capacities = newCapacities;
        prepared = true;
        reset();
        return true;
    }

    // Zeroes the lines, the filter states and lastOutputs; keeps the
    // configuration, the gains, the filter designs and `prepared`.
    void reset() {
        for (std::size_t j = 0; j < NumLines; ++j) {
            delayLines[j].reset();
            decays[j].reset();
        }
        lastOutputs.fill(SampleType(0));
    }

    // effective[j] = offsets[j] + delays[j], each finite and in [2, capacity]
    // (compared as doubles). On failure the entries already written stay.
    bool validEffectiveDelays(const LineValues& offsets, LineValues& effective) const {
        for (std::size_t j = 0; j < NumLines; ++j) {
            if (!std::isfinite(offsets[j]))
                return false;
            const SampleType e = offsets[j] + delays[j];
            if (!std::isfinite(e) || !(e >= 2) || !(e <= static_cast<SampleType>(capacities[j])))
                return false;
            effective[j] = e;
        }
        return true;
    }

    // [audio thread] no allocation, no lock. One sample: `in` finite, every
    // effective delay valid, and every line input, output and new line value
    // finite; otherwise false with nothing changed and `out` untouched.
    bool process(const std::array<SampleType, NumInputs>& in, const LineValues& offsets,
                 std::array<SampleType, NumOutputs>& out) {
        if (!prepared)
            return false;
        for (const SampleType x : in)
            if (!std::isfinite(x))
                return false;
        LineValues effective{};
        if (!validEffectiveDelays(offsets, effective))
            return false;

        LineValues lineInputs{};
        for (std::size_t j = 0; j < NumLines; ++j) {
            SampleType v = 0;
            for (std::size_t i = 0; i < NumInputs; ++i)
                v = v + inputGains[i][j] * in[i];
            if (!std::isfinite(v))
                return false;
            lineInputs[j] = v;
        }

        // Read before write: a line of effective delay e returns the value written e samples ago.
        LineValues reads{};
        for (std::size_t j = 0; j < NumLines; ++j)
            if (!delayLines[j].read(effective[j] - 1, reads[j]))
                return false;

        std::array<SampleType, NumOutputs> outputs{};  // tapped before the decay filters
        for (std::size_t k = 0; k < NumOutputs; ++k) {
            SampleType o = 0;
            for (std::size_t j = 0; j < NumLines; ++j)
                o = o + outputGains[k][j] * reads[j];
            if (!std::isfinite(o))
                return false;
            outputs[k] = o;
        }

        std::array<typename DecayPolicy::State, NumLines> keptStates;  // to undo a failed sample
        for (std::size_t j = 0; j < NumLines; ++j)
            keptStates[j] = decays[j].state();
        LineValues mixed = reads;
        DecayPolicy::processLines(decays, mixed);
        MixPolicy::apply(mixed, mixScale);

        LineValues newValues{};
        for (std::size_t j = 0; j < NumLines; ++j) {
            newValues[j] = mixed[j] + lineInputs[j];
            if (!std::isfinite(newValues[j])) {
                for (std::size_t r = 0; r < NumLines; ++r)  // no line has been written yet
                    decays[r].restoreState(keptStates[r]);
                return false;
            }
        }
        for (std::size_t j = 0; j < NumLines; ++j)
            delayLines[j].writeSample(newValues[j]);  // cannot fail: every line is configured
        lastOutputs = reads;
        out = outputs;
        return true;
    }
};

}  // namespace tarnwick::reverb
