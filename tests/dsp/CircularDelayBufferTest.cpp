/*
 * Tests the circular delay buffer under both interpolation policies, linear and cubic Hermite. The
 * typed tests run each behaviour once per policy, while the last tests pin each policy's exact
 * formula and edge cases. Compile-time checks confirm that the policy concept rejects a policy
 * without extra storage and one with too little storage for its points. The typed tests cover
 * exact integer-delay reads across wraps, stored non-finite samples, reads independent of where
 * the seam falls, refused reads that leave the output untouched, ring sizing and the 2^53 limit,
 * reset, moves, and the absence of allocation in writes, reads and resets.
 */
#include "tarnwick/CircularDelayBuffer.h"

#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

namespace {

using tarnwick::delay::CircularDelayBuffer;
using tarnwick::delay::CubicHermiteInterpolation;
using tarnwick::delay::InterpolationPolicy;
using tarnwick::delay::LinearInterpolation;

using Linear = CircularDelayBuffer<double, LinearInterpolation<double>>;
using Cubic = CircularDelayBuffer<double, CubicHermiteInterpolation<double>>;

// Declares no extraStorageSamples, so the concept has to reject it.
struct PolicyWithoutStorage {
    static constexpr std::uint64_t minimumDelaySamples = 0;
    static constexpr std::size_t pointCount = 2;
    static double interpolate(const std::array<double, 2>& p, double) { return p[0]; }
};
struct PolicyTooShortForItsPoints {  // four points but only one extra slot: would wrap early
    static constexpr std::uint64_t minimumDelaySamples = 0;
    static constexpr std::uint64_t extraStorageSamples = 1;
    static constexpr std::size_t pointCount = 4;
    static double interpolate(const std::array<double, 4>& p, double) { return p[0]; }
};
// The two real policies satisfy the concept; the two test policies must not.
static_assert(InterpolationPolicy<LinearInterpolation<double>, double>);
static_assert(InterpolationPolicy<CubicHermiteInterpolation<double>, double>);
static_assert(!InterpolationPolicy<PolicyWithoutStorage, double>);
static_assert(!InterpolationPolicy<PolicyTooShortForItsPoints, double>);

// A value that no interpolation produces by accident.
double distinctSample(std::size_t n) {
    // Tracing n = 3 gives 1 + 0.375 + 3e-9; the last term cycles with n mod 7, so neighbouring
    // values are not evenly spaced.
    return 1.0 + static_cast<double>(n) * 0.125 + 1e-9 * static_cast<double>(n % 7);
}

// Each TYPED_TEST below runs once with Linear and once with Cubic as TypeParam.
template <typename Buffer>
class DelayBufferPolicies : public ::testing::Test {};
using BothPolicies = ::testing::Types<Linear, Cubic>;
TYPED_TEST_SUITE(DelayBufferPolicies, BothPolicies);

// The smallest delay each policy accepts: linear reads down to 0, cubic only from 1, because the
// cubic read's points reach one sample newer than the read position.
template <typename Buffer>
constexpr double smallestDelay = 0.0;
template <>
constexpr double smallestDelay<Cubic> = 1.0;

TYPED_TEST(DelayBufferPolicies, IntegerDelaysReadStoredSamplesExactlyThroughManyWraps) {
    // A ring for 5 samples has 6 slots (linear) or 7 (cubic), so 23 writes wrap it at least three
    // times.
    constexpr std::uint64_t maxDelaySamples = 5;
    TypeParam buffer;
    ASSERT_TRUE(buffer.configure(maxDelaySamples));
    std::vector<double> written;
    for (std::size_t n = 0; n < 23; ++n) {
        for (std::uint64_t k = static_cast<std::uint64_t>(smallestDelay<TypeParam>); k <= maxDelaySamples; ++k) {
            SCOPED_TRACE(::testing::Message() << "after " << n << " writes, delay " << k);
            // -99 is replaced by any read that succeeds, so a read that reports success without
            // writing fails the comparison.
            double out = -99.0;
            ASSERT_TRUE(buffer.read(static_cast<double>(k), out));
            // A fresh ring reads 0; afterwards delay k is the (k+1)-th newest sample, bit for bit.
            EXPECT_EQ(out, k < written.size() ? written[written.size() - 1 - k] : 0.0);
        }
        written.push_back(distinctSample(n));
        ASSERT_TRUE(buffer.writeSample(written.back()));
    }
}

TYPED_TEST(DelayBufferPolicies, NonFiniteSamplesAreStoredAndReadBackUnchanged) {
    TypeParam buffer;
    ASSERT_TRUE(buffer.configure(3));
    const double inf = std::numeric_limits<double>::infinity();
    // After these three writes, delay 0 holds 0.0, delay 1 holds -inf and delay 2 holds the NaN;
    // integer reads must return them unchanged.
    buffer.writeSample(std::nan(""));
    buffer.writeSample(-inf);
    buffer.writeSample(0.0);
    double out = 0.0;
    ASSERT_TRUE(buffer.read(2.0, out));
    EXPECT_TRUE(std::isnan(out));
    ASSERT_TRUE(buffer.read(1.0, out));
    EXPECT_EQ(out, -inf);
}

// The same signal read from rings whose write position differs: every phase of
// the seam, every fractional delay, bit-identical results.
TYPED_TEST(DelayBufferPolicies, ReadsAcrossTheSeamEqualReadsAwayFromIt) {
    constexpr std::uint64_t maxDelaySamples = 6;
    // Reads at every sixteenth of a sample, from the smallest delay up to 6: 97 values for linear
    // and 81 for cubic. The step 0.0625 is exact in binary, so the loop lands on each integer
    // exactly.
    const auto readAll = [](const TypeParam& buffer) {
        std::vector<double> values;
        for (double delay = smallestDelay<TypeParam>; delay <= static_cast<double>(maxDelaySamples); delay += 0.0625) {
            double out = 0.0;
            EXPECT_TRUE(buffer.read(delay, out)) << "delay " << delay;
            values.push_back(out);
        }
        return values;
    };
    std::vector<double> reference;
    for (std::size_t leadIn = 0; leadIn < 12; ++leadIn) {
        SCOPED_TRACE(::testing::Message() << "lead-in " << leadIn);
        TypeParam buffer;
        ASSERT_TRUE(buffer.configure(maxDelaySamples));
        // The lead-in only shifts where the seam falls; 0 to 11 extra writes cover every phase of
        // the 7-slot (linear) or 8-slot (cubic) ring.
        for (std::size_t n = 0; n < leadIn; ++n)
            buffer.writeSample(-1000.0 - static_cast<double>(n));
        // Nine writes exceed both ring lengths, so no lead-in value stays readable and every
        // buffer holds the same latest sine samples.
        for (std::size_t n = 0; n < maxDelaySamples + 3; ++n)
            buffer.writeSample(std::sin(0.7 * static_cast<double>(n)));
        const std::vector<double> values = readAll(buffer);
        // The first buffer's reads become the reference, and every later lead-in has to match them
        // exactly.
        if (leadIn == 0)
            reference = values;
        else
            EXPECT_EQ(values, reference);
    }
}

TYPED_TEST(DelayBufferPolicies, RefusedReadsLeaveOutUntouched) {
    constexpr std::uint64_t maxDelaySamples = 8;
    TypeParam buffer;
    // The sentinel shows whether a refused read wrote to out.
    const double sentinel = 12345.0;
    double out = sentinel;
    EXPECT_FALSE(buffer.read(smallestDelay<TypeParam>, out)) << "unconfigured";
    EXPECT_EQ(out, sentinel);

    ASSERT_TRUE(buffer.configure(maxDelaySamples));
    for (int n = 0; n < 20; ++n)
        buffer.writeSample(1.0);
    const double inf = std::numeric_limits<double>::infinity();
    const double max = static_cast<double>(maxDelaySamples);
    // The refused delays are NaNs of either sign, both infinities, delays just below the smallest
    // or just above the maximum, and huge values; 1.8446744073709552e19 is 2^64, one past the
    // largest uint64.
    for (const double delay : {std::nan(""), -std::nan(""), inf, -inf, -1.0, smallestDelay<TypeParam> - 0.5,
                               std::nextafter(smallestDelay<TypeParam>, -1.0), max + 0.5, std::nextafter(max, 1e9),
                               max + 1.0, 1e300, 1.8446744073709552e19}) {
        SCOPED_TRACE(::testing::Message() << "delay " << delay);
        EXPECT_FALSE(buffer.read(delay, out));
        EXPECT_EQ(out, sentinel);
    }
}

TYPED_TEST(DelayBufferPolicies, ConfigureSizesTheRingFromThePolicyAndRefusesAbove2To53) {
    TypeParam buffer;
    ASSERT_TRUE(buffer.configure(10));
    // Linear adds one slot beyond the maximum delay and cubic two, so configure(10) gives 11 or 12
    // slots.
    const std::uint64_t extra = smallestDelay<TypeParam> == 0.0 ? 1 : 2;
    EXPECT_EQ(buffer.storageLength(), 10 + extra);
    buffer.writeSample(7.0);
    buffer.writeSample(8.0);

    // 2^53 + 1 is the first integer a double cannot hold exactly; both it and the uint64 maximum
    // are refused.
    for (const std::uint64_t tooLong : {(std::uint64_t{1} << 53) + 1, std::numeric_limits<std::uint64_t>::max()}) {
        EXPECT_FALSE(buffer.configure(tooLong));
        // A refused configure keeps everything: the old maximum, the write position after two
        // writes, and the samples. Delay 1 therefore still reads 7.0, the sample written before
        // 8.0.
        EXPECT_TRUE(buffer.isConfigured());
        EXPECT_EQ(buffer.maxDelaySamples(), 10u);
        EXPECT_EQ(buffer.writePosition(), 2u);
        double out = 0.0;
        ASSERT_TRUE(buffer.read(1.0, out));
        EXPECT_EQ(out, 7.0);
    }

    ASSERT_TRUE(buffer.configure(3));  // a new, zeroed ring replaces the old samples
    EXPECT_EQ(buffer.storageLength(), 3 + extra);
    EXPECT_EQ(buffer.writePosition(), 0u);
    double out = -1.0;
    ASSERT_TRUE(buffer.read(1.0, out));
    EXPECT_EQ(out, 0.0);
}

TYPED_TEST(DelayBufferPolicies, ResetZeroesAndRewindsButKeepsTheConfiguration) {
    TypeParam unconfigured;
    // Reset on an unconfigured buffer does not configure it, and writes stay refused.
    unconfigured.reset();
    EXPECT_FALSE(unconfigured.writeSample(1.0));
    EXPECT_FALSE(unconfigured.isConfigured());

    TypeParam buffer;
    ASSERT_TRUE(buffer.configure(4));
    // Seven writes wrap the 5-slot (linear) or 6-slot (cubic) ring before the reset.
    for (int n = 1; n <= 7; ++n)
        buffer.writeSample(n);
    buffer.reset();
    EXPECT_TRUE(buffer.isConfigured());
    EXPECT_EQ(buffer.maxDelaySamples(), 4u);
    EXPECT_EQ(buffer.writePosition(), 0u);
    // Every quarter-sample delay reads exactly 0 after the reset, the interpolated ones included.
    for (double delay = smallestDelay<TypeParam>; delay <= 4.0; delay += 0.25) {
        double out = -1.0;
        ASSERT_TRUE(buffer.read(delay, out));
        EXPECT_EQ(out, 0.0) << "delay " << delay;
    }
}

TYPED_TEST(DelayBufferPolicies, MovingTransfersTheRingAndEmptiesTheSource) {
    // configure(4) followed by writes of 1 to 6 leaves 6 at delay 0 and 4 at delay 2.
    const auto filled = [] {
        TypeParam b;
        b.configure(4);
        for (int n = 1; n <= 6; ++n)
            b.writeSample(n);
        return b;
    };
    const auto expectEmpty = [](TypeParam& b) {
        EXPECT_FALSE(b.isConfigured());
        EXPECT_EQ(b.maxDelaySamples(), 0u);
        EXPECT_EQ(b.writePosition(), 0u);
        EXPECT_EQ(b.storageLength(), 0u);
        double out = 5.0;
        EXPECT_FALSE(b.read(smallestDelay<TypeParam>, out));
        EXPECT_FALSE(b.writeSample(1.0));
    };
    const auto expectHoldsTheSamples = [](TypeParam& b) {
        // Six writes into 5 slots (linear) leave the position at 1; into 6 slots (cubic), at 0.
        EXPECT_EQ(b.writePosition(), 6 % b.storageLength());
        double out = 0.0;
        ASSERT_TRUE(b.read(2.0, out));
        EXPECT_EQ(out, 4.0);
        ASSERT_TRUE(b.writeSample(7.0));  // continues where the source stopped
        ASSERT_TRUE(b.read(1.0, out));
        EXPECT_EQ(out, 6.0);
    };

    TypeParam source = filled();
    TypeParam constructed(std::move(source));
    expectEmpty(source);
    expectHoldsTheSamples(constructed);

    TypeParam source2 = filled();
    TypeParam assigned;
    // The target first owns a larger ring, which the move assignment has to replace along with its
    // maximum.
    assigned.configure(100);
    assigned = std::move(source2);
    expectEmpty(source2);
    EXPECT_EQ(assigned.maxDelaySamples(), 4u);
    expectHoldsTheSamples(assigned);

    // Through the reference the buffer is move-assigned from itself, and it has to stay configured
    // with maximum 4.
    TypeParam& alias = assigned;
    assigned = std::move(alias);  // self-assignment changes nothing
    EXPECT_TRUE(assigned.isConfigured());
    EXPECT_EQ(assigned.maxDelaySamples(), 4u);
}

TYPED_TEST(DelayBufferPolicies, WritesReadsAndResetsDoNotAllocate) {
    TypeParam buffer;
    ASSERT_TRUE(buffer.configure(64));
    double sum = 0.0;
    // Counting starts only here, after configure has allocated the ring.
    tarnwick::test::AllocationCounter allocations;
    for (int n = 0; n < 1000; ++n) {
        buffer.writeSample(std::sin(n * 0.1));
        double out = 0.0;
        // Reads at a fractional delay and at 40 run across 1000 writes, which wrap the 65-slot
        // (linear) or 66-slot (cubic) ring many times.
        buffer.read(smallestDelay<TypeParam> + 17.3, out);
        buffer.read(40.0, out);
        sum += out;
    }
    buffer.reset();
    EXPECT_EQ(allocations.allocations(), 0u);
    EXPECT_EQ(allocations.deallocations(), 0u);
    EXPECT_TRUE(std::isfinite(sum));
}

TEST(LinearDelayBuffer, FractionalReadFollowsTheFormulaBitForBit) {
    Linear buffer;
    ASSERT_TRUE(buffer.configure(4));
    const double b = 0.3, a = -1.7;  // a is the newest
    buffer.writeSample(b);
    buffer.writeSample(a);
    double out = 0.0;
    // Delay 0.25 lies a quarter of the way from a towards b, so a gets weight 0.75: 0.3 + (-2.0) *
    // 0.75 = -1.2, and the read has to round exactly as this expression does.
    ASSERT_TRUE(buffer.read(0.25, out));
    EXPECT_EQ(out, b + (a - b) * 0.75);
}

TEST(LinearDelayBuffer, OneSlotRingAcceptsOnlyDelayZero) {
    Linear buffer;
    // Linear needs one slot beyond the maximum, so maximum 0 gives a single slot that holds only
    // the newest sample.
    ASSERT_TRUE(buffer.configure(0));
    EXPECT_EQ(buffer.storageLength(), 1u);
    double out = -1.0;
    for (const double x : {2.5, -3.0, 4.0}) {
        ASSERT_TRUE(buffer.writeSample(x));
        ASSERT_TRUE(buffer.read(0.0, out));
        EXPECT_EQ(out, x);
    }
    // Any delay above 0 is refused, and out keeps the last value read.
    EXPECT_FALSE(buffer.read(0.5, out));
    EXPECT_FALSE(buffer.read(1.0, out));
    EXPECT_EQ(out, 4.0);
}

// Catmull-Rom reproduces straight lines, so once the ring holds a ramp
// (value = write count) every accepted read gives count - delay, up to rounding,
// including reads just below maxDelay that use the sample at maxDelay + 1.
TEST(CubicDelayBuffer, ReproducesARampAtEveryAcceptedDelay) {
    constexpr std::uint64_t maxDelaySamples = 9;
    Cubic buffer;
    ASSERT_TRUE(buffer.configure(maxDelaySamples));
    const double max = static_cast<double>(maxDelaySamples);
    double count = 0.0;
    for (int n = 0; n < 40; ++n) {
        count += 1.0;
        buffer.writeSample(count);
        // Cubic's ring for 9 samples has 11 slots, so checks begin once count reaches 11 and every
        // slot holds part of the ramp.
        if (count < max + 2.0)
            continue;  // the ring must hold a full ramp first
        std::vector<double> delays;
        for (double delay = 1.0; delay <= max; delay += 0.1)
            delays.push_back(delay);
        // Edge delays: the midpoint below the maximum, the largest double below it, the maximum
        // itself, and a hair above the smallest delay 1.
        delays.insert(delays.end(), {max - 0.5, std::nextafter(max, 0.0), max, 1.0 + 1e-12});
        for (const double delay : delays) {
            SCOPED_TRACE(::testing::Message() << "count " << count << ", delay " << delay);
            double out = 0.0;
            ASSERT_TRUE(buffer.read(delay, out));
            // Tracing count 20 at delay 2.5: the expected value is 17.5.
            EXPECT_NEAR(out, count - delay, 1e-12);
        }
    }
}

TEST(CubicDelayBuffer, FractionalReadFollowsTheCatmullRomFormulaBitForBit) {
    Cubic buffer;
    ASSERT_TRUE(buffer.configure(6));
    const double pm = 0.9, p0 = -0.4, p1 = 1.3, pp = 0.25;  // oldest to newest
    // The trailing 0.0 becomes delay 0, which pushes the four test points to delays 1 through 4.
    for (const double x : {pm, p0, p1, pp, 0.0})
        buffer.writeSample(x);
    // pp at delay 1, p1 at delay 2, p0 at delay 3, pm at delay 4.
    const double f = 0.375, t = 1.0 - f, t2 = t * t, t3 = t * t2;
    // Catmull-Rom tangents: half the difference of each point's two neighbours.
    const double m0 = (p1 - pm) * 0.5, m1 = (pp - p0) * 0.5;
    // The grouping of the Hermite basis terms matters because EXPECT_EQ compares bit for bit, and
    // a different association could round differently.
    const double expected =
        ((((t3 + t3) - 3.0 * t2) + 1.0) * p0 + ((t3 - (t2 + t2)) + t) * m0 + (3.0 * t2 - (t3 + t3)) * p1) +
        (t3 - t2) * m1;
    double out = 0.0;
    ASSERT_TRUE(buffer.read(2.0 + f, out));
    EXPECT_EQ(out, expected);
}

}  // namespace
