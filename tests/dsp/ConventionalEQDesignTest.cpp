/*
 * Checks that shelf designs and the general biquad conversion produce TPTSVFDesign values whose
 * run-time section behaves like a reference biquad. Two local helpers turn a design into a
 * unit-impulse response. One runs the direct-form biquad recursion. The other runs a TPTSVFSection
 * with a1 to a3 derived from g and k. Designs are therefore compared sample by sample, not only by
 * their fields. Further tests pin the shelf gains at the band edges, the zero-gain identity, the
 * band-type fallback and the input limits, where a refused request must give a design that
 * isAllZero accepts.
 */
#include "tarnwick/ConventionalEQDesign.h"
#include "tarnwick/FrequencyDependentDecayFilter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

namespace {

using tarnwick::BiquadCoefficients;
using tarnwick::biquadToTPTSVF;
using tarnwick::EQBandType;
using tarnwick::TPTSVFDesign;
using tarnwick::reverb::TPTSVFSection;
using Design = TPTSVFDesign<double>;
using EQ = tarnwick::ConventionalEQDesign<double>;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// True only when designValid is false and all six numeric fields are exactly zero; a refusal that
// leaves any computed value behind, as the undamped case below does, fails this check.
bool isAllZero(const Design& d) {
    return !d.designValid && d.g == 0 && d.k == 0 && d.inputGain == 0 && d.lowpassGain == 0 && d.bandpassGain == 0 &&
        d.highpassGain == 0;
}

// Feeds a unit impulse through y[n] = b0·x[n] + b1·x[n−1] + b2·x[n−2] − a1·y[n−1] − a2·y[n−2],
// treating the denominator as already divided by a0.
std::vector<double> biquadImpulseResponse(const BiquadCoefficients<double>& c, int length) {
    std::vector<double> y(static_cast<std::size_t>(length));
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    for (int n = 0; n < length; ++n) {
        const double x = n == 0 ? 1.0 : 0.0;
        const double out = c.b0 * x + c.b1 * x1 + c.b2 * x2 - c.a1 * y1 - c.a2 * y2;
        // The history shifts run only after out is formed and move the older slot first, so x2
        // takes the previous x1 before x1 is overwritten.
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = out;
        y[static_cast<std::size_t>(n)] = out;
    }
    return y;
}

// Runs a design through the run-time section, coefficients built as the decay filter builds them.
std::vector<double> sectionImpulseResponse(const Design& d, int length) {
    TPTSVFSection section;
    section.g = d.g;
    section.k = d.k;
    // a2 and a3 are a1 times g and g², so all three come from one reciprocal; for the worked shelf
    // (g = 0.0137685, k = √2) it is 1/1.019661 ≈ 0.98072.
    section.a1 = 1.0 / ((d.g + d.k) * d.g + 1.0);
    section.a2 = d.g * section.a1;
    section.a3 = d.g * section.a2;
    section.inputGain = d.inputGain;
    section.lowpassGain = d.lowpassGain;
    section.bandpassGain = d.bandpassGain;
    section.highpassGain = d.highpassGain;
    std::vector<double> y(static_cast<std::size_t>(length));
    for (int n = 0; n < length; ++n)
        y[static_cast<std::size_t>(n)] = section.processSample(n == 0 ? 1.0 : 0.0);
    return y;
}

// The cookbook's low shelf as a biquad, formed independently of the library.
BiquadCoefficients<double> cookbookLowShelf(double fs, double f, double gainDb) {
    // A is the square root of the linear gain: 6 dB gives 10^0.15 ≈ 1.4125; at 48 kHz and 250 Hz,
    // w0 ≈ 0.0327 rad, and the fixed √2 in alpha is the slope-1 case.
    const double A = std::pow(10.0, gainDb / 40.0);
    const double w0 = 2.0 * std::numbers::pi * f / fs;
    const double alpha = std::sin(w0) / 2.0 * std::sqrt(2.0);
    const double c = std::cos(w0);
    const double sa = 2.0 * std::sqrt(A) * alpha;
    const double a0 = (A + 1) + (A - 1) * c + sa;
    // Every term is divided by a0 and returned as b0, b1, b2, a1, a2, the order
    // biquadImpulseResponse reads them in.
    return {A * ((A + 1) - (A - 1) * c + sa) / a0, 2 * A * ((A - 1) - (A + 1) * c) / a0,
            A * ((A + 1) - (A - 1) * c - sa) / a0, -2 * ((A - 1) + (A + 1) * c) / a0,
            ((A + 1) + (A - 1) * c - sa) / a0};
}

TEST(ShelfDesign, WorkedLowShelfMatchesItsBiquad) {
    const Design d = EQ::shelf(EQBandType::LowShelf, 48000.0, 250.0, 1.0, 6.0);
    ASSERT_TRUE(d.designValid);
    // 0.0137685 is tan(π·250/48000) ≈ 0.016364 divided by √A ≈ 1.1885; the band-pass gain 1.99763
    // is √2·A, and the low-pass gain A² is the full 6 dB.
    EXPECT_NEAR(d.g, 0.0137685, 1e-7);
    EXPECT_NEAR(d.k, std::sqrt(2.0), 1e-12);
    EXPECT_EQ(d.inputGain, 0.0);
    EXPECT_NEAR(d.lowpassGain, std::pow(10.0, 6.0 / 20.0), 1e-12);
    EXPECT_NEAR(d.bandpassGain, 1.99763, 1e-5);
    EXPECT_NEAR(d.highpassGain, 1.0, 1e-12);

    // Every one of the 4000 samples must agree within 1e-12, so an error anywhere in the run-time
    // coefficients shows up.
    const std::vector<double> expected = biquadImpulseResponse(cookbookLowShelf(48000.0, 250.0, 6.0), 4000);
    const std::vector<double> actual = sectionImpulseResponse(d, 4000);
    for (std::size_t n = 0; n < expected.size(); ++n)
        ASSERT_NEAR(actual[n], expected[n], 1e-12) << "sample " << n;
}

// The conversion reproduces any stable biquad's impulse response, not just shelves.
TEST(ShelfDesign, ConversionReproducesBiquads) {
    // All four have complex poles inside the unit circle (pole radius² = a2); the third has 1 + a1
    // + a2 = 0.02, close to the DC pole that is refused further down.
    const BiquadCoefficients<double> cases[] = {
        {0.2, -0.1, 0.05, -1.2, 0.5},             // generic
        {0.0675, 0.135, 0.0675, -1.143, 0.4128},  // low-pass
        {0.9, -1.8, 0.9, -1.79, 0.81},            // high-pass, poles near DC
        {1.0, 0.0, -1.0, 0.3, 0.2},               // band-pass shape
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "a1 " << c.a1 << " a2 " << c.a2);
        const Design d = biquadToTPTSVF(c);
        ASSERT_TRUE(d.designValid);
        const std::vector<double> expected = biquadImpulseResponse(c, 2000);
        const std::vector<double> actual = sectionImpulseResponse(d, 2000);
        for (std::size_t n = 0; n < expected.size(); ++n)
            ASSERT_NEAR(actual[n], expected[n], 1e-12) << "sample " << n;
    }
}

