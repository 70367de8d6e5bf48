#pragma once

#include "tarnwick/FastMathGuard.h"

#include "engine/CorvaleParameterBounds.h"

#include <array>
#include <cmath>
#include <cstddef>

namespace corvale {

// The engine's control record: the eight parameter values in natural units and
// parameter order. A plain aggregate with no defaults: every owner initialises
// its copies (kDefaultParameters below).
struct CorvaleParameters {
    double preDelay;   // ms
    double size;       // %
    double decay;      // s
    double lowDecay;   // % of decay
    double highDecay;  // % of decay
    double motion;     // %
    double width;      // %
    double mix;        // %

    // [any thread] reads only its arguments
    // Each field on its own: a non-finite value takes previous's field unchanged
    // (not clamped again); a finite one is clamped to its bounds.
    [[nodiscard]] CorvaleParameters sanitized(const CorvaleParameters& previous) const;
};

// The fields in parameter order, for code that walks the record by index.
inline constexpr std::array<double CorvaleParameters::*, kCorvaleParameterCount> kCorvaleParameterFields{
    &CorvaleParameters::preDelay,  &CorvaleParameters::size,   &CorvaleParameters::decay, &CorvaleParameters::lowDecay,
    &CorvaleParameters::highDecay, &CorvaleParameters::motion, &CorvaleParameters::width, &CorvaleParameters::mix};

inline constexpr CorvaleParameters kDefaultParameters = [] {
    CorvaleParameters p{};
    for (std::size_t i = 0; i < kCorvaleParameterCount; ++i)
        p.*kCorvaleParameterFields[i] = kCorvaleParameterBounds[i].defaultValue;
    return p;
}();

inline CorvaleParameters CorvaleParameters::sanitized(const CorvaleParameters& previous) const {
    CorvaleParameters result{};
    for (std::size_t i = 0; i < kCorvaleParameterCount; ++i) {
        double CorvaleParameters::*const field = kCorvaleParameterFields[i];
        const double v = this->*field;
        const CorvaleParameterBound& bound = kCorvaleParameterBounds[i];
        if (!std::isfinite(v))
            result.*field = previous.*field;
        else if (v < bound.lowerBound)
            result.*field = bound.lowerBound;
        else if (v > bound.upperBound)
            result.*field = bound.upperBound;
        else
            result.*field = v;
    }
    return result;
}

}  // namespace corvale
