/*
 * Checks the frequency-dependent decay filter against a worked 48 kHz design and against its rules
 * for changing design. A filter is prepared with a sample rate, a delay length and three band
 * RT60s with two crossovers. After that, setParameters redesigns it at the same rate, adoptDesign
 * takes another filter's design and clearState zeroes its integrator states. Each refused call is
 * checked with sameFilter to leave the filter exactly as it was. The shelf states survive a
 * redesign only while the filter stays shelved.
 */
#include "tarnwick/FrequencyDependentDecayFilter.h"

#include "SameDecayFilter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using tarnwick::reverb::ThreeBandRT60;
using tarnwick::reverb::TPTSVFSection;
using Filter = tarnwick::reverb::FrequencyDependentDecayFilter<double>;
using Bands = ThreeBandRT60<double>;
using tarnwick::test::sameFilter;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Low, mid and high RT60 in seconds, then the low and high crossovers in Hz. Each band gain is
// 10^(-3·delay/RT60), so with the 14.9 ms delay the mid gain is 10^(-0.02235) ≈ 0.94984.
const Bands kWorkedBands{2.4, 2.0, 1.2, 250.0, 4000.0};
constexpr double kWorkedDelaySeconds = 0.0149;

// A worked design with some signal in its integrator states.
Filter runningWorkedFilter() {
    Filter f;
    EXPECT_TRUE(f.prepare(48000.0, kWorkedDelaySeconds, kWorkedBands));
    // Fifty samples of a sine at 0.1 rad per sample leave nonzero states in both shelves, which
    // the state-keeping, clearing and adoption tests rely on.
    for (int n = 0; n < 50; ++n)
        f.processSample(std::sin(0.1 * n));
    return f;
}

TEST(DecayFilter, WorkedDesignAt48k) {
    Filter f;
    ASSERT_TRUE(f.prepare(48000.0, kWorkedDelaySeconds, kWorkedBands));
    EXPECT_TRUE(f.prepared);
    EXPECT_FALSE(f.isFlat);
    EXPECT_EQ(f.sampleRate, 48000.0);
    // The overall gain is the mid-band gain, and the shelves carry the other bands as ratios to
    // it.
    EXPECT_NEAR(f.gain, 0.9498390, 1e-7);
    const TPTSVFSection& low = f.lowShelf;
    EXPECT_NEAR(low.g, 0.0163289, 1e-7);
    // k = √2, so q = 1/k ≈ 0.7071.
    EXPECT_NEAR(low.k, 1.4142136, 1e-7);
    // The low shelf's passband gain is gLow/gMid = 10^(0.02235 − 0.018625) = 10^0.003725 ≈
    // 1.00861. Its highpass weight stays 1, so it is unity above its corner.
    EXPECT_NEAR(low.lowpassGain, 1.0086140, 1e-7);
    EXPECT_NEAR(low.bandpassGain, 1.4202915, 1e-7);
    EXPECT_NEAR(low.highpassGain, 1.0, 1e-7);
    EXPECT_NEAR(low.cutoffHz, 249.46, 0.005);
    const TPTSVFSection& high = f.highShelf;
    EXPECT_NEAR(high.g, 0.2656608, 1e-7);
    EXPECT_NEAR(high.k, 1.4142136, 1e-7);
    EXPECT_NEAR(high.lowpassGain, 1.0, 1e-7);
    EXPECT_NEAR(high.bandpassGain, 1.3901607, 1e-7);
    // The high shelf's gain is gHigh/gMid = 10^(0.02235 − 0.03725) = 10^-0.0149 ≈ 0.96627, while
    // its lowpass weight stays 1.
    EXPECT_NEAR(high.highpassGain, 0.9662733, 1e-7);
    EXPECT_NEAR(high.cutoffHz, 3967.36, 0.005);
    for (const TPTSVFSection* s : {&low, &high}) {
        EXPECT_EQ(s->sampleRate, 48000.0);
        EXPECT_EQ(s->ic1eq, 0.0);
        EXPECT_EQ(s->ic2eq, 0.0);
        // These are exact comparisons, so a1 and q must come from g and k by these very
        // expressions.
        EXPECT_EQ(s->a1, 1.0 / ((s->g + s->k) * s->g + 1.0));
        EXPECT_EQ(s->q, 1.0 / s->k);
    }
}

// Measured, not read off the coefficients: a long constant input settles at
// the DC gain, an alternating one at the Nyquist gain.
TEST(DecayFilter, BandEdgeGainsAreTheLowAndHighBandGains) {
    const double gLow = std::pow(10.0, -3.0 * kWorkedDelaySeconds / 2.4);
    const double gHigh = std::pow(10.0, -3.0 * kWorkedDelaySeconds / 1.2);
    Filter dc;
    Filter nyquist;
    ASSERT_TRUE(dc.prepare(48000.0, kWorkedDelaySeconds, kWorkedBands));
    ASSERT_TRUE(nyquist.prepare(48000.0, kWorkedDelaySeconds, kWorkedBands));
    double dcOut = 0;
    double nyquistOut = 0;
    // 20000 samples let both shelves settle. The alternating input's output alternates in sign,
    // hence the fabs below.
    for (int n = 0; n < 20000; ++n) {
        dcOut = dc.processSample(1.0);
        nyquistOut = nyquist.processSample(n % 2 == 0 ? 1.0 : -1.0);
    }
    // The mid gain cancels against the shelf ratios, leaving the low band's own gain at DC and the
    // high band's at Nyquist.
    EXPECT_NEAR(dcOut, gLow, 1e-9);
    EXPECT_NEAR(std::fabs(nyquistOut), gHigh, 1e-9);
}