TEST(ShelfDesign, ShelfGainsAtTheBandEdges) {
    for (const double gainDb : {-120.0, -24.0, -0.3, 0.0, 0.07, 12.0, 120.0}) {
        SCOPED_TRACE(gainDb);
        const double shelfGain = std::pow(10.0, gainDb / 20.0);
        const Design low = EQ::shelf(EQBandType::LowShelf, 44100.0, 300.0, 1.0, gainDb);
        const Design high = EQ::shelf(EQBandType::HighShelf, 44100.0, 5000.0, 1.0, gainDb);
        ASSERT_TRUE(low.designValid);
        ASSERT_TRUE(high.designValid);
        // Gains are compared as ratios so that at −120 dB, a linear gain of 1e-6, the 1e-9
        // tolerance stays relative instead of passing any near-zero value.
        EXPECT_NEAR(low.lowpassGain / shelfGain, 1.0, 1e-9);
        EXPECT_NEAR(low.highpassGain, 1.0, 1e-9);
        EXPECT_NEAR(high.lowpassGain, 1.0, 1e-9);
        EXPECT_NEAR(high.highpassGain / shelfGain, 1.0, 1e-9);
        EXPECT_NEAR(low.k, std::sqrt(2.0), 1e-9);
        EXPECT_NEAR(high.k, std::sqrt(2.0), 1e-9);
    }
}

TEST(ShelfDesign, ZeroGainIsTheIdentity) {
    const Design d = EQ::shelf(EQBandType::HighShelf, 48000.0, 4000.0, 1.0, 0.0);
    ASSERT_TRUE(d.designValid);
    EXPECT_NEAR(d.lowpassGain, 1.0, 1e-15);
    EXPECT_NEAR(d.highpassGain, 1.0, 1e-15);
    EXPECT_NEAR(d.bandpassGain, d.k, 1e-15);
    // With those gains the section's response must be the impulse itself: 1 at n = 0 and 0 for the
    // next 63 samples, within 1e-15.
    const std::vector<double> h = sectionImpulseResponse(d, 64);
    EXPECT_NEAR(h[0], 1.0, 1e-15);
    for (std::size_t n = 1; n < h.size(); ++n)
        EXPECT_NEAR(h[n], 0.0, 1e-15);
}

