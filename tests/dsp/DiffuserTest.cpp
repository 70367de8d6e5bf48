/*
 * Checks a chain of allpass stages, a Diffuser with up to four stages read by linear
 * interpolation. prepare turns each stage's triple of delay seconds, modulation seconds and gain
 * into samples and sizes its line. A refused prepare must leave a running diffuser exactly as it
 * was. processSample returns false and hands back its input when unprepared, on non-finite input,
 * or when a stage overflows. Most checks compare the diffuser under test with a twin prepared and
 * fed alike, since equal output on further input shows that no hidden line state changed.
 */
#include "tarnwick/Diffuser.h"

#include "RowName.h"
#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <utility>
#include <limits>
#include <vector>

namespace {

using tarnwick::delay::LinearInterpolation;
using Diffuser4 = tarnwick::reverb::Diffuser<double, 4, LinearInterpolation<double>>;
using Configs = Diffuser4::StageConfigurations;
using Stage = tarnwick::reverb::DiffuserStageConfiguration<double>;

constexpr double kInf = std::numeric_limits<double>::infinity();
const double kNaN = std::nan("");

// Each sample is expected to succeed, so a failing call is reported at once; outputs are returned
// in input order.
std::vector<double> run(Diffuser4& diffuser, const std::vector<double>& input) {
    std::vector<double> out;
    for (const double x : input) {
        double y = 0.0;
        EXPECT_TRUE(diffuser.processSample(x, y));
        out.push_back(y);
    }
    return out;
}

std::vector<double> impulse(std::size_t length) {
    std::vector<double> x(length, 0.0);
    x[0] = 1.0;
    return x;
}

// Deterministic bounded signal, sin(0.37·(n² mod 101)), the same on every run and never outside
// [−1, 1].
std::vector<double> noise(std::size_t length) {
    std::vector<double> x;
    for (std::size_t n = 0; n < length; ++n)
        x.push_back(std::sin(0.37 * static_cast<double>(n * n % 101)));
    return x;
}

// Four stages at 10 kHz of 14, 5, 3 and 2 samples.
const Configs kFourStages{{{0.0014, 0.0, 0.75}, {0.0005, 0.0, 0.7}, {0.0003, 0.0, -0.625}, {0.0002, 0.0, 0.6}}};

// Two diffusers prepared alike (kFourStages at 10 kHz) that have both processed x.
std::pair<Diffuser4, Diffuser4> twinsInMidSignal(const std::vector<double>& x) {
    std::pair<Diffuser4, Diffuser4> twins;
    EXPECT_TRUE(twins.first.prepare(10000, kFourStages, 4));
    EXPECT_TRUE(twins.second.prepare(10000, kFourStages, 4));
    run(twins.first, x);
    run(twins.second, x);
    return twins;
}

struct AllpassCase {
    double delaySeconds, sampleRate, gain;
    std::size_t delaySamples;
};
class OneStageImpulse : public ::testing::TestWithParam<AllpassCase> {};

// H(z) = (z^-D - g)/(1 - g z^-D) = -g + (1 - g²) Σ g^k z^-(k+1)D.
TEST_P(OneStageImpulse, IsMinusGThenOneMinusGSquaredTimesGToTheK) {
    const AllpassCase c = GetParam();
    Diffuser4 diffuser;
    // Only the first configuration is filled in; a count of 1 leaves the rest unread.
    ASSERT_TRUE(diffuser.prepare(c.sampleRate, Configs{{{c.delaySeconds, 0.0, c.gain}}}, 1));
    ASSERT_EQ(diffuser.stageDelaySamples()[0], static_cast<double>(c.delaySamples));
    const double g = c.gain;
    // 20·D + 3 samples hold twenty echoes plus a few samples after the last.
    const std::vector<double> y = run(diffuser, impulse(20 * c.delaySamples + 3));
    for (std::size_t n = 0; n < y.size(); ++n) {
        SCOPED_TRACE(::testing::Message() << "sample " << n);
        if (n == 0)
            EXPECT_EQ(y[n], -g);
        else if (n % c.delaySamples == 0) {
            // At n = k·D the echo is (1 − g²)·g^(k−1): for D = 7, g = −0.7 and n = 14 that is
            // 0.51·(−0.7) = −0.357; every other sample must be exactly zero.
            const double expected = (1.0 - g * g) * std::pow(g, static_cast<double>(n / c.delaySamples - 1));
            EXPECT_NEAR(y[n], expected, 1e-15);
        } else
            EXPECT_EQ(y[n], 0.0);
    }
}
INSTANTIATE_TEST_SUITE_P(Table, OneStageImpulse,
                         ::testing::Values(AllpassCase{0.0001, 10000, 0.5, 1},  // shortest loop: reads at delay 0
                                           AllpassCase{0.0007, 10000, -0.7, 7},
                                           AllpassCase{0.0051, 10000, 0.999,
                                                       51},  // 51.00000000000001 samples, snapped to 51
                                           AllpassCase{0.0125, 48000, 0.618, 600}));

// A chain of allpass stages with whole-sample loops keeps the energy of an
// impulse: Σ h² is the mean of |H|² over frequency, 1. (A fractional loop
// delay is read by linear interpolation, which loses high frequencies.)
TEST(Diffuser, FourStagesKeepTheImpulseEnergy) {
    Diffuser4 diffuser;
    ASSERT_TRUE(diffuser.prepare(10000, kFourStages, 4));
    // Over 20000 samples the tails of loop gains up to 0.75 lie far below the 1e-12 tolerance.
    double energy = 0.0;
    for (const double y : run(diffuser, impulse(20000)))
        energy += y * y;
    EXPECT_NEAR(energy, 1.0, 1e-12);
}

TEST(Diffuser, PrepareSnapsDelaysAndSizesTheLinesFromTheCapacity) {
    Diffuser4 diffuser;
    // The fourth triple, gain 9, would be refused, but with a count of 3 prepare never reads it.
    const Configs stages{{{0.0051, 0.0, 0.5}, {0.0014, 0.0002, 0.5}, {0.00037, 0.0, 0.5}, {9.0, 9.0, 9.0}}};
    ASSERT_TRUE(diffuser.prepare(10000, stages, 3));
    EXPECT_EQ(diffuser.activeStageCount(), 3u);
    EXPECT_EQ(diffuser.preparedSampleRate(), 10000.0);
    EXPECT_EQ(diffuser.stageDelaySamples()[0], 51.0);
    EXPECT_EQ(diffuser.stage(0).line().storageLength(), 53u);  // capacity ceil(51.00000000000001) = 52
    EXPECT_EQ(diffuser.stageDelaySamples()[1], 0.0014 * 10000);
    EXPECT_EQ(diffuser.stageModulationSamples()[1], 0.0002 * 10000);
    EXPECT_EQ(diffuser.stage(1).line().maxDelaySamples(), 16u);   // ceil((0.0002 + 0.0014)·10000)
    EXPECT_EQ(diffuser.stageDelaySamples()[2], 0.00037 * 10000);  // 3.7: far from an integer, kept
    EXPECT_EQ(diffuser.stageDelaySamples()[3], 0.0);              // the fourth slot is not read
    EXPECT_FALSE(diffuser.stage(3).isConfigured());
}

// With a count of 0, none of the NaN, infinite or negative entries is checked, and the output
// equals the input bit for bit.
TEST(Diffuser, NoStagesPassTheInputThroughWhateverTheConfigurationsHold) {
    Diffuser4 diffuser;
    const Configs garbage{{{kNaN, -1.0, 5.0}, {kInf, kNaN, 1.0}, {-2.0, 0.0, kNaN}, {0.0, 0.0, 0.0}}};
    ASSERT_TRUE(diffuser.prepare(44100, garbage, 0));
    EXPECT_TRUE(diffuser.isPrepared());
    double y = 0.0;
    EXPECT_TRUE(diffuser.processSample(0.625, y));
    EXPECT_EQ(y, 0.625);
}

TEST(Diffuser, UnpreparedFailsAndPassesTheInputThrough) {
    Diffuser4 diffuser;
    double y = 0.0;
    // Although the call fails, y receives the input, so a caller that ignores the result still
    // gets the dry signal.
    EXPECT_FALSE(diffuser.processSample(0.25, y));
    EXPECT_EQ(y, 0.25);
}

struct RefusedCase {
    const char* what;
    double sampleRate;
    Stage stage;
    std::uint64_t stageCount;
};
class DiffuserRefusedPrepare : public ::testing::TestWithParam<RefusedCase> {};

// A prepared diffuser in mid-signal meets a refused prepare: afterwards it must
// run on exactly like a twin that never saw the call.
TEST_P(DiffuserRefusedPrepare, ChangesNothing) {
    const RefusedCase c = GetParam();
    const std::vector<double> x = noise(400);
    auto [diffuser, twin] = twinsInMidSignal(x);

    Configs stages = kFourStages;
    // The bad triple lands in slot 1 when at least two stages are read and in slot 0 otherwise, so
    // it is always among the checked stages; the five-stage row is refused for its count alone,
    // one above the template's four.
    stages[c.stageCount > 1 ? 1 : 0] = c.stage;
    EXPECT_FALSE(diffuser.prepare(c.sampleRate, stages, c.stageCount));

    // Count, rate and delays must still be those of the first prepare, and equal outputs on the
    // same input show the lines were neither cleared nor moved.
    EXPECT_EQ(diffuser.activeStageCount(), 4u);
    EXPECT_EQ(diffuser.preparedSampleRate(), 10000.0);
    EXPECT_EQ(diffuser.stageDelaySamples(), twin.stageDelaySamples());
    EXPECT_EQ(run(diffuser, x), run(twin, x));
}
// Worked limits: 1e300 s at 1e10 Hz overflows to infinity; 1e10 s at 1e6 Hz is 1e16 samples, above
// 2^53 ≈ 9.007e15; 0.00005 s at 10 kHz is 0.5 samples; −0.0 delay counts as zero; and in the last
// row 2 samples of delay with 1.5 of modulation leave 2 − 1.5 = 0.5.
INSTANTIATE_TEST_SUITE_P(
    Table, DiffuserRefusedPrepare,
    ::testing::Values(
        RefusedCase{"five stages", 10000, {0.001, 0, 0.5}, 5}, RefusedCase{"rate 0.5", 0.5, {0.001, 0, 0.5}, 2},
        RefusedCase{"rate NaN", kNaN, {0.001, 0, 0.5}, 2}, RefusedCase{"rate inf", kInf, {0.001, 0, 0.5}, 2},
        RefusedCase{"negative delay", 10000, {-0.001, 0, 0.5}, 2}, RefusedCase{"NaN delay", 10000, {kNaN, 0, 0.5}, 2},
        RefusedCase{"infinite delay", 10000, {kInf, 0, 0.5}, 2},
        RefusedCase{"negative modulation", 10000, {0.001, -0.0001, 0.5}, 2},
        RefusedCase{"NaN modulation", 10000, {0.001, kNaN, 0.5}, 2},
        RefusedCase{"delay overflows in samples", 1e10, {1e300, 0, 0.5}, 2},
        RefusedCase{"capacity above 2^53", 1e6, {1e10, 0, 0.5}, 2}, RefusedCase{"gain 1", 10000, {0.001, 0, 1.0}, 2},
        RefusedCase{"gain -1", 10000, {0.001, 0, -1.0}, 2}, RefusedCase{"gain NaN", 10000, {0.001, 0, kNaN}, 2},
        RefusedCase{"half a sample", 10000, {0.00005, 0, 0.5}, 2}, RefusedCase{"zero delay", 10000, {-0.0, 0, 0.5}, 1},
        RefusedCase{"modulation below one sample", 10000, {0.0002, 0.00015, 0.5}, 2}),
    tarnwick::test::RowName());

TEST(Diffuser, GainJustBelowOneAndZeroModulationAreAccepted) {
    Diffuser4 diffuser;
    // A negative-zero modulation is accepted as zero, unlike the negative-zero delay refused
    // above, and gains of ±0.999 sit just inside the refused ±1.
    ASSERT_TRUE(diffuser.prepare(10000, Configs{{{0.001, -0.0, 0.999}, {0.001, 0.0, -0.999}}}, 2));
    EXPECT_EQ(diffuser.stageModulationSamples()[0], 0.0);
}

TEST(Diffuser, RepreparingWithFewerStagesEmptiesAndReleasesTheRest) {
    Diffuser4 diffuser;
    ASSERT_TRUE(diffuser.prepare(10000, kFourStages, 4));
    // At 10 kHz the fourth stage is 2 samples with storage 3, one above its capacity as in the
    // 52/53 case.
    ASSERT_EQ(diffuser.stage(3).line().storageLength(), 3u);
    // At 20 kHz the second stage's 0.0005 s becomes 10 samples, and slots 2 and 3 must lose their
    // storage, not merely be skipped.
    ASSERT_TRUE(diffuser.prepare(20000, kFourStages, 2));
    EXPECT_EQ(diffuser.activeStageCount(), 2u);
    EXPECT_EQ(diffuser.stageDelaySamples()[1], 10.0);
    for (std::size_t slot = 2; slot < 4; ++slot) {
        SCOPED_TRACE(::testing::Message() << "slot " << slot);
        EXPECT_FALSE(diffuser.stage(slot).isConfigured());
        EXPECT_FALSE(diffuser.stage(slot).line().isConfigured());
        EXPECT_EQ(diffuser.stage(slot).line().storageLength(), 0u);
        EXPECT_EQ(diffuser.stageDelaySamples()[slot], 0.0);
    }
}

TEST(Diffuser, NonFiniteInputFailsAndLeavesEveryStageUnchanged) {
    const std::vector<double> x = noise(100);
    auto [diffuser, twin] = twinsInMidSignal(x);
    for (const double bad : {kNaN, kInf, -kInf}) {
        double y = 0.0;
        EXPECT_FALSE(diffuser.processSample(bad, y));
        // NaN is checked with isnan because NaN never equals itself; infinite inputs must come
        // back unchanged.
        EXPECT_EQ(std::isnan(y), std::isnan(bad));
        if (!std::isnan(bad)) {
            EXPECT_EQ(y, bad);
        }
    }
    EXPECT_EQ(run(diffuser, x), run(twin, x));
}

// Stage 0 is a pure one-sample delay (g = 0) that hands two huge samples in a
// row to stage 1 (g = 0.9), whose feedback then overflows on the second.
TEST(Diffuser, StageFailureMidChainKeepsEarlierStagesAndReturnsTheInput) {
    Diffuser4 diffuser;
    ASSERT_TRUE(diffuser.prepare(1000, Configs{{{0.001, 0.0, 0.0}, {0.001, 0.0, 0.9}}}, 2));
    const double big = 1.5e308;
    double y = 0.0;
    ASSERT_TRUE(diffuser.processSample(big, y));
    ASSERT_TRUE(diffuser.processSample(big, y));
    // From the expected values, stage 1 forms w = x + 0.9·d and y = d − 0.9·w from its delayed d;
    // on this second call x = big and d = 0, so y = −0.9·big and w = big is stored.
    EXPECT_EQ(y, -0.9 * big);
    EXPECT_FALSE(diffuser.processSample(0.0, y));  // stage 1: w = 0.9·big + big overflows
    // The failed call writes its own input, 0.0, to y rather than any partial result.
    EXPECT_EQ(y, 0.0);
    // Stage 0 stored the 0 it received; stage 1 still holds big from two samples ago.
    ASSERT_TRUE(diffuser.processSample(0.0, y));
    const double w = 0.9 * big + 0.0;
    EXPECT_EQ(y, big - 0.9 * w);
}

TEST(Diffuser, ResetClearsTheLinesAndKeepsTheConfiguration) {
    Diffuser4 diffuser, fresh;
    ASSERT_TRUE(diffuser.prepare(10000, kFourStages, 4));
    ASSERT_TRUE(fresh.prepare(10000, kFourStages, 4));
    run(diffuser, noise(300));
    diffuser.reset();
    EXPECT_TRUE(diffuser.isPrepared());
    EXPECT_EQ(diffuser.activeStageCount(), 4u);
    EXPECT_EQ(diffuser.stageDelaySamples(), fresh.stageDelaySamples());
    EXPECT_EQ(diffuser.stage(0).allpassGain(), 0.75);
    // Equal impulse responses show reset emptied all four lines while keeping delays and gains.
    EXPECT_EQ(run(diffuser, impulse(200)), run(fresh, impulse(200)));
}

TEST(Diffuser, ProcessingAndResetDoNotAllocate) {
    Diffuser4 diffuser;
    ASSERT_TRUE(diffuser.prepare(48000, kFourStages, 4));
    const std::vector<double> x = noise(2000);
    double sum = 0.0;
    // The counter covers everything after it: 2000 ordinary samples, one refused NaN sample and a
    // reset.
    tarnwick::test::AllocationCounter allocations;
    for (const double v : x) {
        double y = 0.0;
        diffuser.processSample(v, y);
        sum += y;
    }
    double y = 0.0;
    diffuser.processSample(kNaN, y);
    diffuser.reset();
    EXPECT_EQ(allocations.allocations(), 0u);
    EXPECT_EQ(allocations.deallocations(), 0u);
    // The accumulated output must be finite, so processing stayed bounded as well as free of
    // allocation.
    EXPECT_TRUE(std::isfinite(sum));
}

}  // namespace
