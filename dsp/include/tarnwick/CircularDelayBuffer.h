#pragma once

#include "tarnwick/FastMathGuard.h"

#include <array>
#include <cmath>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace tarnwick::delay {

// An interpolation policy is an empty tag that states what the ring must give it:
//   minimumDelaySamples  the smallest delay a read accepts;
//   extraStorageSamples  slots beyond maxDelay that the ring keeps;
//   pointCount           how many neighbours one fractional read takes, newest
//                        first, starting at delay floor(delay) - minimumDelaySamples;
//   interpolate(points, fraction)  the read formula, fraction in (0, 1).
template <typename Policy, typename Sample>
concept InterpolationPolicy = requires(const std::array<Sample, Policy::pointCount>& points, Sample fraction) {
    { Policy::minimumDelaySamples } -> std::convertible_to<std::uint64_t>;
    { Policy::extraStorageSamples } -> std::convertible_to<std::uint64_t>;
    { Policy::interpolate(points, fraction) } -> std::same_as<Sample>;
}
&&(Policy::pointCount >= 2)
    // The oldest neighbour of a fractional read below maxDelay must still be in the ring.
    && (Policy::pointCount - 1 - Policy::minimumDelaySamples <= Policy::extraStorageSamples);

// Straight line between the samples at delays i and i + 1.
template <typename Sample>
struct LinearInterpolation {
    static constexpr std::uint64_t minimumDelaySamples = 0;
    static constexpr std::uint64_t extraStorageSamples = 1;
    static constexpr std::size_t pointCount = 2;

    // points = {a at delay i (newer), b at delay i + 1 (older)}.
    static Sample interpolate(const std::array<Sample, pointCount>& points, Sample fraction) {
        const Sample a = points[0];
        const Sample b = points[1];
        return b + (a - b) * (Sample(1) - fraction);
    }
};

// Four-point cubic Hermite curve with Catmull-Rom tangents (Catmull & Rom, 1974):
// the tangent at each inner point is half the difference of its two neighbours.
// It passes through p0 at t = 0 and p1 at t = 1 and reproduces any straight line.
template <typename Sample>
struct CubicHermiteInterpolation {
    static constexpr std::uint64_t minimumDelaySamples = 1;
    static constexpr std::uint64_t extraStorageSamples = 2;
    static constexpr std::size_t pointCount = 4;

    // points = {pp at delay i - 1, p1 at delay i, p0 at delay i + 1, pm at delay i + 2}.
    static Sample interpolate(const std::array<Sample, pointCount>& points, Sample fraction) {
        const Sample pp = points[0];
        const Sample p1 = points[1];
        const Sample p0 = points[2];
        const Sample pm = points[3];
        const Sample t = Sample(1) - fraction;  // position from p0 (older) towards p1 (newer)
        const Sample t2 = t * t;
        const Sample t3 = t * t2;
        const Sample m0 = (p1 - pm) * Sample(0.5);
        const Sample m1 = (pp - p0) * Sample(0.5);
        const Sample h00 = ((t3 + t3) - Sample(3) * t2) + Sample(1);
        const Sample h10 = (t3 - (t2 + t2)) + t;
        const Sample h01 = Sample(3) * t2 - (t3 + t3);
        const Sample h11 = t3 - t2;
        return ((h00 * p0 + h10 * m0) + h01 * p1) + h11 * m1;
    }
};

// Ring buffer of the most recent samples of one signal, read back at a
// fractional delay. Delay 0 is the sample written most recently, so a loop that
// reads before it writes reads at D - 1 to close a loop of exactly D samples.
// Storage is allocated only by configure; writeSample and read never allocate.
// Moved, never copied.
template <typename Sample, typename Policy>
requires InterpolationPolicy<Policy, Sample>
class CircularDelayBuffer {
public:
    // Largest maxDelay that configure accepts: every delay up to it is an exact double.
    static constexpr std::uint64_t kLargestMaxDelay = std::uint64_t{1} << 53;

    CircularDelayBuffer() = default;
    CircularDelayBuffer(const CircularDelayBuffer&) = delete;
    CircularDelayBuffer& operator=(const CircularDelayBuffer&) = delete;

    // Leaves the source empty, as newly constructed.
    CircularDelayBuffer(CircularDelayBuffer&& other) noexcept
        : maxDelay(std::exchange(other.maxDelay, 0)), writeIndex(std::exchange(other.writeIndex, 0)),
          configured(std::exchange(other.configured, false)), sampleStorage(std::move(other.sampleStorage)) {
        other.sampleStorage = std::vector<Sample>{};
    }

