/*
 * Checks an eight-line feedback delay network with two inputs and two outputs, a normalised
 * Hadamard mix, a two-filter CorvaleDecay per line and cubic Hermite reads. Its fields are public,
 * so tests set gains and decay designs directly, and expectSameNetwork compares every field,
 * filter and line's contents. The main pattern prepares two networks alike and drives both with
 * the same seeded random signal. One then gets a failing sample or refused prepare and must stay
 * bit-identical to its twin. Other tests check the mix and decay alone, first arrivals, reset and
 * re-preparation, allocation, and measured decay per band.
 */
#include "tarnwick/FeedbackDelayNetwork.h"

#include "SameDecayFilter.h"
#include "support/AcousticMeasurements.h"
#include "support/AllocationCounter.h"
#include "support/TestSeed.h"

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cmath>
#include <limits>
#include <numeric>
#include <optional>
#include <random>
#include <vector>

namespace {

using namespace tarnwick::reverb;
using Network = FeedbackDelayNetwork<8, double, 2, 2, NormalizedHadamardMix<8, double>, CorvaleDecay,
                                     tarnwick::delay::CubicHermiteInterpolation<double>>;
using Lines = Network::LineValues;
using Capacities = Network::LineCapacities;
using Stereo = std::array<double, 2>;
using tarnwick::test::sameFilter;
using tarnwick::test::uniformFromBits;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kRate = 48000.0;
// Base delays of 11 to 21 samples, two lines sharing 12; every line holds 40 samples.
constexpr Lines kDelays{11, 12, 12, 14, 15, 17, 19, 21};
constexpr Capacities kCapacities{40, 40, 40, 40, 40, 40, 40, 40};
constexpr Lines kZeroOffsets{};

// Both 2×8 gain matrices are filled from a seeded generator with values in [−1, 1], so equal seeds
// give equal gains.
void randomGains(Network& n, std::uint64_t seed) {
    std::mt19937_64 rng(seed);
    for (auto* gains : {&n.inputGains, &n.outputGains})
        for (Lines& row : *gains)
            for (double& g : row)
                g = uniformFromBits(rng, -1.0, 1.0);
}

// Prepared, with fixed random gains and shelved decay filters, so that the
// filters carry state.
void prepareShelved(Network& n) {
    ASSERT_TRUE(n.prepare(kRate, kDelays, kCapacities));
    randomGains(n, 99);
    const ThreeBandRT60<double> bands{3.0, 1.5, 0.8, 250.0, 4000.0};
    for (std::size_t j = 0; j < 8; ++j)
        ASSERT_TRUE(n.decays[j].setParameters(kDelays[j] / kRate, bands));
}

// A random signal with small fractional offsets, the same for every caller with the same rng state.
struct Drive {
    std::mt19937_64 rng;
    Stereo in{};
    Lines offsets{};
    // Each call draws two inputs in [−1, 1], then eight offsets in [−0.5, 0.5] that process adds
    // to the base delays.
    void next() {
        for (double& x : in)
            x = uniformFromBits(rng, -1.0, 1.0);
        for (double& o : offsets)
            o = uniformFromBits(rng, -0.5, 0.5);
    }
};

std::vector<double> lineContents(const Network::DelayLine& line) {
    std::vector<double> samples;
    // Reads every tap from 1 to the line's maximum delay; x starts as NaN so a failed read also
    // shows as a mismatch.
    for (std::uint64_t d = 1; d <= line.maxDelaySamples(); ++d) {
        double x = kNaN;
        EXPECT_TRUE(line.read(static_cast<double>(d), x));
        samples.push_back(x);
    }
    return samples;
}

void expectSameNetwork(const Network& a, const Network& b) {
    // EXPECT_EQ on doubles demands bit-identical values; both filters of each cascade go through
    // sameFilter, and each line is compared by write position, storage length and every stored
    // sample.
    EXPECT_EQ(a.prepared, b.prepared);
    EXPECT_EQ(a.delays, b.delays);
    EXPECT_EQ(a.capacities, b.capacities);
    EXPECT_EQ(a.inputGains, b.inputGains);
    EXPECT_EQ(a.outputGains, b.outputGains);
    EXPECT_EQ(a.lastOutputs, b.lastOutputs);
    for (std::size_t j = 0; j < 8; ++j) {
        SCOPED_TRACE(testing::Message() << "line " << j);
        EXPECT_TRUE(sameFilter(a.decays[j].cascade[0], b.decays[j].cascade[0]));
        EXPECT_TRUE(sameFilter(a.decays[j].cascade[1], b.decays[j].cascade[1]));
        EXPECT_EQ(a.delayLines[j].writePosition(), b.delayLines[j].writePosition());
        EXPECT_EQ(a.delayLines[j].storageLength(), b.delayLines[j].storageLength());
        EXPECT_EQ(lineContents(a.delayLines[j]), lineContents(b.delayLines[j]));
    }
}

TEST(HadamardMix, OrthonormalSylvesterMatrix) {
    const double s = Network{}.mixScale;
    EXPECT_EQ(s, std::sqrt(0.5));
    EXPECT_NE(s, 1.0 / std::sqrt(2.0));  // rounds to ...475
    // Every matrix entry is ±s³ = ±1/√8 ≈ 0.35355, its sign the parity of the bits i and j share:
    // i = 3, j = 5 share one bit, so −s³.
    const double s3 = s * s * s;
    for (unsigned j = 0; j < 8; ++j) {
        Lines v{};
        v[j] = 1.0;
        NormalizedHadamardMix<8, double>::apply(v, s);
        for (unsigned i = 0; i < 8; ++i)
            EXPECT_NEAR(v[i], (std::popcount(i & j) % 2 == 0 ? s3 : -s3), 1e-16) << i << "," << j;
        EXPECT_NEAR(std::inner_product(v.begin(), v.end(), v.begin(), 0.0), 1.0, 4e-16);
    }
    const Lines original{0.3, -1.2, 0.7, 2.0, -0.1, 0.0, 5.5, -3.25};
    // Applying the mix twice must return the input, since the normalised matrix is symmetric and
    // orthogonal and hence its own inverse.
    Lines twice = original;
    NormalizedHadamardMix<8, double>::apply(twice, s);
    NormalizedHadamardMix<8, double>::apply(twice, s);
    for (std::size_t i = 0; i < 8; ++i)
        EXPECT_NEAR(twice[i], original[i], 1e-14);
}

// Each filter of the cascade takes half the line's delay; a redesign that one
// of them refuses leaves both as they were.
TEST(CorvaleDecay, HalvesTheDelayAndCommitsBothOrNeither) {
    // The 0.03 s is split so each filter covers 0.015 s: 10^(−3·0.015/1.5) = 10^(−0.03) ≈ 0.933,
    // and the pair gives 0.871, the 1.2 dB a 60 dB fall over 1.5 s allows in 0.03 s.
    const ThreeBandRT60<double> bands{3.0, 1.5, 0.8, 250.0, 4000.0};
    CorvaleDecay decay;
    ASSERT_TRUE(decay.prepare(kRate, 0.03, bands));
    for (const auto& filter : decay.cascade)
        EXPECT_NEAR(filter.gain, std::pow(10.0, -3.0 * 0.015 / 1.5), 1e-15);

    CorvaleDecay halfPrepared;
    ASSERT_TRUE(halfPrepared.cascade[0].prepare(kRate, 0.01, bands));  // the second filter is not prepared
    const CorvaleDecay before = halfPrepared;
    // The redesign is refused and both filters must equal the copy taken before, so the prepared
    // first filter is not changed on its own; a NaN delay in prepare is refused the same way.
    EXPECT_FALSE(halfPrepared.setParameters(0.03, ThreeBandRT60<double>{2.0, 1.0, 0.5, 250.0, 4000.0}));
    EXPECT_TRUE(sameFilter(halfPrepared.cascade[0], before.cascade[0]));
    EXPECT_TRUE(sameFilter(halfPrepared.cascade[1], before.cascade[1]));
    EXPECT_FALSE(halfPrepared.prepare(kRate, kNaN, bands));
    EXPECT_TRUE(sameFilter(halfPrepared.cascade[0], before.cascade[0]));
    EXPECT_TRUE(sameFilter(halfPrepared.cascade[1], before.cascade[1]));
}

// Running the lines stage by stage gives what each line's own processSample
// gives, bit for bit, for flat and shelved cascades alike.
TEST(CorvaleDecay, ProcessLinesMatchesProcessSampleLineByLine) {
    std::array<CorvaleDecay, 8> staged;
    for (std::size_t j = 0; j < 8; ++j) {
        const double mid = 1.0 + 0.25 * static_cast<double>(j);
        const ThreeBandRT60<double> bands = (j % 3 == 0)
            ? ThreeBandRT60<double>{mid, mid, mid, 250.0, 4000.0}
            : ThreeBandRT60<double>{2 * mid, mid, 0.5 * mid, 250.0, 4000.0};
        ASSERT_TRUE(staged[j].prepare(kRate, kDelays[j] / kRate, bands));
    }
    // single starts as an exact copy, so any later difference comes from the two processing
    // routes.
    std::array<CorvaleDecay, 8> single = staged;
    std::mt19937_64 rng(tarnwick::test::testSeed());
    for (int n = 0; n < 500; ++n) {
        Lines values{};
        for (double& v : values)
            v = uniformFromBits(rng, -1.0, 1.0);
        Lines expected{};
        for (std::size_t j = 0; j < 8; ++j)
            expected[j] = single[j].processSample(values[j]);
        CorvaleDecay::processLines(staged, values);
        ASSERT_EQ(values, expected) << "sample " << n;
    }
    // After 500 samples the filter states must match too, not only the outputs.
    for (std::size_t j = 0; j < 8; ++j)
        EXPECT_EQ(staged[j].state(), single[j].state());
}

TEST(FeedbackDelayNetwork, UnpreparedNetworkRefusesToProcess) {
    Network n;
    // The −7 sentinel shows a refused call leaves out unwritten.
    Stereo out{-7.0, -7.0};
    EXPECT_FALSE(n.process({0.5, 0.5}, kZeroOffsets, out));
    EXPECT_EQ(out, (Stereo{-7.0, -7.0}));
}

TEST(FeedbackDelayNetwork, ProvisionalDecayIsFlatTwoSeconds) {
    struct Case {
        double sampleRate, highCrossoverHz, lowCrossoverHz;
    };
    for (const Case c : {Case{8000, 2000, 250}, Case{48000, 4000, 250}, Case{4000, 1000, 250}}) {
        SCOPED_TRACE(c.sampleRate);
        Network n;
        ASSERT_TRUE(n.prepare(c.sampleRate, kDelays, kCapacities));
        for (std::size_t j = 0; j < 8; ++j)
            for (const auto& filter : n.decays[j].cascade) {
                EXPECT_TRUE(filter.isFlat);
                EXPECT_NEAR(filter.gain, std::pow(10.0, -3.0 * (kDelays[j] / c.sampleRate * 0.5) / 2.0), 1e-15);
                EXPECT_NEAR(filter.highShelf.cutoffHz, c.highCrossoverHz, 1e-6 * c.highCrossoverHz);
                EXPECT_NEAR(filter.lowShelf.cutoffHz, c.lowCrossoverHz, 1e-6 * c.lowCrossoverHz);
            }
    }
}

// Before any decay filter acts, each line's impulse arrives once, after exactly its delay.
TEST(FeedbackDelayNetwork, FirstArrivalsAreTheGainProducts) {
    Network n;
    // Gains are set before prepare, which keeps them.
    randomGains(n, 7);
    ASSERT_TRUE(n.prepare(kRate, kDelays, kCapacities));
    for (int call = 0; call < 22; ++call) {  // below twice the shortest delay
        Stereo out{};
        ASSERT_TRUE(n.process({call == 0 ? 1.0 : 0.0, 0.0}, kZeroOffsets, out));
        for (std::size_t k = 0; k < 2; ++k) {
            double expected = 0.0;
            for (std::size_t j = 0; j < 8; ++j)
                if (kDelays[j] == call)
                    expected = expected + n.outputGains[k][j] * n.inputGains[0][j];
            EXPECT_EQ(out[k], expected) << "call " << call << " output " << k;
        }
    }
}

TEST(FeedbackDelayNetwork, EffectiveDelayOfTwoReadsTwoCallsBack) {
    Network n;
    randomGains(n, 7);
    ASSERT_TRUE(n.prepare(kRate, kDelays, kCapacities));
    Stereo out{};
    // Call 0 writes the impulse and call 1 writes nothing; on call 2 each line reads at an
    // effective delay of exactly 2, reaching call 0, so lastOutputs must equal the input gains
    // times 1.
    ASSERT_TRUE(n.process({1.0, 0.0}, kZeroOffsets, out));
    ASSERT_TRUE(n.process({0.0, 0.0}, kZeroOffsets, out));
    Lines offsets{};
    for (std::size_t j = 0; j < 8; ++j)
        offsets[j] = 2.0 - kDelays[j];
    ASSERT_TRUE(n.process({0.0, 0.0}, offsets, out));
    EXPECT_EQ(n.lastOutputs, n.inputGains[0]);
}

// Each kind makes one process call fail in a different way; the parameterised test runs each once.
enum class Failure {
    NaNInput,
    InfiniteInput,
    NaNOffset,
    DelayBelowTwo,
    DelayAboveCapacity,
    LineInputOverflow,
    NewLineValueOverflow
};

class FeedbackDelayNetworkFailure : public testing::TestWithParam<Failure> {};

// A failed sample leaves the network bit-identical to a twin that never saw
// it, and the samples after it come out as if it had not happened.
TEST_P(FeedbackDelayNetworkFailure, LeavesTheNetworkAsAnUntouchedTwin) {
    const std::uint64_t seed = tarnwick::test::testSeed();
    SCOPED_TRACE(testing::Message() << "TARNWICK_TEST_SEED=" << seed);
    Network a;
    Network b;
    prepareShelved(a);
    prepareShelved(b);
    Drive drive{std::mt19937_64(seed)};
    Stereo outA{};
    Stereo outB{};
    // Runs the same call on a and b and requires equal results and outputs; an ASSERT inside the
    // lambda returns only from the lambda.
    const auto both = [&](const Stereo& in, const Lines& offsets) {
        const bool okA = a.process(in, offsets, outA);
        ASSERT_EQ(okA, b.process(in, offsets, outB));
        ASSERT_EQ(outA, outB);
    };
    // 200 random calls give the lines and decay filters state before the failure.
    for (int call = 0; call < 200; ++call) {
        drive.next();
        both(drive.in, drive.offsets);
    }

    Stereo in = drive.in;
    Lines offsets = kZeroOffsets;
    switch (GetParam()) {
    case Failure::NaNInput:
        in[1] = kNaN;
        break;
    case Failure::InfiniteInput:
        in[0] = -kInf;
        break;
    case Failure::NaNOffset:
        offsets[7] = kNaN;
        break;
    case Failure::DelayBelowTwo:
        // An effective delay of 1.999 samples is just under the minimum of 2; the next case asks
        // for 40.001, just past the capacity of 40.
        offsets[3] = 1.999 - kDelays[3];
        break;
    case Failure::DelayAboveCapacity:
        offsets[5] = static_cast<double>(kCapacities[5]) + 0.001 - kDelays[5];
        break;
    case Failure::LineInputOverflow:
        // With gain 2 the line input is 2·1e308, beyond the largest double of about 1.8e308.
        for (Network* n : {&a, &b})
            n->inputGains[0].fill(2.0);
        in = {1e308, 0.0};
        break;
    case Failure::NewLineValueOverflow:
        // Fill every line with about 1e308, then read it back early: the reads
        // and outputs stay finite, but the mix of eight such values overflows
        // after the decay filters have run.
        for (Network* n : {&a, &b}) {
            n->inputGains[0].fill(1.0);
            for (Lines& row : n->outputGains)
                row.fill(0.1);
        }
        // The impulse writes 1e308 into every line; after four silent calls the offsets give an
        // effective delay of 5, so the next call reads those values back, well before any base
        // delay of 11 or more, while the outputs stay at most 8·0.1·1e308 = 8e307.
        both({1e308, 0.0}, kZeroOffsets);
        for (int call = 0; call < 4; ++call)
            both({0.0, 0.0}, kZeroOffsets);
        for (std::size_t j = 0; j < 8; ++j)
            offsets[j] = 5.0 - kDelays[j];
        in = {0.0, 0.0};
        break;
    }
    Stereo untouched{-7.0, -7.0};
    // Only a makes the failing call; b stays at the point both had reached.
    EXPECT_FALSE(a.process(in, offsets, untouched));
    EXPECT_EQ(untouched, (Stereo{-7.0, -7.0}));
    expectSameNetwork(a, b);

    // Ten more shared calls must match, so the refused sample left no trace in lines or filters.
    for (int call = 0; call < 10; ++call) {
        drive.next();
        both(drive.in, drive.offsets);
    }
}

INSTANTIATE_TEST_SUITE_P(Kinds, FeedbackDelayNetworkFailure,
                         testing::Values(Failure::NaNInput, Failure::InfiniteInput, Failure::NaNOffset,
                                         Failure::DelayBelowTwo, Failure::DelayAboveCapacity,
                                         Failure::LineInputOverflow, Failure::NewLineValueOverflow));

struct PrepareCase {
    const char* what;
    double sampleRate;
    std::size_t line;
    double delay;
    std::uint64_t capacity;
};

class FeedbackDelayNetworkPrepare : public testing::TestWithParam<PrepareCase> {};

// A refused prepare keeps the earlier preparation, samples in its lines included.
TEST_P(FeedbackDelayNetworkPrepare, RefusalKeepsTheEarlierPreparation) {
    const PrepareCase c = GetParam();
    SCOPED_TRACE(c.what);
    Network a;
    Network b;
    prepareShelved(a);
    prepareShelved(b);
    Drive drive{std::mt19937_64(5)};
    for (int call = 0; call < 50; ++call) {
        drive.next();
        Stereo out{};
        ASSERT_TRUE(a.process(drive.in, drive.offsets, out));
        ASSERT_TRUE(b.process(drive.in, drive.offsets, out));
    }
    Lines delays = kDelays;
    Capacities capacities = kCapacities;
    delays[c.line] = c.delay;
    capacities[c.line] = c.capacity;
    // Each row changes one line's delay or capacity, so each refusal comes from a single bad
    // value.
    EXPECT_FALSE(a.prepare(c.sampleRate, delays, capacities));
    expectSameNetwork(a, b);
}

// Limits from the rows: delay at least 2 and not NaN, capacity above 0 and at most 2^53, delay
// within capacity, and a positive, non-NaN rate.
INSTANTIATE_TEST_SUITE_P(
    Table, FeedbackDelayNetworkPrepare,
    testing::Values(PrepareCase{"delay below 2", kRate, 4, 1.5, 40}, PrepareCase{"NaN delay", kRate, 7, kNaN, 40},
                    PrepareCase{"capacity 0", kRate, 0, 11, 0}, PrepareCase{"delay above capacity", kRate, 2, 41, 40},
                    PrepareCase{"capacity above 2^53", kRate, 6, 19, (std::uint64_t{1} << 53) + 1},
                    PrepareCase{"rate 0", 0.0, 0, 11, 40}, PrepareCase{"NaN rate", kNaN, 0, 11, 40},
                    // At 1 Hz a 2000-sample line takes 2000 s per pass: its band gains underflow.
                    PrepareCase{"decay refused", 1.0, 3, 2000, 2048}));

TEST(FeedbackDelayNetwork, ResetAndRepreparationKeepConfigurationAndGains) {
    Network n;
    prepareShelved(n);
    Drive drive{std::mt19937_64(3)};
    for (int call = 0; call < 100; ++call) {
        drive.next();
        Stereo out{};
        ASSERT_TRUE(n.process(drive.in, drive.offsets, out));
    }
    const auto inputGains = n.inputGains;
    const auto outputGains = n.outputGains;
    // The expected filters are the pre-reset designs with their own reset applied, so a network
    // reset keeps designs and clears only filter state.
    std::array<CorvaleDecay, 8> designs = n.decays;
    for (CorvaleDecay& d : designs)
        d.reset();

    n.reset();
    EXPECT_TRUE(n.prepared);
    EXPECT_EQ(n.lastOutputs, Lines{});
    EXPECT_EQ(n.delays, kDelays);
    EXPECT_EQ(n.capacities, kCapacities);
    EXPECT_EQ(n.inputGains, inputGains);
    for (std::size_t j = 0; j < 8; ++j) {
        // Every tap reads 0 after reset, and each line keeps all 40 samples of storage.
        EXPECT_EQ(lineContents(n.delayLines[j]), std::vector<double>(kCapacities[j], 0.0));
        EXPECT_TRUE(sameFilter(n.decays[j].cascade[0], designs[j].cascade[0]));
        EXPECT_TRUE(sameFilter(n.decays[j].cascade[1], designs[j].cascade[1]));
    }

    const Lines longer{101, 103, 107, 109, 113, 127, 131, 137};
    const Capacities bigger{200, 200, 200, 200, 200, 200, 200, 256};
    // Re-preparing at 96 kHz with longer delays and larger capacities keeps both gain matrices,
    // resizes every line and moves the decay filters to the new rate.
    ASSERT_TRUE(n.prepare(96000.0, longer, bigger));
    EXPECT_EQ(n.inputGains, inputGains);
    EXPECT_EQ(n.outputGains, outputGains);
    EXPECT_EQ(n.delays, longer);
    for (std::size_t j = 0; j < 8; ++j) {
        EXPECT_EQ(n.delayLines[j].maxDelaySamples(), bigger[j]);
        EXPECT_EQ(lineContents(n.delayLines[j]), std::vector<double>(bigger[j], 0.0));
        EXPECT_EQ(n.decays[j].cascade[0].sampleRate, 96000.0);
    }
}

TEST(FeedbackDelayNetwork, ProcessAndRedesignDoNotAllocate) {
    Network n;
    prepareShelved(n);
    Drive drive{std::mt19937_64(11)};
    const ThreeBandRT60<double> bands{2.0, 1.0, 0.5, 250.0, 4000.0};
    tarnwick::test::AllocationCounter allocations;
    // 2000 calls, with a NaN offset on one line every seventh call and a redesign of one line's
    // decay every 500th, all counted.
    for (int call = 0; call < 2000; ++call) {
        drive.next();
        if (call % 7 == 0)
            drive.offsets[call % 8] = kNaN;  // a failing sample now and then
        if (call % 500 == 0)
            n.decays[call % 8].setParameters(kDelays[call % 8] / kRate, bands);
        Stereo out{};
        n.process(drive.in, drive.offsets, out);
    }
    EXPECT_EQ(allocations.allocations(), 0u);
}

// Energy decay time of the network's impulse response in a band around
// centerHz: Schroeder backward integration of the band-passed response (Q 2),
// slope fitted from -5 to -45 dB. Integer delays and zero offsets, so the
// cubic reads are exact and lose no treble.
double measuredRT60Seconds(const ThreeBandRT60<double>& bands, double centerHz) {
    // Delays of 1447 to 3361 samples, about 30 to 70 ms at 48 kHz, each with eight samples of
    // spare capacity.
    const Lines delays{1447, 1723, 1979, 2269, 2551, 2803, 3083, 3361};
    Capacities capacities{};
    for (std::size_t j = 0; j < 8; ++j)
        capacities[j] = static_cast<std::uint64_t>(delays[j]) + 8;
    Network n;
    EXPECT_TRUE(n.prepare(kRate, delays, capacities));
    for (std::size_t j = 0; j < 8; ++j) {
        // Input gains alternate sign line by line and output gains pair by pair, each of magnitude
        // 1/√8; only the left input and output are used.
        n.inputGains[0][j] = (j % 2 == 0 ? 1.0 : -1.0) / std::sqrt(8.0);
        n.outputGains[0][j] = ((j / 2) % 2 == 0 ? 1.0 : -1.0) / std::sqrt(8.0);
        EXPECT_TRUE(n.decays[j].setParameters(delays[j] / kRate, bands));
    }

    // The library's own section as a band-pass: output = bp.
    TPTSVFSection bandPass;
    // For a 1000 Hz centre at 48 kHz, g = tan(π/48) ≈ 0.0655; k = 0.5 is the reciprocal of the Q
    // of 2.
    bandPass.g = std::tan(std::numbers::pi * centerHz / kRate);
    bandPass.k = 0.5;
    bandPass.a1 = 1.0 / (1.0 + bandPass.g * (bandPass.g + bandPass.k));
    bandPass.a2 = bandPass.g * bandPass.a1;
    bandPass.a3 = bandPass.g * bandPass.a2;
    bandPass.inputGain = 0.0;
    bandPass.bandpassGain = 1.0;

    // 3.5 s is 168000 samples; the longest design, 2.4 s, reaches the fit's −45 dB after 0.75·2.4
    // = 1.8 s.
    const std::size_t length = static_cast<std::size_t>(3.5 * kRate);
    std::vector<double> energy(length);
    for (std::size_t i = 0; i < length; ++i) {
        Stereo out{};
        EXPECT_TRUE(n.process({i == 0 ? 1.0 : 0.0, 0.0}, kZeroOffsets, out));
        const double y = bandPass.processSample(out[0]);
        energy[i] = y * y;
    }
    // Schroeder's decay curve fitted from -5 to -45 dB.
    const std::optional<double> rt60 = tarnwick::test::rt60Seconds(energy, kRate, -5.0, -45.0);
    EXPECT_TRUE(rt60.has_value());
    // With no result the value 0 makes the caller's tolerance check fail as well.
    return rt60.value_or(0.0);
}

// The network's energy falls 60 dB in the designed time, band by band; the
// shelves that give the outer bands their own decay leave the middle alone.
TEST(FeedbackDelayNetwork, MeasuredDecayMatchesTheDesign) {
    const ThreeBandRT60<double> bands{2.4, 2.0, 1.2, 125.0, 8000.0};
    struct Band {
        double centerHz, designedRT60Seconds;
    };
    // The 20 kHz band lies below the 24 kHz Nyquist; each measurement must fall within 5% of its
    // design and is written to the test report as a property.
    for (const Band band : {Band{1000.0, bands.midRT60}, Band{50.0, bands.lowRT60}, Band{20000.0, bands.highRT60}}) {
        SCOPED_TRACE(band.centerHz);
        const double rt60Seconds = measuredRT60Seconds(bands, band.centerHz);
        RecordProperty("rt60SecondsAt" + std::to_string(static_cast<int>(band.centerHz)) + "Hz",
                       std::to_string(rt60Seconds));
        EXPECT_NEAR(rt60Seconds, band.designedRT60Seconds, 0.05 * band.designedRT60Seconds);
    }
}

}  // namespace