TEST(DecayFilter, DefaultAndFlatFiltersAreGains) {
    Filter identity;
    // An unprepared filter returns its input bit for bit, even the subnormal 3e-310 and 1e300.
    for (const double x : {1.0, -0.25, 3e-310, 1e300})
        EXPECT_EQ(identity.processSample(x), x);

    Filter flat;
    ASSERT_TRUE(flat.prepare(44100.0, 0.03, Bands{1.5, 1.5, 1.5, 250.0, 4000.0}));
    EXPECT_TRUE(flat.isFlat);
    // Equal RT60s make the filter flat: one gain of 10^(-0.06), checked by exact equality on each
    // sample.
    EXPECT_EQ(flat.gain, tarnwick::exp10((-3.0 * 0.03) / 1.5));
    for (const double x : {1.0, -0.25, 0.5})
        EXPECT_EQ(flat.processSample(x), x * flat.gain);
}

TEST(DecayFilter, RedesignKeepsStatesUnlessFlatnessChanges) {
    Filter f = runningWorkedFilter();
    const double ic1 = f.lowShelf.ic1eq;
    const double ic2 = f.highShelf.ic2eq;
    ASSERT_NE(ic1, 0.0);
    // Shelved to shelved: states carry on.
    ASSERT_TRUE(f.setParameters(0.02, Bands{3.0, 2.0, 1.0, 200.0, 5000.0}));
    EXPECT_EQ(f.lowShelf.ic1eq, ic1);
    EXPECT_EQ(f.highShelf.ic2eq, ic2);
    EXPECT_EQ(f.lowShelf.sampleRate, 48000.0);
    // Shelved to flat: all four are zeroed.
    ASSERT_TRUE(f.setParameters(0.02, Bands{2.0, 2.0, 2.0, 200.0, 5000.0}));
    EXPECT_TRUE(f.isFlat);
    EXPECT_EQ(f.lowShelf.ic1eq, 0.0);
    EXPECT_EQ(f.lowShelf.ic2eq, 0.0);
    EXPECT_EQ(f.highShelf.ic1eq, 0.0);
    EXPECT_EQ(f.highShelf.ic2eq, 0.0);
}

struct Redesign {
    const char* what;
    double delaySeconds;
    Bands bands;
};

class DecayFilterRefusal : public testing::TestWithParam<Redesign> {};

// A refused design leaves coefficients, states, isFlat and prepared exactly as they were.
TEST_P(DecayFilterRefusal, ChangesNothing) {
    const Redesign r = GetParam();
    SCOPED_TRACE(r.what);
    // Each case is tried three ways: setParameters and prepare on a running filter, and prepare on
    // a fresh one, which must stay default-constructed.
    const Filter before = runningWorkedFilter();
    Filter redesigned = before;
    EXPECT_FALSE(redesigned.setParameters(r.delaySeconds, r.bands));
    EXPECT_TRUE(sameFilter(redesigned, before));
    Filter reprepared = before;
    EXPECT_FALSE(reprepared.prepare(48000.0, r.delaySeconds, r.bands));
    EXPECT_TRUE(sameFilter(reprepared, before));
    Filter fresh;
    EXPECT_FALSE(fresh.prepare(48000.0, r.delaySeconds, r.bands));
    EXPECT_TRUE(sameFilter(fresh, Filter{}));
}

// 100 s against a 0.1 s RT60 gives 10^(-3000), which is 0 in double. In the 10^6 case the mid gain
// is 10^(-0.003) and the high gain 10^(-0.3/0.0499) ≈ 10^(-6.012).
INSTANTIATE_TEST_SUITE_P(
    Table, DecayFilterRefusal,
    testing::Values(Redesign{"high crossover at Nyquist", 0.01, Bands{2, 1, 0.5, 250, 24000}},
                    Redesign{"high crossover below low", 0.01, Bands{2, 1, 0.5, 250, 250}},
                    Redesign{"zero RT60", 0.01, Bands{2, 0, 0.5, 250, 4000}},
                    Redesign{"NaN RT60", 0.01, Bands{kNaN, 1, 0.5, 250, 4000}},
                    Redesign{"NaN crossover", 0.01, Bands{2, 1, 0.5, kNaN, 4000}},
                    Redesign{"negative delay", -0.01, Bands{2, 1, 0.5, 250, 4000}},
                    Redesign{"zero delay", 0.0, Bands{2, 1, 0.5, 250, 4000}},
                    Redesign{"zero delay, flat", 0.0, Bands{1, 1, 1, 250, 4000}},
                    Redesign{"band gains 10^6 apart", 0.1, Bands{100, 100, 0.0499, 250, 4000}},  // -120.2 dB
                    // gLow rounds to exactly 1 while gMid < 1: only the certification can refuse it.
                    Redesign{"DC gain of 1, certification fails", 1e-20, Bands{1e3, 1e-5, 1e-5, 250, 4000}},
                    Redesign{"band gain underflows", 100.0, Bands{0.1, 0.1, 0.1, 250, 4000}}));