    // Takes the source's samples and position and releases the old storage;
    // leaves the source empty, as newly constructed. Self-assignment does nothing.
    CircularDelayBuffer& operator=(CircularDelayBuffer&& other) noexcept {
        if (this == &other)
            return *this;
        maxDelay = std::exchange(other.maxDelay, 0);
        writeIndex = std::exchange(other.writeIndex, 0);
        configured = std::exchange(other.configured, false);
        sampleStorage = std::move(other.sampleStorage);
        other.sampleStorage = std::vector<Sample>{};
        return *this;
    }

    ~CircularDelayBuffer() = default;

    // [preparation] allocates. maxDelaySamples in [0, 2^53]; above that returns
    // false and the buffer stays as it was. Otherwise a new zeroed ring of
    // maxDelaySamples + extraStorageSamples slots replaces the old one. A failed
    // allocation propagates and leaves the buffer as it was.
    bool configure(std::uint64_t maxDelaySamples) {
        if (maxDelaySamples > kLargestMaxDelay)  // integer against integer: no rounding
            return false;
        std::vector<Sample> fresh(static_cast<std::size_t>(maxDelaySamples + Policy::extraStorageSamples), Sample(0));
        sampleStorage.swap(fresh);
        maxDelay = maxDelaySamples;
        writeIndex = 0;
        configured = true;
        return true;  // the old ring is released with `fresh`
    }

    // Zeroes every stored sample and rewinds; keeps maxDelay and the ring length.
    void reset() {
        for (Sample& s : sampleStorage)
            s = Sample(0);
        writeIndex = 0;
    }

    // [audio] Stores x unchanged (a non-finite sample too); false only when not configured.
    bool writeSample(Sample x) {
        if (!configured)
            return false;
        sampleStorage[writeIndex] = x;
        ++writeIndex;
        if (writeIndex == sampleStorage.size())
            writeIndex = 0;
        return true;
    }

    // [audio] Reads the signal `delay` samples back. Accepts a finite delay in
    // [minimumDelaySamples, maxDelay] on a configured buffer; otherwise returns
    // false and leaves `out` untouched. An integer delay returns the stored
    // sample itself, without arithmetic.
    bool read(Sample delay, Sample& out) const {
        // Written so that NaN fails every comparison and is refused. The bound is
        // compared as a double before the delay is ever converted to an integer:
        // converting 1e300 or infinity to uint64 is undefined.
        if (!configured || !(delay >= static_cast<Sample>(Policy::minimumDelaySamples)) ||
            !(delay <= static_cast<Sample>(maxDelay)))
            return false;
        // floor by truncation: the delay lies in [0, maxDelay <= 2^53] here, where
        // truncation is floor and the integer converts back exactly. Baseline
        // x86-64 has no rounding instruction, and std::floor there is a call.
        const auto i = static_cast<std::uint64_t>(static_cast<std::int64_t>(delay));
        const Sample whole = static_cast<Sample>(i);
        const Sample fraction = delay - whole;
        if (fraction == Sample(0)) {
            out = sampleStorage[slotOfDelay(i)];
            return true;
        }
        // i >= minimumDelaySamples here, since the delay is at least that and not whole.
        std::array<Sample, Policy::pointCount> points;
        std::size_t slot = slotOfDelay(i - Policy::minimumDelaySamples);
        for (std::size_t k = 0; k < Policy::pointCount; ++k) {
            points[k] = sampleStorage[slot];
            slot = (slot == 0) ? sampleStorage.size() - 1 : slot - 1;  // one step older
        }
        out = Policy::interpolate(points, fraction);
        return true;
    }

    bool isConfigured() const { return configured; }
    std::uint64_t maxDelaySamples() const { return maxDelay; }
    std::uint64_t writePosition() const { return writeIndex; }
    std::size_t storageLength() const { return sampleStorage.size(); }

private:
    // Slot of the sample `delay` samples old, delay < storage length: wrap by
    // one addition of the length instead of a division.
    std::size_t slotOfDelay(std::uint64_t delay) const {
        const std::uint64_t back = delay + 1;
        return static_cast<std::size_t>(writeIndex >= back ? writeIndex - back
                                                           : writeIndex + sampleStorage.size() - back);
    }

    std::uint64_t maxDelay = 0;
    std::uint64_t writeIndex = 0;
    bool configured = false;
    std::vector<Sample> sampleStorage;
};

}  // namespace tarnwick::delay
