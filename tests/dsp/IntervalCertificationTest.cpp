/*
 * Tests the interval enclosures that prove a gain-scaled cascade of two state-variable sections
 * stays below unit magnitude. realizedSectionMagnitude turns one section's coefficients a1, a2,
 * a3, k and its four output weights into interval Bernstein coefficients. These cover the
 * numerator and denominator of its squared magnitude response. certifyCascadeBelowUnity takes two
 * such pairs and a gain and reports whether the bound is proven, optionally with the number of
 * segments it used. The interval helpers are checked for outward widening and NaN propagation. A
 * random sweep checks every proof against a long double response computed without the Bernstein
 * form.
 */
#include "tarnwick/ConventionalEQDesign.h"
#include "tarnwick/IntervalCertification.h"

#include "support/TestSeed.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <complex>
#include <limits>
#include <numbers>
#include <random>

namespace {

using namespace tarnwick::reverb::detail;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

struct Section {
    // Realised coefficients a1, a2, a3 and damping k of one section, plus the weights its output
    // puts on the input and on the lowpass, bandpass and highpass signals.
    double a1, a2, a3, k, inputGain, lowpassGain, bandpassGain, highpassGain;
};

bool realize(const Section& s, SquaredMagnitude& numerator, SquaredMagnitude& denominator) {
    return realizedSectionMagnitude(s.a1, s.a2, s.a3, s.k, s.inputGain, s.lowpassGain, s.bandpassGain, s.highpassGain,
                                    numerator, denominator);
}

// From the prewarped corner g, derives a1 = 1/((g+k)g+1), a2 = g·a1 and a3 = g·a2; the decay
// filter test checks the same a1 expression.
Section sectionFrom(double g, double k, double inputGain, double lowpassGain, double bandpassGain,
                    double highpassGain) {
    const double a1 = 1.0 / ((g + k) * g + 1.0);
    const double a2 = g * a1;
    return {a1, a2, g * a2, k, inputGain, lowpassGain, bandpassGain, highpassGain};
}

// Arbitrary values whose gain is 0.11 + 0.37 = 0.48 at DC and 0.11 + 0.53 = 0.64 at Nyquist.
const Section kWorked{0.61, 0.23, 0.07, 1.3, 0.11, 0.37, -0.29, 0.53};

// Unit input weight and zero other weights make the output equal the input, so the magnitude is
// exactly 1 at every frequency, whatever g is.
Section passThrough() { return sectionFrom(std::tan(std::numbers::pi * 1000.0 / 44100.0), 1.0, 1.0, 0.0, 0.0, 0.0); }

// Both bounds must be ordered and near the expected value; the tolerance absorbs the outward
// widening.
void expectEncloses(const Interval& i, double expected, double tolerance) {
    EXPECT_LE(i.lowerBound, i.upperBound);
    EXPECT_NEAR(i.lowerBound, expected, tolerance);
    EXPECT_NEAR(i.upperBound, expected, tolerance);
}

TEST(IntervalArithmetic, WidensOutwardAndNeverLosesANaN) {
    using namespace tarnwick::reverb::detail::interval;
    // An exact zero widens by the absolute margin, except the lower bound of a square.
    const Interval zero = subtract(point(1.0), point(1.0));
    EXPECT_EQ(zero.lowerBound, -0x1p-1000);
    EXPECT_EQ(zero.upperBound, 0x1p-1000);
    const Interval zeroSquared = square(point(0.0));
    EXPECT_EQ(zeroSquared.lowerBound, 0.0);
    EXPECT_EQ(zeroSquared.upperBound, 0x1p-1000);
    // The relative margin: 2^-50 of the bound.
    const Interval two = add(point(1.0), point(1.0));
    // 2^-50 of a bound of 2 is 2^-49 on each side.
    EXPECT_EQ(two.lowerBound, 2.0 - 0x1p-49);
    EXPECT_EQ(two.upperBound, 2.0 + 0x1p-49);
    // The product of two identical operands is a product: its lower bound is widened at 0.
    EXPECT_LT(multiply(point(0.0), point(0.0)).lowerBound, 0.0);

    // std::min/max would drop these NaNs and give finite bounds.
    const Interval cases[] = {square(Interval{5.0, kNaN}),
                              square(Interval{kNaN, 5.0}),
                              multiply(Interval{5.0, kNaN}, point(2.0)),
                              multiply(point(2.0), Interval{kNaN, 5.0}),
                              multiply(Interval{0.0, 1.0}, Interval{1.0, kInf}),  // 0 times infinity
                              multiply(Interval{-kInf, 0.0}, point(0.0))};
    // Every case must give NaN in both bounds, so that no later comparison against it can succeed.
    for (const Interval& i : cases) {
        EXPECT_TRUE(std::isnan(i.lowerBound));
        EXPECT_TRUE(std::isnan(i.upperBound));
    }
}

TEST(RealizedSectionMagnitude, WorkedSection) {
    SquaredMagnitude numerator;
    SquaredMagnitude denominator;
    ASSERT_TRUE(realize(kWorked, numerator, denominator));
    const auto& d = denominator.bernsteinCoefficients;
    const auto& n = numerator.bernsteinCoefficients;
    expectEncloses(d[0], 0.10291264, 1e-13);
    expectEncloses(d[1], -0.07775936, 1e-13);
    expectEncloses(d[2], 6.15436864, 1e-13);
    expectEncloses(n[0], 0.023711072256, 1e-13);
    expectEncloses(n[1], -0.23639537712, 1e-13);
    expectEncloses(n[2], 2.520829394944, 1e-13);
    // Squared gains at DC and Nyquist: (inputGain + lowpassGain)^2 and (inputGain + highpassGain)^2.
    EXPECT_NEAR(n[0].lowerBound / d[0].lowerBound, 0.48 * 0.48, 1e-12);
    EXPECT_NEAR(n[2].lowerBound / d[2].lowerBound, 0.64 * 0.64, 1e-12);
}

TEST(RealizedSectionMagnitude, RefusesWithoutTouchingTheOutputs) {
    const Section cases[] = {
        sectionFrom(0.3, 0.0, 0.0, 1.0, 0.0, 0.0),  // undamped: det encloses 1
        {0.5, 0.0, 0.0, 1.0, 1.0, 0.0, 0.0, 0.0},   // den(1) encloses 0
        {kNaN, 0.2, 0.1, 1.0, 1.0, 0.0, 0.0, 0.0},  {0.5, kInf, 0.1, 1.0, 1.0, 0.0, 0.0, 0.0},
        {0.5, 0.2, 0.1, 1.0, 1.0, 0.0, 0.0, -kInf}, {0.5, 0.2, 0.1, kNaN, 1.0, 0.0, 0.0, 0.0},
    };
    for (const Section& s : cases) {
        SCOPED_TRACE(testing::Message() << "a1 " << s.a1 << " a2 " << s.a2 << " k " << s.k);
        SquaredMagnitude numerator;
        SquaredMagnitude denominator;
        // A sentinel of 7 in the middle coefficient shows any write made on the refusal path.
        numerator.bernsteinCoefficients[1] = {7.0, 7.0};
        denominator.bernsteinCoefficients[1] = {7.0, 7.0};
        EXPECT_FALSE(realize(s, numerator, denominator));
        EXPECT_EQ(numerator.bernsteinCoefficients[1].lowerBound, 7.0);
        EXPECT_EQ(denominator.bernsteinCoefficients[1].upperBound, 7.0);
    }
}

TEST(RealizedSectionMagnitude, OverflowingWeightsAreWrittenButRefused) {
    SquaredMagnitude numerator;
    SquaredMagnitude denominator;
    Section huge = kWorked;
    // A weight of 1e160 squares to about 1e320, past the double range, so the numerator overflows.
    // The denominator depends only on a1, a2, a3 and k and stays finite; both are written yet the
    // call is refused.
    huge.lowpassGain = 1e160;
    huge.highpassGain = -1e160;
    EXPECT_FALSE(realize(huge, numerator, denominator));
    EXPECT_TRUE(std::isfinite(denominator.bernsteinCoefficients[0].upperBound));
    EXPECT_FALSE(std::isfinite(numerator.bernsteinCoefficients[0].upperBound));
}

TEST(RealizedSectionMagnitude, SilentAtDcGivesAnExactZeroLowerBound) {
    Section s = kWorked;
    // Cancelling the lowpass weight against the input weight gives a DC gain of 0. The squared
    // coefficient keeps an exact zero lower bound and an upper bound within the absolute margin.
    s.lowpassGain = -s.inputGain;
    SquaredMagnitude numerator;
    SquaredMagnitude denominator;
    ASSERT_TRUE(realize(s, numerator, denominator));
    EXPECT_EQ(numerator.bernsteinCoefficients[0].lowerBound, 0.0);
    EXPECT_GT(numerator.bernsteinCoefficients[0].upperBound, 0.0);
    EXPECT_LT(numerator.bernsteinCoefficients[0].upperBound, 0x1p-999);
}

struct CascadeCase {
    double gain;
    bool proven;
    // Segment count the certification reports, or the count expected of it.
    int segments;
};

void checkCascade(const Section& s, const CascadeCase& c) {
    SCOPED_TRACE(testing::Message() << "gain " << c.gain);
    SquaredMagnitude n;
    SquaredMagnitude d;
    ASSERT_TRUE(realize(s, n, d));
    int segments = -1;
    // The same section serves as both halves of the cascade, and -1 shows whether the count was
    // written at all.
    EXPECT_EQ(certifyCascadeBelowUnity(c.gain, n, d, n, d, &segments), c.proven);
    EXPECT_EQ(segments, c.segments);
    EXPECT_EQ(certifyCascadeBelowUnity(c.gain, n, d, n, d), c.proven);  // the count changes nothing
}

// The cascade's Nyquist magnitude is gain·0.64² = gain·0.4096. At 2.4 that is ≈ 0.983, close
// enough to 1 to need five segments. At 2.45 it is ≈ 1.0035, so the first segment already fails.
TEST(CertifyCascadeBelowUnity, WorkedSectionWithItself) {
    // Its gains are 0.48 at DC and 0.64 at Nyquist, so gain 2.45 exceeds 1 at Nyquist.
    for (const CascadeCase& c : {CascadeCase{1.2, true, 1}, CascadeCase{0.0, true, 3}, CascadeCase{1.0, true, 3},
                                 CascadeCase{2.0, true, 3}, CascadeCase{2.4, true, 5}, CascadeCase{2.45, false, 1}})
        checkCascade(kWorked, c);
}

// The cascade's magnitude is exactly the gain everywhere, so gain 1 is not below unity and fails
// on its first segment.
TEST(CertifyCascadeBelowUnity, PassThroughSections) {
    for (const CascadeCase& c : {CascadeCase{0.0, true, 15}, CascadeCase{0.5, true, 15}, CascadeCase{0.9, true, 15},
                                 CascadeCase{0.999999, true, 15}, CascadeCase{1.0, false, 1}})
        checkCascade(passThrough(), c);
}

TEST(CertifyCascadeBelowUnity, RefusesNonFiniteGainsAndCoefficients) {
    SquaredMagnitude n;
    SquaredMagnitude d;
    ASSERT_TRUE(realize(kWorked, n, d));
    int segments = -1;
    // Even the finite 1e308 is refused. All four report zero segments, so they are turned away
    // before any segment is examined.
    for (const double gain : {kNaN, kInf, -kInf, 1e308}) {
        EXPECT_FALSE(certifyCascadeBelowUnity(gain, n, d, n, d, &segments)) << gain;
        EXPECT_EQ(segments, 0) << gain;
    }
    // A NaN bound that a min/max would silently drop must not lead to a proof.
    for (const std::size_t j : {0u, 1u, 2u}) {
        SCOPED_TRACE(j);
        SquaredMagnitude poisoned = n;
        // A NaN upper bound is placed in each coefficient in turn, both in the first section's
        // numerator and in the second section's denominator.
        poisoned.bernsteinCoefficients[j].upperBound = kNaN;
        EXPECT_FALSE(certifyCascadeBelowUnity(1.0, poisoned, d, n, d));
        EXPECT_FALSE(certifyCascadeBelowUnity(1.0, n, d, n, poisoned));
    }
}

// |gain H1 H2|^2 at angular frequency w, evaluated in long double from the
// section's per-sample equations as a state-space system; independent of the
// Bernstein machinery under test.
long double sectionMagnitudeSquared(const Section& s, long double w) {
    using C = std::complex<long double>;
    // step: state (c1, c2), input x -> new state and output.
    const auto step = [&s](long double c1, long double c2, long double x, long double& n1, long double& n2) {
        // One sample of the section from integrator states c1, c2: it writes the next states to
        // n1, n2 and returns the weighted output.
        const long double t = x - c2;
        const long double bp = s.a1 * c1 + s.a2 * t;
        const long double lp = c2 + s.a2 * c1 + s.a3 * t;
        n1 = 2 * bp - c1;
        n2 = 2 * lp - c2;
        const long double hp = x - s.k * bp - lp;
        return s.inputGain * x + s.lowpassGain * lp + s.bandpassGain * bp + s.highpassGain * hp;
    };
    long double A[2][2], B[2], Cv[2], D;
    long double n1, n2;
    // Step is linear, so a unit state with zero input gives a column of A and an entry of C, and a
    // unit input with zero state gives B and D.
    Cv[0] = step(1, 0, 0, A[0][0], A[1][0]);
    Cv[1] = step(0, 1, 0, A[0][1], A[1][1]);
    D = step(0, 0, 1, n1, n2);
    B[0] = n1;
    B[1] = n2;
    // z = e^{iw} on the unit circle.
    const C z = std::polar(1.0L, w);
    // (zI - A)^-1 B by Cramer's rule.
    const C m00 = z - A[0][0], m01 = -A[0][1], m10 = -A[1][0], m11 = z - A[1][1];
    const C det = m00 * m11 - m01 * m10;
    const C x0 = (B[0] * m11 - m01 * B[1]) / det;
    const C x1 = (m00 * B[1] - m10 * B[0]) / det;
    // H(z) = C(zI − A)^-1 B + D. Only the squared modulus is returned; the caller multiplies in
    // the gain and the other section.
    return std::norm(Cv[0] * x0 + Cv[1] * x1 + D);
}

// Whenever the certification says true, the realised cascade stays below 1 on a dense sweep.
TEST(CertifyCascadeBelowUnity, ProofHoldsOnADenseSweep) {
    const std::uint64_t seed = tarnwick::test::testSeed();
    // The seed goes into the trace so a failing trial can be reproduced with the same draws.
    SCOPED_TRACE(testing::Message() << "TARNWICK_TEST_SEED=" << seed);
    std::mt19937_64 rng(seed);
    using tarnwick::test::uniformFromBits;
    int proven = 0;
    int refused = 0;
    for (int trial = 0; trial < 300; ++trial) {
        const double fs = 48000.0;
        Section sections[2];
        for (Section& s : sections) {
            // Corners are log-uniform between 20 Hz and 0.45·fs = 21.6 kHz.
            const double cornerHz = std::exp(uniformFromBits(rng, std::log(20.0), std::log(0.45 * fs)));
            const double gainDb = uniformFromBits(rng, -18.0, 6.0);
            // On a third of the trials the sections get arbitrary damping and weights. On the
            // others both sections are low shelves on even trials and high shelves on odd ones.
            if (trial % 3 == 0) {  // arbitrary sections: any damping and weights
                const double g = std::tan(std::numbers::pi * cornerHz / fs);
                s = sectionFrom(g, uniformFromBits(rng, 0.02, 3.0), uniformFromBits(rng, -1.0, 1.0),
                                uniformFromBits(rng, -1.0, 1.0), uniformFromBits(rng, -1.0, 1.0),
                                uniformFromBits(rng, -1.0, 1.0));
            } else {  // shelves, as the decay filter designs them
                const auto band = trial % 2 == 0 ? tarnwick::EQBandType::LowShelf : tarnwick::EQBandType::HighShelf;
                const auto d = tarnwick::ConventionalEQDesign<double>::shelf(band, fs, cornerHz, 1.0, gainDb);
                ASSERT_TRUE(d.designValid);
                s = sectionFrom(d.g, d.k, d.inputGain, d.lowpassGain, d.bandpassGain, d.highpassGain);
            }
        }
        // Gains up to 1.6 let many cascades exceed unity, so both outcomes occur, as the counts at
        // the end require.
        const double gain = uniformFromBits(rng, 0.0, 1.6);
        SquaredMagnitude n1, d1, n2, d2;
        if (!realize(sections[0], n1, d1) || !realize(sections[1], n2, d2) ||
            !certifyCascadeBelowUnity(gain, n1, d1, n2, d2)) {
            ++refused;
            continue;
        }
        ++proven;
        // 4097 points from DC to Nyquist inclusive; any value at or above 1 contradicts the proof.
        for (int i = 0; i <= 4096; ++i) {
            const long double w = std::numbers::pi_v<long double> * i / 4096;
            const long double m = static_cast<long double>(gain) * gain * sectionMagnitudeSquared(sections[0], w) *
                sectionMagnitudeSquared(sections[1], w);
            ASSERT_LT(m, 1.0L) << "trial " << trial << " w " << static_cast<double>(w);
        }
    }
    EXPECT_GT(proven, 50);   // the property was really exercised
    EXPECT_GT(refused, 20);  // and so was the refusal
}

}  // namespace
