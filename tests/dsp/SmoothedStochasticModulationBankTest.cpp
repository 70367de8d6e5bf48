/*
 * Tests an eight-channel bank of delay-offset modulators. Each modulator draws a target in [0,
 * 2·depth] from its own 32-bit generator state, holds it for a sample count between its minimum
 * and maximum hold, and slews its value toward it; processSample returns value minus depth for
 * each modulator. configure stores the settings and seeds, prepare turns hold seconds into sample
 * counts at a rate, and the bank gives nonzero output only once both have succeeded. After reset,
 * configure or a fresh prepare, each stream repeats from its seed, a refused call leaves the
 * running state untouched, and nothing allocates.
 */
#include "tarnwick/SmoothedStochasticModulationBank.h"

#include "RowName.h"
#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <algorithm>
#include <limits>
#include <vector>

namespace {

using Bank = tarnwick::reverb::SmoothedStochasticModulationBank<8, double>;
using Configurations = Bank::Configurations;

constexpr double kInf = std::numeric_limits<double>::infinity();
const double kNaN = std::nan("");

// Eight different modulators with short holds, so a few thousand samples see many draws.
Configurations shortHolds() {
    // Modulator k gets depth 4+3k samples, holds from 1+0.5k to 4+2k ms, slew 0.01+0.02k and seed
    // 1+977k; for k = 7 that is depth 25 and holds of 4.5 to 18 ms.
    Configurations c{};
    for (std::size_t i = 0; i < c.size(); ++i) {
        const double k = static_cast<double>(i);
        c[i] = {4.0 + 3.0 * k, 0.001 + 0.0005 * k, 0.004 + 0.002 * k, 0.01 + 0.02 * k,
                static_cast<std::uint32_t>(1 + 977 * i)};
    }
    c[7].slewPerSample = 100.0;  // reaches every target in one step
    return c;
}

// Each returned Offsets array is copied into the vector, so streams from two banks can be compared
// with ==.
std::vector<Bank::Offsets> runBank(Bank& bank, std::size_t samples) {
    std::vector<Bank::Offsets> out;
    for (std::size_t n = 0; n < samples; ++n)
        out.push_back(bank.processSample());
    return out;
}

Bank preparedBank(const Configurations& c, double sampleRate) {
    Bank bank;
    // EXPECT rather than ASSERT because the helper returns a value; a refusal is reported but the
    // bank is still returned.
    EXPECT_TRUE(bank.configure(c));
    EXPECT_TRUE(bank.prepare(sampleRate));
    return bank;
}

TEST(ModulationBank, WorkedExampleReproducesExactly) {
    Configurations c{};
    for (auto& m : c)
        m = {48.0, 0.7, 1.9, 0.001, 1};
    Bank bank = preparedBank(c, 48000.0);
    // At 48 kHz, 0.7 s is 33600 samples and 1.9 s is 91200, and the drawn hold of 53133 lies
    // between them.
    EXPECT_EQ(bank.minimumHoldSamples(0), 33600u);
    EXPECT_EQ(bank.maximumHoldSamples(0), 91200u);

    const Bank::Offsets& offsets = bank.processSample();
    for (std::size_t i = 0; i < 8; ++i) {
        SCOPED_TRACE(::testing::Message() << "modulator " << i);
        EXPECT_EQ(bank.limiter(i).targetValue, 22.69973043135827);  // from u1 = 1015568748
        EXPECT_EQ(bank.generatorState(i), 1586005467u);
        EXPECT_EQ(bank.samplesUntilNextDraw(i), 53132u);  // hold 53133, minus this sample
        // The value starts at the centre, 48, and the target 22.7 lies below it, so the first
        // sample takes one 0.001 slew step down and the offset is -0.001.
        EXPECT_EQ(bank.limiter(i).currentValue, 48.0 - 0.001);
        EXPECT_NEAR(offsets[i], -0.001, 1e-14);
    }
}

// Seeds whose first draw differs by one ulp when the quotient is formed in plain
// double precision instead of the x87 extended format.
TEST(ModulationBank, DrawsFormTheQuotientInExtendedPrecision) {
    struct Draw {
        std::uint32_t seed;
        double x87Target, doubleOnlyTarget;
    };
    const Draw draws[] = {{8, 22.96016566244889, 22.960165662448894},
                          {20, 23.40662605860425, 23.406626058604246},
                          {27, 23.667061289694875, 23.667061289694871}};
    Configurations c{};
    for (std::size_t i = 0; i < c.size(); ++i)
        c[i] = {48.0, 0.7, 1.9, 0.001, draws[i % 3].seed};
    Bank bank = preparedBank(c, 48000.0);
    bank.processSample();
    for (std::size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(::testing::Message() << "seed " << draws[i].seed);
        EXPECT_EQ(bank.limiter(i).targetValue, draws[i].x87Target);
        EXPECT_NE(bank.limiter(i).targetValue, draws[i].doubleOnlyTarget);
    }
}

// The quotient's two ends: u1 = 0 gives 0 and u1 = 2^32 - 1 gives the full range exactly.
TEST(ModulationBank, DrawsReachBothEndsOfTheRangeExactly) {
    // Seeds whose first step gives u1 = 0 and u1 = 2^32 - 1: s = (u1 - 1013904223)·1664525⁻¹ mod 2^32.
    const auto seedFor = [](std::uint32_t u1) {
        std::uint32_t inverse = 1;  // Newton iteration for the inverse of an odd number mod 2^32
        for (int k = 0; k < 5; ++k)
            inverse *= 2u - 1664525u * inverse;
        return static_cast<std::uint32_t>((u1 - 1013904223u) * inverse);
    };
    Configurations c{};
    for (auto& m : c)
        m = {0.3, 1.0, 1.0, 1.0, 1};
    c[0].seed = seedFor(0u);
    c[1].seed = seedFor(0xFFFFFFFFu);
    Bank bank = preparedBank(c, 10.0);
    const Bank::Offsets& offsets = bank.processSample();
    EXPECT_EQ(bank.limiter(0).targetValue, 0.0);
    EXPECT_EQ(bank.limiter(1).targetValue, 0.6);
    EXPECT_EQ(offsets[0], -0.3);
    EXPECT_EQ(offsets[1], 0.6 - 0.3);
}

TEST(ModulationBank, OffsetsStayWithinDepthAndMoveAtMostTheSlewPerSample) {
    const Configurations c = shortHolds();
    Bank bank = preparedBank(c, 48000.0);
    const std::vector<Bank::Offsets> stream = runBank(bank, 20000);
    for (std::size_t i = 0; i < 8; ++i) {
        SCOPED_TRACE(::testing::Message() << "modulator " << i);
        const double depth = c[i].depthSamples;
        // The value moves by exactly slewPerSample; subtracting the centre may round by an ulp.
        const double tolerance = 2.0 * (2.0 * depth - std::nextafter(2.0 * depth, 0.0));
        // Offsets start at zero because the value starts at the centre.
        double previous = 0.0, lowest = 0.0, highest = 0.0;
        for (const Bank::Offsets& offsets : stream) {
            ASSERT_GE(offsets[i], -depth);
            ASSERT_LE(offsets[i], depth);
            ASSERT_LE(std::fabs(offsets[i] - previous), c[i].slewPerSample + tolerance);
            previous = offsets[i];
            lowest = std::min(lowest, offsets[i]);
            highest = std::max(highest, offsets[i]);
        }
        // Over 20000 samples with many redraws, each modulator should get past 30 % of its depth
        // on both sides.
        EXPECT_LT(lowest, -0.3 * depth) << "the offsets should roam the range";
        EXPECT_GT(highest, 0.3 * depth);
    }
    // A target within one step is taken exactly: the fast modulator sits on each target.
    bank.processSample();
    // Modulator 7 slews 100 per sample, which is more than its 50-sample range, so every target is
    // within one step.
    EXPECT_EQ(bank.limiter(7).currentValue, bank.limiter(7).targetValue);
}

TEST(ModulationBank, EqualHoldsDrawEveryHSamples) {
    Configurations c{};
    for (auto& m : c)
        m = {10.0, 0.005, 0.005, 0.5, 7};  // 5 samples at 1 kHz
    Bank bank = preparedBank(c, 1000.0);
    std::uint32_t state = bank.generatorState(3);
    for (std::size_t n = 0; n < 40; ++n) {
        bank.processSample();
        const bool drew = bank.generatorState(3) != state;
        EXPECT_EQ(drew, n % 5 == 0) << "sample " << n;
        state = bank.generatorState(3);
    }
}

TEST(ModulationBank, RestartsTheSameStreamFromItsSeeds) {
    const Configurations c = shortHolds();
    Bank bank = preparedBank(c, 44100.0);
    Bank twin = preparedBank(c, 44100.0);
    const std::vector<Bank::Offsets> reference = runBank(bank, 5000);
    // Two banks built from the same settings must give identical streams, which makes the bank
    // deterministic.
    EXPECT_EQ(runBank(twin, 5000), reference);

    bank.reset();
    EXPECT_EQ(bank.processSample(), reference[0]) << "reset";
    // Running on past the start shows that the following configure restarts the stream rather than
    // continuing it.
    runBank(bank, 123);
    ASSERT_TRUE(bank.configure(c));
    EXPECT_EQ(runBank(bank, 5000), reference) << "configure";
    ASSERT_TRUE(bank.prepare(96000.0));
    // Preparing at another rate and then back at 44100 Hz restores the same holds and restarts the
    // stream.
    ASSERT_TRUE(bank.prepare(44100.0));
    EXPECT_EQ(runBank(bank, 5000), reference) << "prepare";

    Configurations reseeded = c;
    reseeded[2].seed = 12345;
    ASSERT_TRUE(bank.configure(reseeded));
    const std::vector<Bank::Offsets> other = runBank(bank, 5000);
    bool differs = false;
    for (std::size_t n = 0; n < other.size(); ++n) {
        // Modulator 1 keeps its seed, so its stream must match sample for sample.
        EXPECT_EQ(other[n][1], reference[n][1]);
        differs = differs || other[n][2] != reference[n][2];
    }
    EXPECT_TRUE(differs) << "a new seed gives a new stream for its modulator only";
}

TEST(ModulationBank, ZeroDepthStaysExactlyAtZero) {
    Configurations c{};
    for (auto& m : c)
        m = {0.0, 0.001, 0.002, 0.0, 99};
    Bank bank = preparedBank(c, 48000.0);
    for (const Bank::Offsets& offsets : runBank(bank, 500))
        for (const double o : offsets)
            ASSERT_EQ(o, 0.0);
}

TEST(ModulationBank, UnpreparedBankReturnsZerosAndChangesNothing) {
    Bank bank;
    EXPECT_FALSE(bank.prepare(48000.0)) << "prepare before configure";
    EXPECT_FALSE(bank.isConfigured());
    ASSERT_TRUE(bank.configure(shortHolds()));
    for (int n = 0; n < 3; ++n)
        for (const double o : bank.processSample())
            EXPECT_EQ(o, 0.0);
    // Without prepare no draw happens, so the generator state stays 0.
    EXPECT_EQ(bank.generatorState(0), 0u);
    EXPECT_FALSE(bank.isPrepared());
}

struct RefusedConfiguration {
    const char* what;
    double depth, minHold, maxHold, slew;
};
class ModulationBankRefusedConfigure : public ::testing::TestWithParam<RefusedConfiguration> {};

// A running bank meets a refused configure: afterwards it runs on exactly like a
// twin that never saw the call.
TEST_P(ModulationBankRefusedConfigure, KeepsThePreviousConfiguration) {
    const RefusedConfiguration r = GetParam();
    const Configurations c = shortHolds();
    Bank bank = preparedBank(c, 1000.0);
    Bank twin = preparedBank(c, 1000.0);
    runBank(bank, 300);
    runBank(twin, 300);
    Configurations bad = c;
    // Only modulator 5 is replaced, but the whole set must be refused.
    bad[5] = {r.depth, r.minHold, r.maxHold, r.slew, 5};
    EXPECT_FALSE(bank.configure(bad));
    EXPECT_EQ(bank.storedConfigurations()[5].depthSamples, c[5].depthSamples);
    // Equal output from here on shows the refusal restarted no stream and disturbed no slew.
    EXPECT_EQ(runBank(bank, 2000), runBank(twin, 2000));
}
// 'range overflows': twice 1e308 overflows a double. 'hold below one sample': at 1 kHz the holds
// are 0.1 to 0.2 samples, and ceil(0.1) = 1 > floor(0.2) = 0.
INSTANTIATE_TEST_SUITE_P(
    Table, ModulationBankRefusedConfigure,
    ::testing::Values(RefusedConfiguration{"slew 0 with depth", 48, 0.1, 0.2, 0.0},
                      RefusedConfiguration{"slew below one ulp", 48, 0.1, 0.2, 1e-20},
                      RefusedConfiguration{"max hold below min", 48, 0.2, 0.1, 0.01},
                      RefusedConfiguration{"negative depth", -1, 0.1, 0.2, 0.01},
                      RefusedConfiguration{"negative slew", 48, 0.1, 0.2, -0.01},
                      RefusedConfiguration{"min hold 0", 48, 0.0, 0.2, 0.01},
                      RefusedConfiguration{"range overflows", 1e308, 0.1, 0.2, 1e300},
                      RefusedConfiguration{"NaN depth", kNaN, 0.1, 0.2, 0.01},
                      RefusedConfiguration{"infinite depth", kInf, 0.1, 0.2, 0.01},
                      RefusedConfiguration{"NaN min hold", 48, kNaN, 0.2, 0.01},
                      RefusedConfiguration{"infinite max hold", 48, 0.1, kInf, 0.01},
                      RefusedConfiguration{"NaN slew", 48, 0.1, 0.2, kNaN},
                      // Valid alone, but empty at the stored 1 kHz: ceil(100.01) = 101 > floor(100.02) = 100.
                      RefusedConfiguration{"hold range empty at the rate", 48, 0.10001, 0.10002, 0.01},
                      RefusedConfiguration{"hold below one sample", 48, 0.0001, 0.0002, 0.01}),
    tarnwick::test::RowName());

TEST(ModulationBank, RefusedPrepareKeepsThePreviousPreparation) {
    Configurations c = shortHolds();
    c[4].maxHoldSeconds = 2e14;  // 2e19 samples at 1e5 Hz: beyond 2^64
    Bank bank = preparedBank(c, 1000.0);
    Bank twin = preparedBank(c, 1000.0);
    runBank(bank, 300);
    runBank(twin, 300);
    // At 0.5 Hz the millisecond holds round to an empty range, and 1e5 Hz fails only because of
    // modulator 4's overflowing hold.
    for (const double rate : {0.5, 0.0, -48000.0, kNaN, kInf, 1e5}) {
        SCOPED_TRACE(::testing::Message() << "rate " << rate);
        EXPECT_FALSE(bank.prepare(rate));
        EXPECT_EQ(bank.preparedSampleRate(), 1000.0);
    }
    Configurations narrow = shortHolds();
    narrow[0] = {48, 0.10001, 0.10002, 0.01, 1};  // empty at 1 kHz, but fine before preparing
    Bank fresh;
    ASSERT_TRUE(fresh.configure(narrow));
    EXPECT_FALSE(fresh.prepare(1000.0));
    EXPECT_FALSE(fresh.isPrepared());
    // After all those refusals the bank still runs exactly like its twin.
    EXPECT_EQ(runBank(bank, 2000), runBank(twin, 2000));
}

TEST(ModulationBank, NothingAllocates) {
    const Configurations c = shortHolds();
    Bank bank;
    // The counter starts before configure, so configure, prepare, 20000 samples and reset must all
    // avoid the heap.
    tarnwick::test::AllocationCounter allocations;
    ASSERT_TRUE(bank.configure(c));
    ASSERT_TRUE(bank.prepare(48000.0));
    double sum = 0.0;
    for (int n = 0; n < 20000; ++n)
        sum += bank.processSample()[3];
    bank.reset();
    EXPECT_EQ(allocations.allocations(), 0u);
    EXPECT_TRUE(std::isfinite(sum));
}

}  // namespace
