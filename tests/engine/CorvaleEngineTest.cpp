/*
 * Tests the Corvale engine end to end: the sample rates prepare accepts and the sizes it derives
 * from them, the gains reset derives, how per-sample processing treats bad input, and the control
 * step that turns target parameters into glides, crossfade requests and decay filter redesigns.
 * Most tests build an engine with preparedEngine and read it through inspect, whose view follows
 * the live engine, so reads after more processInternal calls see the new state. The control step
 * runs on sample 0 of a prepared engine and on every 64th sample after it, which is why several
 * loops count samples in frames of 64.
 */
#include "EngineTestSupport.h"

#include "support/AllocationCounter.h"
#include "engine/ScopedDenormalFlush.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <optional>
#include <tuple>

namespace corvale::test {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// Rates from 8000 to 384000 Hz, both ends included, are accepted, and anything outside, zero or
// non-finite is refused. A refusal after a good prepare clears prepared but leaves the earlier
// rate, 48000 here, in sampleRate.
TEST(CorvaleEnginePrepare, RefusesRatesOutsideTheRangeAndChangesNothing) {
    Engine engine;
    for (double rate : {7999.999, 384000.5, kNaN, kInf, -kInf, 0.0}) {
        SCOPED_TRACE(rate);
        EXPECT_FALSE(engine.prepare(rate));
        EXPECT_FALSE(engine.prepared);
        EXPECT_EQ(engine.sampleRate, 0.0);
    }
    ASSERT_TRUE(engine.prepare(48000));
    EXPECT_FALSE(engine.prepare(384000.5));
    EXPECT_FALSE(engine.prepared);
    EXPECT_EQ(engine.sampleRate, 48000.0);
    for (double rate : {8000.0, 384000.0}) {
        SCOPED_TRACE(rate);
        EXPECT_TRUE(engine.prepare(rate));
        EXPECT_TRUE(engine.prepared);
    }
}

TEST(CorvaleEnginePrepare, RefusesATargetOutsideItsRange) {
    Engine engine;
    engine.targetParameters.decay = 25;  // only possible when the caller skips sanitized
    // Decay 25 is above its upper bound of 20 (the sanitize table clamps it to 20), so prepare
    // refuses even though 48000 is a valid rate.
    EXPECT_FALSE(engine.prepare(48000));
    EXPECT_FALSE(engine.prepared);
}

// One row of expected derived sizes per rate; capacities is left empty in rows that do not check
// the delay-line capacities.
struct SizeCase {
    double sampleRate;
    std::optional<std::array<std::uint64_t, 8>> capacities;
    std::uint64_t preDelayMaxDelay;
    std::uint64_t crossfadeLength;
    double depthSamples;
    double firstDelayStep0;
};

class CorvaleEngineDerivedSizes : public ::testing::TestWithParam<SizeCase> {};

TEST_P(CorvaleEngineDerivedSizes, FollowTheSampleRate) {
    const SizeCase c = GetParam();
    const auto engine = preparedEngine(c.sampleRate, kDefaultParameters);
    const auto inside = inspect(*engine);
    if (c.capacities) {
        for (std::size_t i = 0; i < 8; ++i)
            EXPECT_EQ(inside.fdn().capacities[i], (*c.capacities)[i]) << "line " << i;
    }
    // The pre-delay lines hold 0.2 s (8820 samples at 44100), the crossfade lasts 30 ms (1323 at
    // 44100; 330.75 truncated to 330 at 11025), and the modulation depth is 1 ms of samples (44.1
    // at 44100).
    EXPECT_EQ(inside.preDelayLines()[0].maxDelaySamples(), c.preDelayMaxDelay);
    EXPECT_EQ(inside.preDelayLines()[1].maxDelaySamples(), c.preDelayMaxDelay);
    EXPECT_EQ(inside.preDelayTap().crossfadeLength, c.crossfadeLength);
    EXPECT_DOUBLE_EQ(inside.modulation().storedConfigurations()[0].depthSamples, c.depthSamples);
    // At 44100 and 48000 the first line's step is 1e-6 of its base delay (1309.77 gives
    // 0.00130977, and 1425.6 at 48000 gives 0.0014256); at the low rates that fraction is below
    // 0.001 and the table expects 0.001.
    EXPECT_DOUBLE_EQ(inside.delayLimiters()[0].maxStep, c.firstDelayStep0);
}

// The capacities in the table fit twice the base delay plus twice the modulation depth, rounded
// up, plus two: 2 × 1309.77 + 2 × 44.1 = 2707.74, which gives 2708 + 2 = 2710.
INSTANTIATE_TEST_SUITE_P(
    Table, CorvaleEngineDerivedSizes,
    ::testing::Values(SizeCase{8000, std::nullopt, 1600, 240, 8, 0.001},
                      SizeCase{11025, std::nullopt, 2205, 330, 11.025, 0.001},  // 330.75 truncated
                      SizeCase{44100, std::array<std::uint64_t, 8>{2710, 3363, 3716, 3945, 4774, 5497, 6062, 6432},
                               8820, 1323, 44.1, 0.00130977},
                      SizeCase{48000, std::array<std::uint64_t, 8>{2950, 3660, 4044, 4294, 5196, 5983, 6598, 7001},
                               9600, 1440, 48, 0.0014256}));

TEST(CorvaleEnginePrepare, BaseDelaysAndModulatorsAt44100) {
    const auto engine = preparedEngine(44100, kDefaultParameters);
    const auto inside = inspect(*engine);
    // Base delays for the eight lines at size 100 %; at other rates they scale with the rate, as
    // the 48000 row of the size table shows.
    const double expected[] = {1309.77, 1636.11, 1812.51, 1927.17, 2341.71, 2703.33, 2985.57, 3170.79};
    for (std::size_t i = 0; i < 8; ++i) {
        EXPECT_NEAR(inside.baseDelays()[i], expected[i], 1e-9);
        // Straight after prepare no glide is pending, so each current delay equals its base delay
        // exactly.
        EXPECT_EQ(inside.currentDelays()[i], inside.baseDelays()[i]);
        // Each line's seed is the first seed plus i times a fixed increment, wrapping in 32 bits,
        // so no two lines share a random sequence.
        EXPECT_EQ(inside.modulation().storedConfigurations()[i].seed,
                  static_cast<std::uint32_t>(0x43565242u + i * 0x9E3779B9u));
        EXPECT_DOUBLE_EQ(inside.modulation().storedConfigurations()[i].minHoldSeconds,
                         0.7 + 0.07 * static_cast<double>(i));
        EXPECT_DOUBLE_EQ(inside.modulation().storedConfigurations()[i].maxHoldSeconds,
                         1.9 + 0.1 * static_cast<double>(i));
    }
}

TEST(CorvaleEngineReset, WetCompensationFollowsTheSize) {
    struct Case {
        double size;
        double expected;
        double tolerance;
    };
    // Size 100 gives a compensation of exactly 1; 200 and 50 raise and lower it.
    for (const Case c : {Case{100, 1.0, 0.0}, Case{200, 1.27917, 5e-6}, Case{50, 0.74584, 5e-6}}) {
        SCOPED_TRACE(c.size);
        CorvaleParameters parameters = kDefaultParameters;  // decay 2 s, high decay 60 %
        parameters.size = c.size;
        const auto engine = preparedEngine(48000, parameters);
        const auto inside = inspect(*engine);
        EXPECT_NEAR(inside.wetCompensation(), c.expected, c.tolerance);
        // After reset the gain already sits on its target with a zero step, so no ramp is pending.
        EXPECT_EQ(inside.wetCompensation(), inside.wetCompensationTarget());
        EXPECT_EQ(inside.wetCompensationStep(), 0.0);
    }
    CorvaleParameters parameters = kDefaultParameters;
    parameters.decay = 13.7;
    parameters.highDecay = 31;
    EXPECT_EQ(inspect(*preparedEngine(48000, parameters)).wetCompensation(), 1.0) << "size 100 % is exactly 1";
}

TEST(CorvaleEngineReset, MixGainsAreEqualPower) {
    struct Case {
        double mix, dry, wet, tolerance;
    };
    // Equal power: dry is cos(mix/100 × π/2) and wet is sin of the same angle, so mix 25 gives
    // 0.92388 and 0.38268, whose squares add to 1.
    for (const Case c :
         {Case{0, 1, 0, 0}, Case{100, 0, 1, 0}, Case{50, 0.70711, 0.70711, 5e-6}, Case{25, 0.92388, 0.38268, 5e-6}}) {
        SCOPED_TRACE(c.mix);
        CorvaleParameters parameters = kDefaultParameters;
        parameters.mix = c.mix;
        const auto engine = preparedEngine(44100, parameters);
        const auto inside = inspect(*engine);
        EXPECT_NEAR(inside.dryGain(), c.dry, c.tolerance);
        EXPECT_NEAR(inside.wetGain(), c.wet, c.tolerance);
    }
}

TEST(CorvaleEngineReset, DoesNothingUnpreparedAndTwiceEqualsOnce) {
    Engine unprepared;
    // Reset on an unprepared engine does nothing, leaving the control counter and gains at zero.
    unprepared.reset();
    EXPECT_FALSE(unprepared.prepared);
    EXPECT_EQ(inspect(unprepared).controlCounter(), 0u);
    EXPECT_EQ(inspect(unprepared).dryGain(), 0.0);

    auto once = preparedEngine(44100, kDefaultParameters);
    auto twice = preparedEngine(44100, kDefaultParameters);
    const StereoBuffer input = noise(3000, 7);
    // Both engines first carry state from the same input, so the reset has something to clear; a
    // second reset must then leave exactly what the first one left.
    process(*once, input);
    process(*twice, input);
    once->reset();
    twice->reset();
    twice->reset();
    const StereoBuffer a = process(*once, input);
    const StereoBuffer b = process(*twice, input);
    EXPECT_EQ(a.left, b.left);
    EXPECT_EQ(a.right, b.right);
}

TEST(CorvaleEngineProcess, UnpreparedPassesTheSanitisedInput) {
    Engine engine;
    struct Case {
        double inL, inR, outL, outR;
    };
    // NaN, infinities, subnormals and magnitudes of 2^512 or more come out as 0, while the largest
    // double below 2^512 passes unchanged.
    for (const Case c : {Case{0.5, kNaN, 0.5, 0}, Case{1e-310, 0x1.0p600, 0, 0}, Case{-kInf, -0.25, 0, -0.25},
                         Case{0x1.0p512, -0x1.fffffffffffffp511, 0, -0x1.fffffffffffffp511}}) {
        // Outputs start at 99 so a call that left them unwritten would fail.
        double outL = 99, outR = 99;
        engine.processInternal(c.inL, c.inR, outL, outR);
        EXPECT_EQ(outL, c.outL);
        EXPECT_EQ(outR, c.outR);
        // A zeroed sample must be +0, never -0.
        EXPECT_FALSE(std::signbit(outL) && outL == 0.0);
    }
}

TEST(CorvaleEngineProcess, BadInputSamplesActAsSilence) {
    auto withBad = preparedEngine(44100, kDefaultParameters);
    auto withZeros = preparedEngine(44100, kDefaultParameters);
    StereoBuffer clean = noise(6000, 11);
    StereoBuffer bad = clean;
    // Every entry, -1e300 and both zeros included, is one the sanitiser zeroes, so the two engines
    // must see identical input.
    const double hostile[] = {kNaN, kInf, -kInf, 1e-310, 0x1.0p512, -1e300, 0.0, -0.0};
    for (std::size_t n = 1000; n < 3000; ++n) {
        clean.left[n] = clean.right[n] = 0.0;
        bad.left[n] = hostile[n % 8];
        // The offset of 3 gives the right channel a different hostile value from the left on each
        // sample.
        bad.right[n] = hostile[(n + 3) % 8];
    }
    const StereoBuffer a = process(*withBad, bad);
    const StereoBuffer b = process(*withZeros, clean);
    EXPECT_EQ(a.left, b.left);
    EXPECT_EQ(a.right, b.right);
}

TEST(CorvaleEngineControl, PreDelayChangeIsOneCrossfadeRequestAtTheNextFrame) {
    auto engine = preparedEngine(44100, kDefaultParameters);
    const auto inside = inspect(*engine);
    double outL, outR;
    for (int n = 0; n < 10; ++n)
        engine->processInternal(0.1, 0.1, outL, outR);
    // The change arrives at sample 10, part-way through the first frame.
    engine->targetParameters.preDelay = 100;
    for (int n = 10; n < 64; ++n) {
        engine->processInternal(0.1, 0.1, outL, outR);
        ASSERT_FALSE(inside.preDelayTap().crossfading) << "acted on before the frame boundary, sample " << n;
    }
    engine->processInternal(0.1, 0.1, outL, outR);  // sample 64: the control step
    EXPECT_TRUE(inside.preDelayTap().crossfading);
    // 882 samples is the default 20 ms pre-delay at 44100, and 4410 is 100 ms.
    EXPECT_EQ(inside.preDelayTap().fromDelay, 882.0);
    EXPECT_EQ(inside.preDelayTap().toDelay, 4410.0);
    // Counting the call on sample 64, crossfadeLength calls in all finish the fade.
    for (std::uint64_t n = 1; n < inside.preDelayTap().crossfadeLength; ++n)
        engine->processInternal(0.1, 0.1, outL, outR);
    EXPECT_FALSE(inside.preDelayTap().crossfading);
    EXPECT_FALSE(inside.preDelayTap().pending);
    EXPECT_EQ(inside.preDelayTap().currentDelay, 4410.0);
}

TEST(CorvaleEngineControl, GlidesTakeTwentyMillisecondsWhateverTheDistance) {
    // The default mix is 25, so 75 and 26 are far and near targets, and 25 + 1e-12 is almost no
    // change.
    for (double mix : {75.0, 26.0, 25.0 + 1e-12}) {
        SCOPED_TRACE(mix);
        auto engine = preparedEngine(44100, kDefaultParameters);
        const auto inside = inspect(*engine);
        engine->targetParameters.mix = mix;
        double outL, outR;
        std::size_t samples = 0;
        const Engine::Glide& glide = inside.parameterLimiters()[Engine::kMixIndex];
        // The 2000-sample cap ends the loop if the glide never lands.
        while (glide.currentValue != mix && samples < 2000) {
            engine->processInternal(0, 0, outL, outR);
            ++samples;
        }
        if (mix - 25.0 > 1e-6) {
            // 20 ms at 44100 is 882 samples; a glide whose step is distance / 882 lands within one
            // sample of that.
            EXPECT_GE(samples, 881u);
            EXPECT_LE(samples, 883u);
        } else {
            EXPECT_LT(samples, 882u) << "a tiny change gets the floor step";
        }
    }
}

TEST(CorvaleEngineControl, SizeChangeGlidesTheLinesAndTheCompensation) {
    auto engine = preparedEngine(44100, kDefaultParameters);
    const auto inside = inspect(*engine);
    engine->targetParameters.size = 200;
    double outL, outR;
    // Sample 0 is a control step, so one call sets the new delay targets at twice the base delays.
    engine->processInternal(0, 0, outL, outR);
    for (std::size_t i = 0; i < 8; ++i)
        EXPECT_EQ(inside.delayLimiters()[i].targetValue, 2 * inside.baseDelays()[i]);
    EXPECT_EQ(inside.decayCache()[3], 200.0) << "the filters are designed for the target size at once";
    // The compensation follows line 0's glided delay, which has not moved yet.
    EXPECT_EQ(inside.wetCompensationTarget(), 1.0);

    double previous = 1.0;
    for (int frame = 1; frame < 150; ++frame) {  // 8820 samples of glide, then some
        // 63 plain samples, then the call at 252 is the next frame's control step.
        for (int n = 1; n < 64; ++n)
            engine->processInternal(0, 0, outL, outR);
        // The gain ramps over the whole frame: its last sample is on the target
        // before the next control step sets it there exactly.
        ASSERT_NEAR(inside.wetCompensation(), inside.wetCompensationTarget(), 1e-12) << "frame " << frame;
        engine->processInternal(0, 0, outL, outR);
        // While the lines grow, the compensation target never falls.
        EXPECT_GE(inside.wetCompensationTarget(), previous);
        previous = inside.wetCompensationTarget();
    }
    EXPECT_EQ(inside.currentDelays()[0], 2 * inside.baseDelays()[0]);
    // The settled target matches what reset gives for size 200 in the wet compensation test.
    EXPECT_NEAR(inside.wetCompensationTarget(), 1.27917, 5e-6);
    const std::array<double, 3> settled = inside.compensationCache();
    // Ten more frames with nothing changing must leave the compensation cache untouched.
    for (int n = 0; n < 640; ++n)
        engine->processInternal(0, 0, outL, outR);
    EXPECT_EQ(inside.compensationCache(), settled);
    EXPECT_EQ(inside.wetCompensation(), inside.wetCompensationTarget());
}

TEST(CorvaleEngineControl, FrameWithoutChangesTouchesNothing) {
    auto engine = preparedEngine(48000, kDefaultParameters);
    const auto inside = inspect(*engine);
    double outL, outR;
    engine->processInternal(0.2, 0.1, outL, outR);
    const auto decays = inside.fdn().decays[5].cascade[1];
    const auto glide = inside.parameterLimiters()[2];
    const double target = inside.wetCompensationTarget();
    // Samples 1 to 128 include the control steps at 64 and 128, both with unchanged targets, so no
    // filter, glide or compensation value may move.
    for (int n = 1; n < 129; ++n)
        engine->processInternal(0.2, 0.1, outL, outR);
    EXPECT_EQ(inside.fdn().decays[5].cascade[1].gain, decays.gain);
    EXPECT_EQ(inside.fdn().decays[5].cascade[1].lowShelf.g, decays.lowShelf.g);
    EXPECT_EQ(inside.parameterLimiters()[2].maxStep, glide.maxStep);
    EXPECT_EQ(inside.wetCompensationTarget(), target);
    EXPECT_EQ(inside.wetCompensationStep(), 0.0);
}

// A redesign gives every filter exactly what its own setParameters would give,
// states included, through flat and shelved designs and back.
TEST(CorvaleEngineControl, RedesignMatchesEachFilterDesignedOnItsOwn) {
    const ScopedDenormalFlush ftz;
    auto engine = preparedEngine(44100, kDefaultParameters);
    const auto inside = inspect(*engine);
    struct Setting {
        double decay, lowDecay, highDecay, size;
    };
    for (const Setting c : {Setting{3.5, 150, 40, 170}, Setting{1.2, 100, 100, 60}, Setting{0.3, 200, 25, 200},
                            Setting{7, 100, 100, 100}, Setting{2, 120, 60, 100}}) {
        SCOPED_TRACE(testing::Message() << c.decay << " " << c.lowDecay << " " << c.highDecay << " " << c.size);
        process(*engine, noise(3000, 17));  // past the pre-delay: the filters carry state into the redesign
        // Reset puts the decay values straight onto the limiters with no glide, while size goes
        // through the target, since the redesign uses the target size at once.
        inside.parameterLimiters()[Engine::kDecayIndex].reset(c.decay);
        inside.parameterLimiters()[Engine::kLowDecayIndex].reset(c.lowDecay);
        inside.parameterLimiters()[Engine::kHighDecayIndex].reset(c.highDecay);
        engine->targetParameters.size = c.size;

        // The copy keeps each filter's running state, so the expected designs start from the same
        // state as the engine's.
        auto expected = inside.fdn().decays;
        // Low and high decay are percentages of the mid decay: 3.5 s with 150 % and 40 % gives
        // 5.25 s and 1.4 s, with crossovers at 250 and 4000 Hz. The products are grouped so they
        // round the same way as the engine's, which exact comparison needs.
        const tarnwick::reverb::ThreeBandRT60<double> bands{(c.decay * c.lowDecay) * 0.01, c.decay,
                                                            (c.decay * c.highDecay) * 0.01, 250.0, 4000.0};
        for (std::size_t i = 0; i < 8; ++i)
            for (auto& filter : expected[i].cascade)
                ASSERT_TRUE(filter.setParameters(((c.size * 0.01) * inside.baseDelays()[i]) / 44100 * 0.5, bands));

        ASSERT_TRUE(inside.updateDecay());
        for (std::size_t i = 0; i < 8; ++i)
            for (std::size_t f = 0; f < 2; ++f) {
                const auto& got = inside.fdn().decays[i].cascade[f];
                const auto& want = expected[i].cascade[f];
                SCOPED_TRACE(testing::Message() << "line " << i << " filter " << f);
                EXPECT_EQ(got.gain, want.gain);
                EXPECT_EQ(got.isFlat, want.isFlat);
                for (const auto section : {&tarnwick::reverb::FrequencyDependentDecayFilter<double>::lowShelf,
                                           &tarnwick::reverb::FrequencyDependentDecayFilter<double>::highShelf}) {
                    const auto& a = got.*section;
                    const auto& b = want.*section;
                    // Coefficients and integrator states are compared exactly for both shelves.
                    EXPECT_EQ(std::tie(a.sampleRate, a.cutoffHz, a.q, a.g, a.k, a.a1, a.a2, a.a3, a.ic1eq, a.ic2eq,
                                       a.inputGain, a.lowpassGain, a.bandpassGain, a.highpassGain),
                              std::tie(b.sampleRate, b.cutoffHz, b.q, b.g, b.k, b.a1, b.a2, b.a3, b.ic1eq, b.ic2eq,
                                       b.inputGain, b.lowpassGain, b.bandpassGain, b.highpassGain));
                }
            }
    }
}

// A redesign that fails part-way (here the high band is so short that the later,
// longer lines need a shelf beyond 120 dB) commits nothing, and the next control
// step tries again.
TEST(CorvaleEngineControl, FailedRedesignChangesNoFilter) {
    auto engine = preparedEngine(44100, kDefaultParameters);
    const auto inside = inspect(*engine);
    process(*engine, noise(3000, 19));
    const auto before = inside.fdn().decays;
    const auto cacheBefore = inside.decayCache();
    // Out of its range on purpose: only a direct write can make a design fail.
    inside.parameterLimiters()[Engine::kHighDecayIndex].currentValue = 0.7092;
    // Low decay 120 % gives 2.4 s, and high decay 0.7092 % gives about 0.0142 s against a 2 s mid
    // decay.
    const tarnwick::reverb::ThreeBandRT60<double> bands{2 * 1.2, 2, 2 * 0.007092, 250, 4000};
    auto firstLine = inside.fdn().decays[0].cascade[0];
    ASSERT_TRUE(firstLine.setParameters(inside.baseDelays()[0] / 44100 * 0.5, bands)) << "line 0 alone designs";

    EXPECT_FALSE(inside.updateDecay());
    // An unchanged cache means the next control step still sees a change and tries the design
    // again.
    EXPECT_EQ(inside.decayCache(), cacheBefore);
    for (std::size_t i = 0; i < 8; ++i)
        for (std::size_t f = 0; f < 2; ++f) {
            EXPECT_EQ(inside.fdn().decays[i].cascade[f].gain, before[i].cascade[f].gain) << i;
            EXPECT_EQ(inside.fdn().decays[i].cascade[f].highShelf.g, before[i].cascade[f].highShelf.g) << i;
        }
    inside.parameterLimiters()[Engine::kHighDecayIndex].currentValue = 60;
    // -1 differs from any decay the limiters can hold, so the cache cannot match and updateDecay
    // has to redesign.
    inside.decayCache()[0] = -1;
    EXPECT_TRUE(inside.updateDecay());
}

// Every state the audio thread reaches, including decay redesigns, pre-delay
// crossfades and hostile inputs, runs without touching the heap; so does reset.
TEST(CorvaleEngineProcess, NeverAllocates) {
    const ScopedDenormalFlush ftz;
    // The seed is traced so a failing run can be repeated.
    const std::uint64_t seed = tarnwick::test::testSeed();
    SCOPED_TRACE(seed);
    std::mt19937_64 rng(seed);
    auto engine = preparedEngine(44100, kDefaultParameters);
    // Inputs are generated before the counter exists, so only processing and reset are counted.
    std::vector<double> inputs(4096);
    for (double& x : inputs)
        x = randomInputSample(rng);

    tarnwick::test::AllocationCounter allocations;
    double outL, outR;
    for (int block = 0; block < 400; ++block) {
        automateRandomly(*engine, rng);
        for (std::size_t n = 0; n < 64; ++n)
            engine->processInternal(inputs[(block * 64 + n) % 4096], inputs[(block * 37 + n) % 4096], outL, outR);
    }
    // Reset runs inside the counted region and must not allocate either.
    engine->reset();
    EXPECT_EQ(allocations.allocations(), 0u);
    EXPECT_EQ(allocations.deallocations(), 0u);
    EXPECT_TRUE(engine->prepared);
}

}  // namespace
}  // namespace corvale::test

namespace corvale::test {
namespace {

TEST(CorvaleEngineProcess, HostileAutomationKeepsTheOutputClean) {
    const ScopedDenormalFlush ftz;
    // Runs at the lowest and the highest accepted rates, each with its own seed.
    runHostileAutomation(8000, 20, tarnwick::test::testSeed());
    runHostileAutomation(384000, 0.5, tarnwick::test::testSeed() + 1);
}

}  // namespace
}  // namespace corvale::test
