#include "support/AcousticMeasurements.h"
#include "EngineTestSupport.h"

#include "engine/ScopedDenormalFlush.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace corvale::test {
namespace {

using tarnwick::test::bandPass;
using tarnwick::test::correlation;
using tarnwick::test::rt60Seconds;

struct Rt60Case {
    double sampleRate;
    CorvaleParameters parameters;
};

class CorvaleEngineDecay : public ::testing::TestWithParam<Rt60Case> {};

// The mid band (an octave around 1 kHz, between the two shelf corners) must
// decay at the Decay setting: it is the gain per pass that the decay design
// derives from the line delays.
TEST_P(CorvaleEngineDecay, MidBandRt60MatchesDecay) {
    const ScopedDenormalFlush ftz;
    const Rt60Case c = GetParam();
    const double decaySeconds = c.parameters.decay;
    auto engine = preparedEngine(c.sampleRate, c.parameters);
    const auto frames = static_cast<std::size_t>(1.5 * decaySeconds * c.sampleRate);
    const StereoBuffer response = process(*engine, impulse(frames));

    const std::vector<double> left = bandPass(response.left, c.sampleRate, 1000.0, 1.41);
    const std::vector<double> right = bandPass(response.right, c.sampleRate, 1000.0, 1.41);
    std::vector<double> energy(frames);
    for (std::size_t n = 0; n < frames; ++n)
        energy[n] = left[n] * left[n] + right[n] * right[n];
    const std::optional<double> rt60 = rt60Seconds(energy, c.sampleRate);
    ASSERT_TRUE(rt60.has_value());
    EXPECT_NEAR(*rt60, decaySeconds, 0.05 * decaySeconds);
}

CorvaleParameters withDecay(double decay, double size, double lowDecay, double highDecay) {
    CorvaleParameters p = kDefaultParameters;
    p.decay = decay;
    p.size = size;
    p.lowDecay = lowDecay;
    p.highDecay = highDecay;
    p.mix = 100;
    return p;
}

INSTANTIATE_TEST_SUITE_P(Settings, CorvaleEngineDecay,
                         ::testing::Values(Rt60Case{48000, withDecay(1.0, 100, 100, 100)},
                                           Rt60Case{48000, withDecay(2.0, 100, 120, 60)},
                                           Rt60Case{44100, withDecay(0.45, 60, 100, 65)},
                                           Rt60Case{44100, withDecay(5.0, 150, 115, 55)}));

TEST(CorvaleEngineMix, ZeroGivesTheDryInputBitForBit) {
    CorvaleParameters parameters = kDefaultParameters;
    parameters.mix = 0;
    parameters.decay = 8;
    auto engine = preparedEngine(44100, parameters);
    const StereoBuffer input = noise(20000, 3);
    const StereoBuffer output = process(*engine, input);
    EXPECT_EQ(output.left, input.left);
    EXPECT_EQ(output.right, input.right);
}

// A reset must leave nothing of the past behind, and a prepare at a new rate
// must be a complete restart.
TEST(CorvaleEngineReset, GivesTheOutputOfAFreshEngine) {
    CorvaleParameters parameters = kDefaultParameters;
    parameters.mix = 60;
    const StereoBuffer input = noise(30000, 5);
    auto fresh = preparedEngine(48000, parameters);
    const StereoBuffer expected = process(*fresh, input);

    auto used = preparedEngine(48000, kDefaultParameters);
    std::mt19937_64 rng(tarnwick::test::testSeed());
    const StereoBuffer history = noise(64, 9);
    for (int block = 0; block < 300; ++block) {
        automateRandomly(*used, rng);
        process(*used, history);
    }
    publish(*used, parameters);
    used->reset();
    auto reprepared = preparedEngine(96000, kDefaultParameters);
    process(*reprepared, input);
    publish(*reprepared, parameters);
    ASSERT_TRUE(reprepared->prepare(48000));

    for (Engine* engine : {used.get(), reprepared.get()}) {
        const StereoBuffer output = process(*engine, input);
        EXPECT_EQ(output.left, expected.left);
        EXPECT_EQ(output.right, expected.right);
    }
}

// With independent, equally loud network outputs wL and wR, the wet pair
// (mid ± w·side) has the correlation (1 - w²) / (1 + w²), w = width / 100.
TEST(CorvaleEngineWidth, SetsTheInterChannelCorrelation) {
    const ScopedDenormalFlush ftz;
    const double sampleRate = 48000;
    const StereoBuffer input = noise(static_cast<std::size_t>(2.5 * sampleRate), 21);
    for (double width : {0.0, 50.0, 100.0, 150.0, 200.0}) {
        SCOPED_TRACE(width);
        CorvaleParameters parameters = kDefaultParameters;
        parameters.mix = 100;
        parameters.width = width;
        auto engine = preparedEngine(sampleRate, parameters);
        const StereoBuffer output = process(*engine, input);
        const double w = width / 100;
        EXPECT_NEAR(correlation(output.left, output.right, static_cast<std::size_t>(0.5 * sampleRate)),
                    (1 - w * w) / (1 + w * w), 0.05);
        if (width == 0.0) {
            EXPECT_EQ(output.left, output.right);
        }
    }
}

// Every rate the engine accepts gives a finite reverberation that builds up
// and then dies away.
TEST(CorvaleEngineRates, EveryRateReverberates) {
    const ScopedDenormalFlush ftz;
    CorvaleParameters parameters = kDefaultParameters;
    parameters.mix = 100;
    parameters.decay = 0.5;
    parameters.lowDecay = 100;
    for (double rate : {8000.0, 11025.0, 16000.0, 22050.0, 32000.0, 44100.0, 48000.0, 88200.0, 96000.0, 176400.0,
                        192000.0, 352800.0, 384000.0}) {
        SCOPED_TRACE(rate);
        auto engine = preparedEngine(rate, parameters);
        const StereoBuffer response = process(*engine, impulse(static_cast<std::size_t>(1.2 * rate)));
        double early = 0, late = 0;
        bool clean = true;
        for (std::size_t n = 0; n < response.size(); ++n) {
            const double e = response.left[n] * response.left[n] + response.right[n] * response.right[n];
            clean = clean && isNormalOrZero(response.left[n]) && isNormalOrZero(response.right[n]);
            (n < static_cast<std::size_t>(0.3 * rate) ? early : late) += e;
        }
        EXPECT_TRUE(clean);
        EXPECT_GT(early, 1e-3);
        // From 0.3 s on, a 0.5 s decay has fallen by 36 dB and more: the energy
        // there is a small fraction of that of the first 0.3 s.
        EXPECT_LT(late, early * 1e-2);
    }
}

// The engine's control frame runs on across blocks: how the host cuts the
// audio into blocks changes nothing when parameters change at the same samples.
TEST(CorvaleEngineBlocks, BlockSizeDoesNotChangeTheOutput) {
    const ScopedDenormalFlush ftz;
    constexpr std::size_t kChangeEvery = 17 * 512;
    const StereoBuffer input = noise(6 * kChangeEvery, 13);
    std::vector<CorvaleParameters> schedule;
    std::mt19937_64 rng(tarnwick::test::testSeed());
    Engine reference;
    for (int i = 0; i < 6; ++i) {
        automateRandomly(reference, rng);
        schedule.push_back(reference.targetParameters);
    }

    std::vector<StereoBuffer> outputs;
    for (std::size_t blockSize : {1u, 17u, 512u}) {
        auto engine = preparedEngine(44100, kDefaultParameters);
        StereoBuffer output(input.size());
        for (std::size_t start = 0; start < input.size(); start += blockSize) {
            publish(*engine, schedule[start / kChangeEvery]);
            for (std::size_t n = start; n < start + blockSize && n < input.size(); ++n)
                engine->processInternal(input.left[n], input.right[n], output.left[n], output.right[n]);
        }
        outputs.push_back(std::move(output));
    }
    for (std::size_t i = 1; i < outputs.size(); ++i) {
        EXPECT_EQ(outputs[i].left, outputs[0].left) << "block size run " << i;
        EXPECT_EQ(outputs[i].right, outputs[0].right) << "block size run " << i;
    }
}

}  // namespace
}  // namespace corvale::test
