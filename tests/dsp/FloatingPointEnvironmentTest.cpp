#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>

// The library's results depend on its evaluation order: a build that fuses
// a*b+c into one rounding, or that treats long double as double, gives other bits.
TEST(FpEnv, NoContraction) {
    volatile double a = 1.0 + 0x1.0p-30;
    volatile double b = 1.0 - 0x1.0p-30;
    volatile double c = -1.0;
    const double unfused = a * b + c;  // a*b rounds to 1, so the sum is exactly 0
    EXPECT_EQ(unfused, 0.0) << "a*b+c was fused: build with -ffp-contract=off";
    EXPECT_EQ(std::fma(a, b, c), -0x1.0p-60) << "std::fma must be a true fused multiply-add";
}

TEST(FpEnv, LongDoubleIsX87Extended) { EXPECT_EQ(LDBL_MANT_DIG, 64); }
