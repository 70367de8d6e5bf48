/*
 * Each parameter keeps its value in natural units. InitDouble records the range, step, flags and
 * shape, derives the number of display decimals from the step, and then passes the default through
 * Set, so the default is stepped and clamped like any later value. Set is the one place that
 * writes the atomic value, and SetNormalized reaches it through FromNormalized, whose inverse
 * ToNormalized serves the normalized reads. Display and parsing use std::to_chars and
 * std::from_chars, so neither depends on the locale.
 */
#include "iplug/IParam.h"

#include <charconv>
#include <cmath>

namespace iplug {

namespace {

// Number of decimals that the step size shows: 0.1 -> 1, 0.01 -> 2, 1 -> 0.
// A step of 0 (continuous) shows 2.
int decimalsOfStep(double step) {
    if (!(step > 0.0) || !std::isfinite(step))
        return 2;
    double scaled = step;
    for (int decimals = 0; decimals < 15; ++decimals) {
        // The tolerance is relative, to absorb binary error: 0.01 becomes roughly 0.1 and then
        // roughly 1 after two multiplications, which counts as whole, so 2 is returned.
        if (std::fabs(scaled - std::round(scaled)) <= 1e-9 * scaled)
            return decimals;
        scaled *= 10.0;
    }
    return 15;
}

}  // namespace

void IParam::InitDouble(const char* name, double defaultVal, double minVal, double maxVal, double step,
                        const char* label, int flags, const char* group, EShape shape, EParamUnit unit) {
    mType = kTypeDouble;
    mName = name ? name : "";
    mLabel = label ? label : "";
    mGroup = group ? group : "";
    mMin = minVal;
    mMax = maxVal;
    mStep = step;
    mFlags = flags;
    mUnit = unit;
    // An exponential shape divides by min and takes logs of ratios to it, so it is kept only when
    // min > 0; otherwise the shape falls back to linear.
    mShape = (shape == EShape::kExponential && minVal > 0.0) ? EShape::kExponential : EShape::kLinear;
    mDisplayPrecision = decimalsOfStep(step);
    mDefault = defaultVal;
    // The value is seeded with min, and Set then steps and clamps the default. mDefault takes the
    // result, so a default of 15 on a 0..10 range becomes 10.
    mValue.store(mMin, std::memory_order_relaxed);
    Set(defaultVal);
    mDefault = Value();
}

void IParam::Set(double value) {
    if (!std::isfinite(value))
        return;
    if (GetStepped() && mStep > 0.0)
        value = std::round(value / mStep) * mStep;
    if (value < mMin)
        value = mMin;
    if (value > mMax)
        value = mMax;
    mValue.store(value, std::memory_order_relaxed);
}

void IParam::SetNormalized(double normalizedValue) {
    if (!std::isfinite(normalizedValue))
        return;
    Set(FromNormalized(normalizedValue));
}

double IParam::ToNormalized(double nonNormalizedValue) const {
    if (mShape == EShape::kExponential)
        return ClampNormalized(std::log(nonNormalizedValue / mMin) / std::log(mMax / mMin));
    return ClampNormalized((nonNormalizedValue - mMin) / (mMax - mMin));
}

double IParam::FromNormalized(double normalizedValue) const {
    const double x = ClampNormalized(normalizedValue);
    if (mShape == EShape::kExponential)
        return mMin * std::pow(mMax / mMin, x);
    return mMin + x * (mMax - mMin);
}

std::string IParam::GetDisplayForValue(double value, bool withLabel) const {
    char buffer[64];
    const std::to_chars_result r =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, mDisplayPrecision);
    // A value too long for the 64-byte buffer makes to_chars fail and yields empty text.
    std::string text = r.ec == std::errc() ? std::string(buffer, r.ptr) : std::string();
    // -0 and small negatives that round to zero read "0.0", not "-0.0".
    if (text.size() > 1 && text[0] == '-' && text.find_first_not_of("0.", 1) == std::string::npos)
        text.erase(0, 1);
    if (withLabel && !mLabel.empty()) {
        text += ' ';
        text += mLabel;
    }
    return text;
}

std::optional<double> IParam::StringToValue(std::string_view text) {
    std::size_t start = 0;
    while (start < text.size() && (text[start] == ' ' || text[start] == '\t'))
        ++start;
    // std::from_chars accepts neither leading blanks nor a '+', so both are skipped first. Parsing
    // stops at the first character that cannot continue the number, so "12.5 ms" gives 12.5.
    if (start < text.size() && text[start] == '+')
        ++start;
    double value = 0.0;
    const char* first = text.data() + start;
    const std::from_chars_result r = std::from_chars(first, text.data() + text.size(), value);
    // from_chars does parse "inf" and "nan", but they are refused here.
    if (r.ec != std::errc() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

}  // namespace iplug
