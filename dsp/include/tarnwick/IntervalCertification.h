#pragma once

#include "tarnwick/FastMathGuard.h"

#include <array>
#include <cmath>
#include <cstddef>
#include <limits>

// Proof, by outward-rounded interval arithmetic, that a gain followed by two
// trapezoidal state-variable sections is stable and has a magnitude strictly
// below one at every frequency, for the coefficients exactly as they run.
//
// Frequency enters as t = sin^2(w/2) in [0, 1]: the squared magnitude of a real
// quadratic r(z) = r2 z^2 + r1 z + r0 on the unit circle is a quadratic in t,
// held in Bernstein form. The cascade's condition gain^2 N1 N2 < D1 D2 is then a
// quartic in t, bounded on a stretch of t by its Bernstein coefficients and
// refined by de Casteljau bisection (Farin, "Curves and Surfaces for CAGD").
//
// Every operation follows a fixed order, nothing fused or reassociated, and each
// result is widened outward, so a true result holds for the exact real response.
// A NaN anywhere makes both bounds NaN, which fails every later comparison: a
// NaN can therefore never end in a proof.
namespace tarnwick::reverb::detail {

struct Interval {
    double lowerBound = 0;
    double upperBound = 0;
};

// Bernstein coefficients b0, b1, b2 of p(t) = b0 (1-t)^2 + b1 2t(1-t) + b2 t^2:
// b0 encloses p at DC, b2 at Nyquist, b1 is the middle coefficient.
struct SquaredMagnitude {
    std::array<Interval, 3> bernsteinCoefficients{};
};

inline constexpr double kWideningRelative = 0x1p-50;
inline constexpr double kWideningAbsolute = 0x1p-1000;
inline constexpr int kMaxBisectionDepth = 51;         // a segment of depth 51 is still split, 52 fails
inline constexpr int kMaxCertificationSteps = 2048;   // segment examinations per certification
inline constexpr std::size_t kSegmentStackSize = 54;  // depth-first: at most 53 pending at depth <= 52

namespace interval {

inline constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

inline double widenDown(double lo) {
    const double margin = kWideningRelative * std::fabs(lo);
    return lo - (margin > kWideningAbsolute ? margin : kWideningAbsolute);
}

inline double widenUp(double hi) {
    const double margin = kWideningRelative * std::fabs(hi);
    return hi + (margin > kWideningAbsolute ? margin : kWideningAbsolute);
}

inline Interval widened(double lo, double hi) { return {widenDown(lo), widenUp(hi)}; }

inline Interval point(double x) { return {x, x}; }

inline Interval add(Interval a, Interval b) {
    return widened(a.lowerBound + b.lowerBound, a.upperBound + b.upperBound);
}

inline Interval subtract(Interval a, Interval b) {
    return widened(a.lowerBound - b.upperBound, a.upperBound - b.lowerBound);
}

// No std::min/max here: they drop a NaN operand, and squaring [5, NaN] would
// come out as a finite [25, 25]. Any NaN product (NaN bound, or 0 times
// infinity) makes the whole result NaN instead.
inline Interval multiply(Interval a, Interval b) {
    const double p0 = a.lowerBound * b.lowerBound;
    const double p1 = a.lowerBound * b.upperBound;
    const double p2 = a.upperBound * b.lowerBound;
    const double p3 = a.upperBound * b.upperBound;
    if (std::isnan(p0) || std::isnan(p1) || std::isnan(p2) || std::isnan(p3))
        return {kNaN, kNaN};
    double lo = p0;
    double hi = p0;
    for (const double p : {p1, p2, p3}) {
        if (p < lo)
            lo = p;
        if (p > hi)
            hi = p;
    }
    return widened(lo, hi);
}

// s is one of the positive constants 0.5, 4 and 8.
inline Interval scale(Interval a, double s) { return widened(a.lowerBound * s, a.upperBound * s); }

// The lower bound is widened only when the interval excludes 0; otherwise it is
// exactly 0, since a square is never negative.
inline Interval square(Interval a) {
    const double lo2 = a.lowerBound * a.lowerBound;
    const double hi2 = a.upperBound * a.upperBound;
    if (std::isnan(lo2) || std::isnan(hi2))
        return {kNaN, kNaN};
    const double least = lo2 < hi2 ? lo2 : hi2;
    const double greatest = lo2 < hi2 ? hi2 : lo2;
    const bool excludesZero = a.lowerBound > 0 || a.upperBound < 0;
    return {excludesZero ? widenDown(least) : 0.0, widenUp(greatest)};
}

inline bool isFinite(Interval a) { return std::isfinite(a.lowerBound) && std::isfinite(a.upperBound); }

}  // namespace interval

// Tests one section's stability and encloses its squared magnitude, numerator
// N(t) and denominator D(t), from the stored coefficients exactly as the section
// runs them. As a state-space system with state (ic1eq, ic2eq) the section has
// A = [[2a1 - 1, -2a2], [2a2, 1 - 2a3]], B = (2a2, 2a3) and output weights
// C1, C2, num2; den(z) = z^2 - tr z + det, and num follows from the first
// impulse-response terms num2, CB and CAB.
// Returns false, writing nothing, for a non-finite argument or when the Jury
// conditions (den(1) > 0, den(-1) > 0, |det| < 1) are not proven. Returns false
// with the outputs written when a stored bound is not finite.
inline bool realizedSectionMagnitude(double a1, double a2, double a3, double k, double inputGain, double lowpassGain,
                                     double bandpassGain, double highpassGain, SquaredMagnitude& numerator,
                                     SquaredMagnitude& denominator) {
    using namespace interval;
    for (const double x : {a1, a2, a3, k, inputGain, lowpassGain, bandpassGain, highpassGain})
        if (!std::isfinite(x))
            return false;

    const Interval one = point(1.0);
    // Denominator: den(1) = 4 (a2^2 + a3 (1 - a1)), den(-1) = 4 (a2^2 + a1 (1 - a3)),
    // det = A11 A22 + 4 a2^2.
    const Interval u1 = subtract(one, point(a1));
    const Interval w3 = multiply(point(a3), u1);
    const Interval A11 = add(add(point(a1), point(a1)), point(-1.0));
    const Interval B2 = add(point(a3), point(a3));
    const Interval A22 = subtract(one, B2);
    const Interval m = multiply(A11, A22);
    const Interval u3 = subtract(one, point(a3));
    const Interval w1 = multiply(point(a1), u3);
    const Interval sq = multiply(point(a2), point(a2));
    const Interval sq4 = scale(sq, 4.0);
    const Interval denAtDc = scale(add(sq, w3), 4.0);
    const Interval denAtNyquist = scale(add(sq, w1), 4.0);
    const Interval det = add(m, sq4);

    // Jury conditions for z^2 - tr z + det; a NaN bound fails them.
    if (!(denAtDc.lowerBound > 0) || !(denAtNyquist.lowerBound > 0))
        return false;
    if (!(det.upperBound < 1))
        return false;
    if (!(det.lowerBound > -1))
        return false;

    // Numerator.
    const Interval kh = multiply(point(k), point(highpassGain));
    const Interval cb = subtract(point(bandpassGain), kh);
    const Interval d0 = add(point(inputGain), point(highpassGain));
    const Interval cl = subtract(point(lowpassGain), point(highpassGain));
    const Interval C1 = add(multiply(cb, point(a1)), multiply(cl, point(a2)));
    const Interval B1 = add(point(a2), point(a2));  // also A21
    const Interval A12 = subtract(point(0.0), B1);  // a difference from 0, not a negation
    const Interval AB1 = add(multiply(A11, B1), multiply(B2, A12));
    const Interval AB2 = add(multiply(A22, B2), multiply(B1, B1));
    const Interval cba2 = multiply(cb, point(a2));
    const Interval C2 = subtract(multiply(u3, cl), cba2);
    const Interval CB = add(multiply(B1, C1), multiply(B2, C2));
    const Interval htr = subtract(point(a1), point(a3));
    const Interval tr = add(htr, htr);
    const Interval num2 = add(add(cba2, d0), multiply(cl, point(a3)));
    const Interval CAB = add(multiply(AB1, C1), multiply(AB2, C2));
    const Interval num0 = add(multiply(num2, det), subtract(CAB, multiply(tr, CB)));
    const Interval numAtDc = multiply(add(point(inputGain), point(lowpassGain)), denAtDc);
    const Interval numAtNyquist = multiply(d0, denAtNyquist);

    // |r(e^jw)|^2 = r(1)^2 (1-t)^2 + ((r(1)^2 + r(-1)^2)/2 - 8 r2 r0) 2t(1-t) + r(-1)^2 t^2.
    const Interval denB0 = square(denAtDc);
    const Interval denB2 = square(denAtNyquist);
    const Interval denB1 = subtract(scale(add(denB0, denB2), 0.5), scale(det, 8.0));
    const Interval numB0 = square(numAtDc);
    const Interval numB2 = square(numAtNyquist);
    const Interval numB1 = subtract(scale(add(numB0, numB2), 0.5), scale(multiply(num2, num0), 8.0));

    denominator.bernsteinCoefficients = {denB0, denB1, denB2};
    numerator.bernsteinCoefficients = {numB0, numB1, numB2};
    for (const Interval& c : denominator.bernsteinCoefficients)
        if (!isFinite(c))
            return false;
    for (const Interval& c : numerator.bernsteinCoefficients)
        if (!isFinite(c))
            return false;
    return true;
}

// Bernstein coefficients of the product of two quadratics in Bernstein form:
// c_k = sum over i + j = k of C(2,i) C(2,j) / C(4,k) x_i y_j.
inline void bernsteinProduct(const std::array<Interval, 3>& x, const std::array<Interval, 3>& y,
                             std::array<Interval, 5>& product) {
    using namespace interval;
    // The doubles five units in the last place either side of the double nearest 1/6.
    constexpr Interval oneSixth{0.16666666666666652, 0.1666666666666668};
    const Interval c0 = multiply(x[0], y[0]);
    const Interval c1 = scale(add(multiply(x[1], y[0]), multiply(x[0], y[1])), 0.5);
    const Interval c2 =
        multiply(add(add(multiply(x[0], y[2]), scale(multiply(x[1], y[1]), 4.0)), multiply(x[2], y[0])), oneSixth);
    const Interval c3 = scale(add(multiply(x[2], y[1]), multiply(x[1], y[2])), 0.5);
    const Interval c4 = multiply(x[2], y[2]);
    product = {c0, c1, c2, c3, c4};
}

namespace interval {

// The certification proper; `examined` counts the segments examined.
inline bool certifyCascade(double gain, const SquaredMagnitude& N1, const SquaredMagnitude& D1,
                           const SquaredMagnitude& N2, const SquaredMagnitude& D2, int& examined) {
    examined = 0;
    if (!std::isfinite(gain))
        return false;

    std::array<Interval, 5> Np;
    std::array<Interval, 5> Dp;
    bernsteinProduct(N1.bernsteinCoefficients, N2.bernsteinCoefficients, Np);
    bernsteinProduct(D1.bernsteinCoefficients, D2.bernsteinCoefficients, Dp);
    const Interval g2 = square(point(gain));

    struct Segment {
        std::array<Interval, 5> c;
        int depth;
    };
    std::array<Segment, kSegmentStackSize> stack;
    std::size_t pending = 0;

    Segment& whole = stack[pending++];
    whole.depth = 0;
    for (std::size_t j = 0; j < 5; ++j) {
        whole.c[j] = subtract(multiply(g2, Np[j]), Dp[j]);
        if (!isFinite(whole.c[j]))
            return false;
    }

    const auto average = [](Interval a, Interval b) { return scale(add(a, b), 0.5); };
    for (;;) {
        if (examined == kMaxCertificationSteps)
            return false;
        ++examined;
        Segment& top = stack[pending - 1];
        const std::array<Interval, 5>& c = top.c;
        // c0 and c4 enclose the quartic at the segment's ends: splitting cannot
        // improve a bound there that is not negative.
        if (!(c[0].upperBound < 0) || !(c[4].upperBound < 0))
            return false;
        if (c[1].upperBound < 0 && c[2].upperBound < 0 && c[3].upperBound < 0) {
            --pending;  // proven: the quartic lies below the greatest coefficient
            if (pending == 0)
                return true;
            continue;
        }
        if (top.depth > kMaxBisectionDepth)
            return false;
        if (pending == kSegmentStackSize)  // unreachable with the depth limit; kept as a bound check
            return false;

        // de Casteljau split at the middle.
        const Interval d01 = average(c[0], c[1]);
        const Interval d12 = average(c[1], c[2]);
        const Interval d23 = average(c[2], c[3]);
        const Interval d34 = average(c[3], c[4]);
        const Interval d02 = average(d01, d12);
        const Interval d13 = average(d12, d23);
        const Interval d24 = average(d23, d34);
        const Interval d03 = average(d02, d13);
        const Interval d14 = average(d13, d24);
        const Interval d04 = average(d03, d14);
        const int childDepth = top.depth + 1;
        const Interval c0 = c[0];
        const Interval c4 = c[4];
        // The right half replaces the segment, the left half goes above it and is
        // examined next: depth first, lowest frequencies first.
        top = Segment{{d04, d14, d24, d34, c4}, childDepth};
        stack[pending++] = Segment{{c0, d01, d02, d03, d04}, childDepth};
    }
}

}  // namespace interval

// Proves gain^2 N1(t) N2(t) < D1(t) D2(t) for every t in [0, 1], that is
// |gain H1 H2| < 1 from DC to Nyquist inclusive. False means only "not proven":
// a non-finite gain or quartic coefficient, an end coefficient of a segment that
// is not provably negative, a segment of depth 52 not proven, or more than 2048
// segment examinations. When segmentsExamined is given it receives the number
// of segments examined (for tests; the result does not depend on it).
inline bool certifyCascadeBelowUnity(double gain, const SquaredMagnitude& N1, const SquaredMagnitude& D1,
                                     const SquaredMagnitude& N2, const SquaredMagnitude& D2,
                                     int* segmentsExamined = nullptr) {
    int examined = 0;
    const bool proven = interval::certifyCascade(gain, N1, D1, N2, D2, examined);
    if (segmentsExamined != nullptr)
        *segmentsExamined = examined;
    return proven;
}

}  // namespace tarnwick::reverb::detail