TEST(ShelfDesign, EveryBandButLowShelfIsAHighShelf) {
    // Integers are cast to EQBandType; value 2 is the high-shelf reference, 0 and 3 must match it
    // bit for bit, and only 1 must give a different design.
    const auto design = [](int band) { return EQ::shelf(static_cast<EQBandType>(band), 48000.0, 2000.0, 0.7, -4.0); };
    const Design high = design(2);
    for (const int band : {0, 3}) {
        const Design other = design(band);
        EXPECT_EQ(other.g, high.g);
        EXPECT_EQ(other.lowpassGain, high.lowpassGain);
        EXPECT_EQ(other.highpassGain, high.highpassGain);
        EXPECT_EQ(other.bandpassGain, high.bandpassGain);
    }
    EXPECT_NE(design(1).lowpassGain, high.lowpassGain);
}

struct ShelfRequest {
    double sampleRateHz, frequencyHz, slope, gainDb;
    bool accepted;
};

class ShelfValidation : public testing::TestWithParam<ShelfRequest> {};

// Accepted rows need only the flag; refused rows must be fully zeroed, not just flagged.
TEST_P(ShelfValidation, AcceptsOrGivesTheAllZeroDesign) {
    const ShelfRequest r = GetParam();
    const Design d = EQ::shelf(EQBandType::LowShelf, r.sampleRateHz, r.frequencyHz, r.slope, r.gainDb);
    if (r.accepted)
        EXPECT_TRUE(d.designValid);
    else
        EXPECT_TRUE(isAllZero(d));
}

// Limits read from the rows: frequency above 0 and below Nyquist (24000 refused, 23999.99 accepted
// at 48 kHz), a finite positive sample rate, gain within ±120 dB inclusive, slope from 0.0001 to 1
// inclusive, and no NaN anywhere.
INSTANTIATE_TEST_SUITE_P(
    Table, ShelfValidation,
    testing::Values(ShelfRequest{48000, 1000, 1, 6, true}, ShelfRequest{48000, 24000, 1, 6, false},  // at Nyquist
                    ShelfRequest{48000, 23999.99, 1, 6, true}, ShelfRequest{48000, 0, 1, 6, false},
                    ShelfRequest{0, 1000, 1, 6, false}, ShelfRequest{-48000, 1000, 1, 6, false},
                    ShelfRequest{kInf, 1000, 1, 6, false}, ShelfRequest{kNaN, 1000, 1, 6, false},
                    ShelfRequest{48000, kNaN, 1, 6, false}, ShelfRequest{48000, 1000, 1, 120, true},
                    ShelfRequest{48000, 1000, 1, -120, true}, ShelfRequest{48000, 1000, 1, 120.000001, false},
                    ShelfRequest{48000, 1000, 1, -kInf, false}, ShelfRequest{48000, 1000, 1, kNaN, false},
                    ShelfRequest{48000, 1000, 0.0001, 6, true}, ShelfRequest{48000, 1000, 0.00009, 6, false},
                    ShelfRequest{48000, 1000, 0, 6, false}, ShelfRequest{48000, 1000, 1.0000001, 6, false},
                    ShelfRequest{48000, 1000, kNaN, 6, false}));

TEST(BiquadToTPTSVF, RefusesWhatCannotRun) {
    // A pole on the unit circle at DC: 1 + a1 + a2 = 0.
    EXPECT_TRUE(isAllZero(biquadToTPTSVF(BiquadCoefficients<double>{1, 0, 0, -1.5, 0.5})));
    // Non-finite coefficients.
    EXPECT_TRUE(isAllZero(biquadToTPTSVF(BiquadCoefficients<double>{kNaN, 0, 0, 0.1, 0.1})));
    EXPECT_TRUE(isAllZero(biquadToTPTSVF(BiquadCoefficients<double>{1, 0, 0, kInf, 0.1})));
    // a2 = 1 gives k = 0: refused, but the computed values stay.
    const Design undamped = biquadToTPTSVF(BiquadCoefficients<double>{1, 0.5, 0.25, 0.2, 1.0});
    EXPECT_FALSE(undamped.designValid);
    EXPECT_EQ(undamped.k, 0.0);
    // Since g stays positive while designValid is false, only the flag tells a caller the design
    // is refused.
    EXPECT_GT(undamped.g, 0.0);
}

}  // namespace
