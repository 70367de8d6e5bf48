#pragma once

#include "tarnwick/FastMathGuard.h"

#include <math.h>  // glibc's exp10 and sincos (GNU extensions, declared for C++ by default)

namespace tarnwick {

// The one base-10 exponential of the library. Every band gain and shelf gain
// comes from here, never from pow(10, x): the decay filter compares computed
// gains exactly (a flat design is gLow == gMid == gHigh), so two routes to the
// same power of ten must not round differently.
inline double exp10(double x) { return ::exp10(x); }

// Sine and cosine of one angle from one combined call.
inline void sincos(double angle, double& sine, double& cosine) { ::sincos(angle, &sine, &cosine); }

}  // namespace tarnwick
