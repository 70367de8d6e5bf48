#include "EngineTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace corvale::test {
namespace {

constexpr double kRate = 48000;

// ---- Stored renders ----

// An impulse (louder on the left) and, from a quarter second on, a DC step of
// opposite signs: the impulse shows the whole path, the step the DC blocker.
StereoBuffer impulseThenDcStep(std::size_t frames) {
    StereoBuffer input = impulse(frames, 1.0, 0.5);
    for (std::size_t n = frames / 2; n < frames; ++n) {
        input.left[n] = 0.25;
        input.right[n] = -0.125;
    }
    return input;
}

// FNV-1a over the bits of every output sample, left then right per frame.
std::uint64_t bitHash(const StereoBuffer& output) {
    std::uint64_t hash = 0xcbf29ce484222325u;
    for (std::size_t n = 0; n < output.size(); ++n)
        for (const double x : {output.left[n], output.right[n]}) {
            const auto bits = std::bit_cast<std::uint64_t>(x);
            for (int byte = 0; byte < 8; ++byte) {
                hash ^= (bits >> (8 * byte)) & 0xffu;
                hash *= 0x100000001b3u;
            }
        }
    return hash;
}

double energy(const std::vector<double>& x) {
    double sum = 0;
    for (const double v : x)
        sum += v * v;
    return sum;
}

struct StoredRender {
    const char* name;
    CorvaleParameters parameters;
    double laterSize;  // % from kSizeChangeFrame on; NaN: no change
    std::uint64_t hash;
    double energyLeft, energyRight;
};

CorvaleParameters with(double motion, double width, double mix) {
    CorvaleParameters p = kDefaultParameters;
    p.motion = motion;
    p.width = width;
    p.mix = mix;
    return p;
}

class CorvaleEngineStoredRender : public ::testing::TestWithParam<StoredRender> {};

// The engine is deterministic from its seeds, so a render is fixed to the bit.
// The hash catches any change to the sound, down to the last bit; the energies,
// to nine digits, tell a change one would hear from one of rounding only. The
// hashes hold for glibc's libm on x86-64: the decay filters' designs (exp10,
// log10, sincos, atan) and the size compensation (expm1) go through it, and
// another C library may round them differently in the last bit. Such a platform
// needs hashes of its own; its energies should still match.
TEST_P(CorvaleEngineStoredRender, MatchesTheStoredOutput) {
    const StoredRender c = GetParam();
    auto engine = preparedEngine(kRate, c.parameters);
    constexpr std::size_t kFrames = 24000;
    // The lines and the compensation glide from here for 200 ms, before the DC step.
    constexpr std::size_t kSizeChangeFrame = 2000;
    const StereoBuffer input = impulseThenDcStep(kFrames);
    StereoBuffer output(kFrames);
    for (std::size_t n = 0; n < kFrames; ++n) {
        if (n == kSizeChangeFrame && !std::isnan(c.laterSize)) {
            CorvaleParameters changed = engine->targetParameters;
            changed.size = c.laterSize;
            publish(*engine, changed);
        }
        engine->processInternal(input.left[n], input.right[n], output.left[n], output.right[n]);
    }
    char hash[32];
    std::snprintf(hash, sizeof hash, "0x%016llx", static_cast<unsigned long long>(bitHash(output)));
    EXPECT_NEAR(energy(output.left), c.energyLeft, 1e-9 * c.energyLeft);
    EXPECT_NEAR(energy(output.right), c.energyRight, 1e-9 * c.energyRight);
    EXPECT_EQ(bitHash(output), c.hash) << "got " << hash;
}

INSTANTIATE_TEST_SUITE_P(Table, CorvaleEngineStoredRender,
                         ::testing::Values(StoredRender{"Motion100Width200", with(100, 200, 100), NAN,
                                                        0x208fbd1a125fbef1u, 9.831312488304, 8.414128859458},
                                           StoredRender{"Motion0", with(0, 100, 100), NAN, 0x54973112dbb976d5u,
                                                        5.732295302917, 4.911699018936},
                                           StoredRender{"SizeChange", with(25, 100, 100), 170, 0x31500557de652291u,
                                                        6.771204929344, 4.319318898179}),
                         [](const ::testing::TestParamInfo<StoredRender>& row) { return std::string(row.param.name); });

// ---- What the stored renders cannot name ----

struct MotionCase {
    double motion;
    double motionFactor;  // max(2m - 1, 0)^2 + m, m = motion / 100
};

class CorvaleEngineNetworkReads : public ::testing::TestWithParam<MotionCase> {};

// The network reads each line at its delay plus the modulator's offset times
// the motion factor, and at width 100 % the wet left and right are the
// network's own left and right outputs.
TEST_P(CorvaleEngineNetworkReads, FollowTheModulationAndKeepTheChannels) {
    const MotionCase c = GetParam();
    // Size 100 %: the lines rest at their base delays and the compensation is 1.
    auto engine = preparedEngine(kRate, with(c.motion, 100, 100));
    const auto inside = inspect(*engine);
    auto& fdn = inside.fdn();
    constexpr std::size_t kSettle = 24000;  // the modulators start at 0 and slew 0.001 sample per sample
    const StereoBuffer input = noise(kSettle + 512, 23);
    double outL, outR;
    for (std::size_t n = 0; n < kSettle; ++n)
        engine->processInternal(input.left[n], input.right[n], outL, outR);

    double largestOffset = 0;
    for (std::size_t n = kSettle; n < input.size(); ++n) {
        SCOPED_TRACE(testing::Message() << "sample " << n);
        auto modulation = inside.modulation();  // a copy: the offsets this sample will use
        const auto offsets = modulation.processSample();
        Engine::LineArray expectedReads{};
        for (std::size_t j = 0; j < Engine::kLineCount; ++j) {
            const double offset = offsets[j] * c.motionFactor;
            largestOffset = std::fmax(largestOffset, std::fabs(offset));
            ASSERT_TRUE(fdn.delayLines[j].read((offset + fdn.delays[j]) - 1, expectedReads[j]));
        }
        engine->processInternal(input.left[n], input.right[n], outL, outR);
        ASSERT_EQ(fdn.lastOutputs, expectedReads) << "the lines were not read at delay + offset x " << c.motionFactor;

        double wL = 0, wR = 0;
        for (std::size_t j = 0; j < Engine::kLineCount; ++j) {
            wL += fdn.outputGains[0][j] * fdn.lastOutputs[j];
            wR += fdn.outputGains[1][j] * fdn.lastOutputs[j];
        }
        ASSERT_NEAR(outL, Engine::kWetScale * wL, 1e-12) << "wet left is the network's left output";
        ASSERT_NEAR(outR, Engine::kWetScale * wR, 1e-12) << "wet right is the network's right output";
    }
    if (c.motionFactor > 0) {
        EXPECT_GT(largestOffset, 2.0) << "the reads were hardly modulated";
    }
}

INSTANTIATE_TEST_SUITE_P(Curve, CorvaleEngineNetworkReads,
                         ::testing::Values(MotionCase{0, 0}, MotionCase{50, 0.5}, MotionCase{75, 1},
                                           MotionCase{100, 2}),
                         [](const ::testing::TestParamInfo<MotionCase>& row) {
                             return "Motion" + std::to_string(static_cast<int>(row.param.motion));
                         });

// The DC blocker sits before the diffusers and the network, whose loop would
// otherwise settle at a DC level of its own: a DC step's wet part dies away.
TEST(CorvaleEngineSignalPath, DcStepLeavesNoDcInTheWet) {
    CorvaleParameters parameters = with(25, 100, 100);
    parameters.decay = 0.2;  // the step's onset has rung out well before the end
    auto engine = preparedEngine(kRate, parameters);
    StereoBuffer input(static_cast<std::size_t>(kRate));
    std::fill(input.left.begin(), input.left.end(), 0.5);
    std::fill(input.right.begin(), input.right.end(), -0.25);
    const StereoBuffer output = process(*engine, input);
    double largest = 0;
    for (std::size_t n = output.size() * 3 / 4; n < output.size(); ++n)
        largest = std::fmax(largest, std::fmax(std::fabs(output.left[n]), std::fabs(output.right[n])));
    EXPECT_LT(largest, 1e-6) << "the last quarter second still holds DC";
}

}  // namespace
}  // namespace corvale::test
