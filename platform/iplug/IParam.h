#pragma once

#include <atomic>
#include <optional>
#include <string>
#include <string_view>

namespace iplug {

// One plug-in parameter: its description and its current value in natural
// units, kept as an atomic double so that the audio thread and the main thread
// may both set it without a lock.
class IParam {
public:
    enum EParamType { kTypeNone, kTypeBool, kTypeInt, kTypeEnum, kTypeDouble };

    // Unit codes; the numbers are what hosts and editors see.
    enum EParamUnit {
        kUnitPercentage = 0,
        kUnitSeconds = 1,
        kUnitMilliseconds = 2,
        kUnitSamples,
        kUnitDB,
        kUnitLinearGain,
        kUnitFrequency,
        kUnitCustom
    };

    enum EFlags {
        kFlagsNone = 0,
        kFlagCannotAutomate = 1 << 0,
        kFlagStepped = 1 << 1,
    };

    // Linear: min + x * (max - min). Exponential: min * (max / min)^x, for
    // ranges with min > 0 (a range that includes 0 falls back to linear).
    enum class EShape { kLinear, kExponential };

    IParam() = default;
    IParam(const IParam&) = delete;
    IParam& operator=(const IParam&) = delete;

    // [main thread, construction] Describes a continuous double parameter and
    // sets it to its default. min < max, finite; step >= 0 (0: no step).
    void InitDouble(const char* name, double defaultVal, double minVal, double maxVal, double step,
                    const char* label = "", int flags = kFlagsNone, const char* group = "",
                    EShape shape = EShape::kLinear, EParamUnit unit = kUnitCustom);

    // [either thread] atomics only. A non-finite value is ignored and the
    // previous value stays; otherwise the value is rounded to the step when the
    // parameter is stepped, then clamped to [min, max].
    void Set(double value);
    // [either thread] atomics only. Non-finite: ignored; else clamped to 0..1
    // and mapped through the shape.
    void SetNormalized(double normalizedValue);
    void SetToDefault() { Set(mDefault); }

    // [either thread]
    double Value() const { return mValue.load(std::memory_order_relaxed); }
    double GetNormalized() const { return ToNormalized(Value()); }

    // The shape and its inverse. ToNormalized clamps its result to 0..1 (a NaN
    // gives 0); FromNormalized clamps its argument to 0..1 first.
    double ToNormalized(double nonNormalizedValue) const;
    double FromNormalized(double normalizedValue) const;

    // Clamps to 0..1, a NaN to 0 (std::clamp would pass a NaN through).
    static double ClampNormalized(double x) {
        if (!(x > 0.0))
            return 0.0;
        if (!(x < 1.0))
            return 1.0;
        return x;
    }

    double GetDefault(bool normalized = false) const { return normalized ? ToNormalized(mDefault) : mDefault; }
    double GetMin() const { return mMin; }
    double GetMax() const { return mMax; }
    double GetRange() const { return mMax - mMin; }
    double GetStep() const { return mStep; }
    const char* GetName() const { return mName.c_str(); }
    const char* GetLabel() const { return mLabel.c_str(); }
    const char* GetGroup() const { return mGroup.c_str(); }
    EParamType Type() const { return mType; }
    EParamUnit Unit() const { return mUnit; }
    EShape Shape() const { return mShape; }
    int GetFlags() const { return mFlags; }
    bool GetStepped() const { return (mFlags & kFlagStepped) != 0; }
    bool GetCanAutomate() const { return (mFlags & kFlagCannotAutomate) == 0; }

    // [main thread] may allocate. Display text of a value: fixed notation with
    // as many decimals as the step size has ("20.0", "2.00"), optionally
    // followed by a space and the label ("20.0 ms"). Independent of the locale.
    int GetDisplayPrecision() const { return mDisplayPrecision; }
    std::string GetDisplayForValue(double value, bool withLabel = false) const;
    std::string GetDisplay(bool withLabel = false) const { return GetDisplayForValue(Value(), withLabel); }

    // [main thread] Text to a natural value: leading blanks and an optional '+'
    // are skipped, then a decimal number (a point, never a comma) is read and
    // anything after it (a unit) is ignored. Nothing parsable, or a non-finite
    // number: no value. The result is not clamped.
    static std::optional<double> StringToValue(std::string_view text);

private:
    std::atomic<double> mValue{0.0};
    double mDefault = 0.0;
    double mMin = 0.0;
    double mMax = 1.0;
    double mStep = 0.0;
    int mFlags = kFlagsNone;
    int mDisplayPrecision = 2;
    EParamType mType = kTypeNone;
    EParamUnit mUnit = kUnitCustom;
    EShape mShape = EShape::kLinear;
    std::string mName;
    std::string mLabel;
    std::string mGroup;
};

}  // namespace iplug
