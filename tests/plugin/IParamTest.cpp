#include "iplug/IParam.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <limits>
#include <locale>

using iplug::IParam;

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

void initPreDelay(IParam& p) {
    p.InitDouble("Pre-delay", 20.0, 0.0, 200.0, 0.1, "ms", 0, "", IParam::EShape::kLinear, IParam::kUnitMilliseconds);
}

void initDecay(IParam& p) {
    p.InitDouble("Decay", 2.0, 0.2, 20.0, 0.01, "s", 0, "", IParam::EShape::kExponential, IParam::kUnitSeconds);
}

}  // namespace

TEST(IParam, ShapesMapBothWays) {
    IParam linear;
    initPreDelay(linear);
    EXPECT_DOUBLE_EQ(linear.FromNormalized(0.1), 20.0);
    EXPECT_DOUBLE_EQ(linear.ToNormalized(20.0), 0.1);
    EXPECT_DOUBLE_EQ(linear.GetNormalized(), 0.1);

    IParam decay;
    initDecay(decay);
    EXPECT_DOUBLE_EQ(decay.FromNormalized(0.0), 0.2);
    EXPECT_DOUBLE_EQ(decay.FromNormalized(0.5), 2.0);
    EXPECT_DOUBLE_EQ(decay.FromNormalized(1.0), 20.0);
    EXPECT_DOUBLE_EQ(decay.ToNormalized(2.0), 0.5);
    EXPECT_DOUBLE_EQ(decay.GetDefault(true), 0.5);

    // Out-of-range and non-finite arguments land inside 0..1 and the range.
    EXPECT_EQ(decay.ToNormalized(-1.0), 0.0);
    EXPECT_EQ(decay.ToNormalized(kNaN), 0.0);
    EXPECT_EQ(decay.ToNormalized(1e9), 1.0);
    EXPECT_EQ(decay.FromNormalized(kNaN), 0.2);
    EXPECT_EQ(linear.FromNormalized(2.0), 200.0);
}

TEST(IParam, SetClampsAndIgnoresNonFiniteValues) {
    IParam p;
    initPreDelay(p);
    p.Set(250.0);
    EXPECT_EQ(p.Value(), 200.0);
    p.Set(-3.0);
    EXPECT_EQ(p.Value(), 0.0);
    p.Set(42.5);
    EXPECT_EQ(p.Value(), 42.5);  // continuous: no rounding to the step
    for (double bad : {kNaN, kInf, -kInf}) {
        SCOPED_TRACE(bad);
        p.Set(bad);
        EXPECT_EQ(p.Value(), 42.5);
        p.SetNormalized(bad);
        EXPECT_EQ(p.Value(), 42.5);
    }
    p.SetNormalized(1.5);
    EXPECT_EQ(p.Value(), 200.0);

    IParam stepped;
    stepped.InitDouble("Steps", 0.0, 0.0, 10.0, 0.5, "", IParam::kFlagStepped);
    stepped.Set(3.3);
    EXPECT_EQ(stepped.Value(), 3.5);
}

TEST(IParam, DisplayUsesTheStepsDecimalsWhateverTheLocale) {
    IParam preDelay;
    initPreDelay(preDelay);
    IParam decay;
    initDecay(decay);
    auto check = [&] {
        EXPECT_EQ(preDelay.GetDisplay(true), "20.0 ms");
        EXPECT_EQ(preDelay.GetDisplayForValue(0.25), "0.2");  // ties to even, as printf
        EXPECT_EQ(preDelay.GetDisplayForValue(-0.0), "0.0");
        EXPECT_EQ(preDelay.GetDisplayForValue(-0.04), "0.0");
        EXPECT_EQ(preDelay.GetDisplayForValue(-0.06), "-0.1");
        EXPECT_EQ(decay.GetDisplay(true), "2.00 s");
        EXPECT_EQ(decay.GetDisplay(false), "2.00");
        EXPECT_EQ(IParam::StringToValue("12,5"), 12.0);  // a comma ends the number
        EXPECT_EQ(IParam::StringToValue(" +7.25 ms"), 7.25);
    };
    check();
    const char* saved = std::setlocale(LC_ALL, nullptr);
    const std::string savedLocale = saved ? saved : "C";
    if (std::setlocale(LC_ALL, "de_DE.UTF-8") == nullptr)
        GTEST_SKIP() << "de_DE.UTF-8 not installed";
    check();
    std::setlocale(LC_ALL, savedLocale.c_str());
}

TEST(IParam, TextWithoutANumberGivesNoValue) {
    for (const char* text : {"", "  ", "ms", "abc", "nan", "inf", "-", "+"}) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(IParam::StringToValue(text).has_value());
    }
    EXPECT_EQ(IParam::StringToValue("-5"), -5.0);
    EXPECT_EQ(IParam::StringToValue("1e2"), 100.0);
}
