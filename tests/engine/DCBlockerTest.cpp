/*
 * Tests DCBlocker: configure designs a one-pole high-pass whose pole is (1 − g)/(1 + g) with g =
 * tan(π · cutoff / rate), clamping the cutoff into range, and processSample runs it. A clamped
 * design is kept but reported as refused, while a bad rate or cutoff leaves the filter untouched.
 */
#include "engine/DCBlocker.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

namespace corvale {
namespace {

struct DcCase {
    double sampleRate, cutoffHz;
    bool accepted;
    double storedRate, storedCutoffHz;
};

class DcBlockerConfigure : public ::testing::TestWithParam<DcCase> {};

TEST_P(DcBlockerConfigure, AcceptsClampsOrRefuses) {
    const DcCase c = GetParam();
    DCBlocker dc;  // default design: 44100 Hz, 5 Hz
    dc.processSample(1.0);
    const DCBlocker before = dc;
    EXPECT_EQ(dc.configure(c.sampleRate, c.cutoffHz), c.accepted);
    EXPECT_EQ(dc.sampleRate, c.storedRate);
    EXPECT_EQ(dc.cutoffHz, c.storedCutoffHz);
    EXPECT_TRUE(std::isfinite(dc.pole) && std::isfinite(dc.inputScale));
    // Unchanged rate and cutoff mean nothing was stored; otherwise the new design is checked and
    // its state cleared.
    if (dc.sampleRate == before.sampleRate && dc.cutoffHz == before.cutoffHz) {
        EXPECT_EQ(dc.pole, before.pole);  // refused: nothing stored, state kept
        EXPECT_EQ(dc.x1, before.x1);
    } else {
        const double g = std::tan(std::numbers::pi * dc.cutoffHz / dc.sampleRate);
        EXPECT_NEAR(dc.pole, (1 - g) / (1 + g), 1e-15);
        EXPECT_EQ(dc.x1, 0.0);
    }
}

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

INSTANTIATE_TEST_SUITE_P(
    Table, DcBlockerConfigure,
    ::testing::Values(DcCase{8000, 5, true, 8000, 5}, DcCase{384000, 5, true, 384000, 5},
                      DcCase{10, 5, false, 10, 4.5},  // clamped to 0.45 fs: refused, clamped design kept
                      DcCase{1e6, 1e-20, false, 1e6, 0x1.0p-52 * 1e6},
                      DcCase{0.5, 5, false, 44100, 5},  // rate below 1: nothing stored
                      DcCase{kNaN, 5, false, 44100, 5}, DcCase{kInf, 5, false, 44100, 5},
                      DcCase{44100, kNaN, false, 44100, 5},  // non-finite cutoff: nothing stored
                      DcCase{48000, kInf, false, 44100, 5}, DcCase{48000, -kInf, false, 44100, 5}));

TEST(DCBlocker, DefaultIsFiveHertzAt44100) {
    DCBlocker fresh, configured;
    ASSERT_TRUE(configured.configure(44100, 5));
    EXPECT_EQ(fresh.pole, configured.pole);
    EXPECT_EQ(fresh.inputScale, configured.inputScale);
}

TEST(DCBlocker, StepStartsAtInputScaleAndDecaysToZero) {
    DCBlocker dc;
    ASSERT_TRUE(dc.configure(48000, 5));
    // The first output of a unit step is inputScale, since the filter starts from zero state.
    EXPECT_EQ(dc.processSample(1.0), dc.inputScale);
    double y = 0;
    for (int i = 0; i < 48000; ++i)
        y = dc.processSample(1.0);
    // One second at a 5 Hz corner: exp(-2*pi*5) ~ 2.3e-14.
    EXPECT_GT(y, 0.0);
    EXPECT_LT(y, 1e-12);
}

TEST(DCBlocker, OppositeHugeSamplesDoNotOverflow) {
    const double big = std::numeric_limits<double>::max() * 0.75;
    DCBlocker dc;
    ASSERT_TRUE(dc.configure(48000, 5));
    dc.processSample(-big);
    // x - x1 = 1.5 * max overflows; inputScale * 1.5 * max + pole * y1 does not.
    const double y = dc.processSample(big);
    EXPECT_TRUE(std::isfinite(y));
    // y1 = −inputScale × big, so y = 2 × inputScale × big − pole × inputScale × big, which gives
    // the expected ratio.
    EXPECT_NEAR(y / big, dc.inputScale * 2 - dc.inputScale * dc.pole, 1e-12);
}

}  // namespace
}  // namespace corvale
