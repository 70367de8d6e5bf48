#pragma once

// Every tarnwick header includes this first. Under -ffast-math (or
// -ffinite-math-only) the compiler may fold std::isfinite and std::isnan to
// constants, which silently removes every guard against NaN and infinity, and
// it may reorder sums whose order the results depend on.
#if defined(__FAST_MATH__) || (defined(__FINITE_MATH_ONLY__) && __FINITE_MATH_ONLY__)
#error "the tarnwick library must not be built with -ffast-math, -Ofast or -ffinite-math-only"
#endif
