/*
 * Checks the default parameter table and sanitized, which returns a copy in which each finite
 * out-of-range field is clamped to its bounds and each non-finite field is taken from the previous
 * parameters unchanged, leaving the input as it was. Comparisons go bit by bit, so -0.0,
 * subnormals and clamped values must match exactly.
 */
#include "engine/CorvaleParameters.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

namespace corvale {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kTiny = std::numeric_limits<double>::denorm_min();

// Compares bit patterns rather than values, so -0.0 and +0.0 count as different.
bool sameBits(const CorvaleParameters& a, const CorvaleParameters& b) {
    for (const auto field : kCorvaleParameterFields)
        if (std::bit_cast<std::uint64_t>(a.*field) != std::bit_cast<std::uint64_t>(b.*field))
            return false;
    return true;
}

TEST(CorvaleParameterBounds, DefaultsFollowTheTable) {
    // Fields in order: preDelay, size, decay, lowDecay, highDecay, motion, width, mix.
    constexpr CorvaleParameters expected{20, 100, 2, 120, 60, 25, 100, 25};
    EXPECT_TRUE(sameBits(kDefaultParameters, expected));
    EXPECT_EQ(kCorvaleParameterBounds[2].lowerBound, 0.2);
}

struct SanitizeCase {
    const char* label;
    std::size_t field;
    double input;
    double expected;
};

class CorvaleParametersSanitize : public ::testing::TestWithParam<SanitizeCase> {};

// Every other field is in range and must come back unchanged, bit for bit.
TEST_P(CorvaleParametersSanitize, TreatsOneFieldAlone) {
    const SanitizeCase c = GetParam();
    // Out of range on purpose: a fallback is copied, never clamped again.
    CorvaleParameters previous{1, 60, 3, 300, 40, 50, 20, 10};
    // Each field sits at or inside its bounds, so only the field under test can change.
    CorvaleParameters input{150, 75.5, 0.2, 99, 30, 0, 200, 100};
    input.*kCorvaleParameterFields[c.field] = c.input;

    CorvaleParameters expected = input;
    expected.*kCorvaleParameterFields[c.field] = c.expected;
    const CorvaleParameters before = input;
    EXPECT_TRUE(sameBits(input.sanitized(previous), expected));
    EXPECT_TRUE(sameBits(input, before));
}

INSTANTIATE_TEST_SUITE_P(
    Table, CorvaleParametersSanitize,
    ::testing::Values(SanitizeCase{"inRange", 1, 75.5, 75.5}, SanitizeCase{"atLowerBound", 2, 0.2, 0.2},
                      SanitizeCase{"atUpperBound", 7, 100, 100}, SanitizeCase{"sizeBelow", 1, 10, 50},
                      SanitizeCase{"preDelayNegative", 0, -5, 0}, SanitizeCase{"decayAbove", 2, 25, 20},
                      SanitizeCase{"widthHuge", 6, 1e300, 200}, SanitizeCase{"lowDecayNaN", 3, kNaN, 300},
                      SanitizeCase{"lowDecayPlusInf", 3, kInf, 300}, SanitizeCase{"lowDecayMinusInf", 3, -kInf, 300},
                      SanitizeCase{"motionSubnormal", 5, kTiny, kTiny}, SanitizeCase{"sizeSubnormal", 1, kTiny, 50},
                      SanitizeCase{"mixNegativeZero", 7, -0.0, -0.0}),
    [](const auto& row) { return std::string(row.param.label); });

TEST(CorvaleParametersSanitize, AllNaNGivesPrevious) {
    const CorvaleParameters previous{1, 60, 3, 300, 40, 50, 20, 10};
    const CorvaleParameters input{kNaN, kNaN, kNaN, kNaN, kNaN, kNaN, kNaN, kNaN};
    // With every field NaN, each one comes from previous, out-of-range values included.
    EXPECT_TRUE(sameBits(input.sanitized(previous), previous));
}

}  // namespace
}  // namespace corvale