// A cleared filter is the freshly prepared one: states zero, design untouched.
TEST(DecayFilter, ClearStateReturnsToTheFreshlyPreparedFilter) {
    Filter cleared = runningWorkedFilter();
    ASSERT_NE(cleared.highShelf.ic1eq, 0.0);
    cleared.clearState();
    Filter fresh;
    ASSERT_TRUE(fresh.prepare(48000.0, kWorkedDelaySeconds, kWorkedBands));
    EXPECT_TRUE(sameFilter(cleared, fresh));
}

// Taking over a design is the redesign it stands for: the taker ends exactly as
// setParameters with the designer's arguments would leave it, keeping its own
// states or clearing them as the flatness changes.
TEST(DecayFilter, AdoptedDesignIsTheRedesignBitForBit) {
    const Bands shelved{3.0, 2.0, 1.0, 200.0, 5000.0};
    const Bands flat{2.0, 2.0, 2.0, 200.0, 5000.0};
    // All four flat/shelved pairs run, covering both the state-keeping and the state-zeroing path.
    for (const Bands& before : {shelved, flat})
        for (const Bands& after : {shelved, flat}) {
            SCOPED_TRACE(testing::Message() << (before.lowRT60 == before.midRT60 ? "flat" : "shelved") << " to "
                                            << (after.lowRT60 == after.midRT60 ? "flat" : "shelved"));
            Filter taker = runningWorkedFilter();
            ASSERT_TRUE(taker.setParameters(0.02, before));
            Filter designer = runningWorkedFilter();
            for (int n = 0; n < 20; ++n)  // states of its own, unlike the taker's
                designer.processSample(0.5);
            ASSERT_TRUE(designer.setParameters(0.02, after));

            // The expected filter is the taker's own setParameters with the designer's arguments.
            // Any difference in rounding or in state handling between the two paths then shows in
            // sameFilter.
            Filter expected = taker;
            ASSERT_TRUE(expected.setParameters(0.02, after));
            EXPECT_TRUE(taker.adoptDesign(designer));
            EXPECT_TRUE(sameFilter(taker, expected));
        }
}

// Only a filter whose setParameters would repeat the designer's bit for bit
// takes its design; any other refusal leaves the taker exactly as it was.
TEST(DecayFilter, AdoptDesignRefusesAFilterPreparedOtherwise) {
    const Filter running = runningWorkedFilter();
    Filter otherRate;
    ASSERT_TRUE(otherRate.prepare(44100.0, kWorkedDelaySeconds, kWorkedBands));
    Filter otherSectionRate = running;
    // The filter-level rate still matches here; only one section's rate differs, and that alone
    // must cause a refusal.
    otherSectionRate.highShelf.sampleRate = 96000.0;
    struct Case {
        const char* what;
        Filter taker;
        Filter designer;
    };
    for (const Case& c :
         {Case{"designer at another rate", running, otherRate},
          Case{"section at another rate", running, otherSectionRate}, Case{"unprepared designer", running, Filter{}},
          Case{"unprepared taker", Filter{}, running}}) {
        SCOPED_TRACE(c.what);
        Filter taker = c.taker;
        EXPECT_FALSE(taker.adoptDesign(c.designer));
        EXPECT_TRUE(sameFilter(taker, c.taker));
    }
}

TEST(DecayFilter, SetParametersNeedsAPreparedFilter) {
    Filter f;
    EXPECT_FALSE(f.setParameters(kWorkedDelaySeconds, kWorkedBands));
    // Without prepare there is no rate to design at, so the call is refused and the filter stays
    // default.
    EXPECT_TRUE(sameFilter(f, Filter{}));
}

TEST(DecayFilter, MakeCandidateWritesOnlyOnSuccess) {
    Filter::Candidate candidate;
    candidate.gain = 7.0;
    // A NaN sample rate is refused, and the candidate keeps its earlier gain of 7.
    EXPECT_FALSE(Filter::makeCandidate(kNaN, 0.01, kWorkedBands, candidate));
    EXPECT_EQ(candidate.gain, 7.0);
    ASSERT_TRUE(Filter::makeCandidate(48000.0, kWorkedDelaySeconds, kWorkedBands, candidate));
    EXPECT_FALSE(candidate.isFlat);
    // +0.0745 dB is 20·0.003725, and -0.298 dB is 20·(-0.0149), the shelf ratios of the worked
    // design.
    EXPECT_NEAR(candidate.lowShelf.lowpassGain, std::pow(10.0, 0.0745 / 20.0), 1e-5);
    EXPECT_NEAR(candidate.highShelf.highpassGain, std::pow(10.0, -0.298 / 20.0), 1e-4);
}

}  // namespace
