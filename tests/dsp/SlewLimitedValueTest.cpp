/*
 * Tests SlewLimitedValue through its public fields. configure either takes a whole limits, value
 * and step set or refuses it and leaves every field as it was. advance moves currentValue toward
 * targetValue by at most maxStep and lands on the target exactly. retarget, reset and setMaxStep
 * ignore non-finite or out-of-range values and calls on an unconfigured value, and restart returns
 * to the configured start value.
 */
#include "tarnwick/SlewLimitedValue.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using tarnwick::reverb::SlewLimitedValue;

constexpr double kInf = std::numeric_limits<double>::infinity();
const double kNaN = std::nan("");

struct ConfigureCase {
    double lower, upper, value, step;
    bool accepted;
};
class SlewConfigure : public ::testing::TestWithParam<ConfigureCase> {};

TEST_P(SlewConfigure, AcceptsOrRefusesWithoutChange) {
    const ConfigureCase c = GetParam();
    SlewLimitedValue v;
    // The value is first moved part way (2.5 after one 0.5 step from 2 toward 3), so a refusal can
    // be seen to keep a glide in progress.
    ASSERT_TRUE(v.configure(1.0, 3.0, 2.0, 0.5));
    v.retarget(3.0);
    v.advance();
    EXPECT_EQ(v.configure(c.lower, c.upper, c.value, c.step), c.accepted);
    if (c.accepted) {
        EXPECT_EQ(v.lowerLimit, c.lower);
        EXPECT_EQ(v.upperLimit, c.upper);
        // An accepted configure sets start, current and target to the new value, which drops any
        // glide.
        EXPECT_EQ(v.startValue, c.value);
        EXPECT_EQ(v.currentValue, c.value);
        EXPECT_EQ(v.targetValue, c.value);
        EXPECT_EQ(v.maxStep, c.step);
    } else {
        EXPECT_EQ(v.lowerLimit, 1.0);
        EXPECT_EQ(v.upperLimit, 3.0);
        EXPECT_EQ(v.startValue, 2.0);
        EXPECT_EQ(v.currentValue, 2.5);
        EXPECT_EQ(v.targetValue, 3.0);
        EXPECT_EQ(v.maxStep, 0.5);
    }
    // A refusal does not undo the earlier configure.
    EXPECT_TRUE(v.configured);
}
// A zero step is accepted only when lower equals upper; otherwise the step must be at least one
// ulp below the upper limit.
INSTANTIATE_TEST_SUITE_P(
    Table, SlewConfigure,
    ::testing::Values(ConfigureCase{0, 96, 48, 0.001, true},
                      ConfigureCase{0, 0, 0, 0, true},  // a single point needs no step
                      ConfigureCase{5, 5, 5, 0, true},
                      ConfigureCase{0, 96, 96, 96 - std::nextafter(96.0, 0.0), true},  // exactly one ulp at the top
                      ConfigureCase{0, 96, 48, 1e-20, false},  // below one ulp: could never reach 96
                      ConfigureCase{0, 96, 48, 0, false}, ConfigureCase{-1, 1, 0, 0.1, false},  // negative lower limit
                      ConfigureCase{2, 1, 1.5, 0.1, false},                                     // upper below lower
                      ConfigureCase{0, 1, 1.5, 0.1, false},                                     // value outside
                      ConfigureCase{0, 1, -0.5, 0.1, false}, ConfigureCase{0, 1, 0.5, -0.1, false},
                      ConfigureCase{kNaN, 1, 0.5, 0.1, false}, ConfigureCase{0, kInf, 0.5, 0.1, false},
                      ConfigureCase{0, 1, kNaN, 0.1, false}, ConfigureCase{0, 1, 0.5, kInf, false},
                      ConfigureCase{0, 1, 0.5, kNaN, false}));

TEST(SlewLimitedValue, AdvanceMovesByAtMostTheStepAndLandsExactly) {
    SlewLimitedValue v;
    ASSERT_TRUE(v.configure(0.0, 10.0, 5.0, 0.75));
    // From 5 toward 7 in steps of 0.75 the values are 5.75 and 6.5; the remaining 0.5 is less than
    // a step, so 7 is reached and held.
    v.retarget(7.0);
    const double expectedUp[] = {5.75, 6.5, 7.0, 7.0};  // the last 0.5 is taken exactly
    for (const double e : expectedUp) {
        v.advance();
        EXPECT_EQ(v.currentValue, e);
    }
    v.retarget(0.1);
    double previous = v.currentValue;
    // Twenty steps of 0.75 cover the 6.9 descent, so the value must end on 0.1 without passing it.
    for (int n = 0; n < 20; ++n) {
        v.advance();
        EXPECT_LE(previous - v.currentValue, 0.75);
        EXPECT_GE(v.currentValue, 0.1);
        previous = v.currentValue;
    }
    EXPECT_EQ(v.currentValue, 0.1);

    SlewLimitedValue zero;  // not configured: advance still runs and stays at 0
    zero.advance();
    EXPECT_EQ(zero.currentValue, 0.0);
}

TEST(SlewLimitedValue, UnacceptableRequestsAreIgnored) {
    SlewLimitedValue unconfigured;
    unconfigured.retarget(0.0);
    unconfigured.setMaxStep(1.0);
    unconfigured.reset(0.0);
    EXPECT_EQ(unconfigured.maxStep, 0.0);
    EXPECT_FALSE(unconfigured.configured);

    SlewLimitedValue v;
    ASSERT_TRUE(v.configure(0.0, 96.0, 48.0, 0.5));
    // Each value is NaN, infinite or outside [0, 96], so neither call may move target or current
    // from 48.
    for (const double bad : {kNaN, kInf, -0.5, 96.5}) {
        SCOPED_TRACE(::testing::Message() << "value " << bad);
        v.retarget(bad);
        v.reset(bad);
        EXPECT_EQ(v.targetValue, 48.0);
        EXPECT_EQ(v.currentValue, 48.0);
    }
    for (const double bad : {kNaN, kInf, -0.5, 1e-20}) {
        v.setMaxStep(bad);
        EXPECT_EQ(v.maxStep, 0.5);
    }
    v.setMaxStep(2.0);
    EXPECT_EQ(v.maxStep, 2.0);

    v.reset(10.0);  // a jump without a glide; the start value stays
    EXPECT_EQ(v.currentValue, 10.0);
    EXPECT_EQ(v.targetValue, 10.0);
    v.advance();
    EXPECT_EQ(v.currentValue, 10.0);
    // restart goes back to 48, the start value from configure, for both current and target.
    v.restart();
    EXPECT_EQ(v.currentValue, 48.0);
    EXPECT_EQ(v.targetValue, 48.0);
}

}  // namespace
