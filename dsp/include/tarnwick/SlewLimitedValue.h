#pragma once

#include "tarnwick/FastMathGuard.h"

#include <cmath>

namespace tarnwick::reverb {

// A bounded value that moves toward its target by at most maxStep per advance:
// the glides of the engine's parameters and delays, and the modulators' values.
// A plain record; a new one is all zero and not configured.
struct SlewLimitedValue {
    double lowerLimit = 0;
    double upperLimit = 0;
    double startValue = 0;  // restart() returns here
    double currentValue = 0;
    double targetValue = 0;
    double maxStep = 0;  // largest change of currentValue per advance
    bool configured = false;

    // Accepts 0 ≤ lower ≤ upper, value within [lower, upper] and a step that is
    // finite, not negative and, unless the range is a single point, at least one
    // ulp at the upper limit (a smaller step could never move the value there:
    // upper - step would round back to upper). All finite. On false nothing changes.
    bool configure(double lower, double upper, double value, double step) {
        if (!(std::isfinite(lower) && lower >= 0.0))
            return false;
        if (!(std::isfinite(upper) && upper >= lower))
            return false;
        if (!(std::isfinite(value) && lower <= value && value <= upper))
            return false;
        if (!isStepAcceptable(lower, upper, step))
            return false;
        lowerLimit = lower;
        upperLimit = upper;
        startValue = currentValue = targetValue = value;
        maxStep = step;
        configured = true;
        return true;
    }

    // New target; ignored unless configured and the value is finite and within the limits.
    void retarget(double value) {
        if (isValueAcceptable(value))
            targetValue = value;
    }

    // New step; ignored unless configured and the step passes configure's rule.
    void setMaxStep(double step) {
        if (configured && isStepAcceptable(lowerLimit, upperLimit, step))
            maxStep = step;
    }

    // Jumps to a value without a glide; ignored unless acceptable as for retarget.
    // startValue stays.
    void reset(double value) {
        if (isValueAcceptable(value))
            currentValue = targetValue = value;
    }

    void restart() { currentValue = targetValue = startValue; }

    // [audio] One step toward the target; within one step the target is taken
    // exactly (a NaN difference lands there too).
    void advance() {
        const double d = targetValue - currentValue;
        if (d > maxStep)
            currentValue = currentValue + maxStep;
        else if (d < -maxStep)
            currentValue = currentValue - maxStep;
        else
            currentValue = targetValue;
    }

    static bool isStepAcceptable(double lower, double upper, double step) {
        if (!(std::isfinite(step) && step >= 0.0))
            return false;
        return upper == lower || step >= upper - std::nextafter(upper, lower);
    }

private:
    bool isValueAcceptable(double value) const {
        return configured && std::isfinite(value) && lowerLimit <= value && value <= upperLimit;
    }
};

}  // namespace tarnwick::reverb
