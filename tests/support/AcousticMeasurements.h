#pragma once

// Room-acoustics measurements for the tests: band filtering, reverberation
// time from an impulse response, inter-channel correlation.

#include <cmath>
#include <cstddef>
#include <numbers>
#include <optional>
#include <vector>

namespace tarnwick::test {

// RBJ cookbook band-pass (constant 0 dB peak gain), run forward once.
inline std::vector<double> bandPass(const std::vector<double>& x, double sampleRate, double centreHz, double q) {
    const double w0 = 2.0 * std::numbers::pi * centreHz / sampleRate;
    const double alpha = std::sin(w0) / (2.0 * q);
    const double a0 = 1.0 + alpha;
    const double b0 = alpha / a0, b2 = -alpha / a0;
    const double a1 = -2.0 * std::cos(w0) / a0, a2 = (1.0 - alpha) / a0;
    std::vector<double> y(x.size());
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    for (std::size_t n = 0; n < x.size(); ++n) {
        const double out = b0 * x[n] + b2 * x2 - a1 * y1 - a2 * y2;
        x2 = x1;
        x1 = x[n];
        y2 = y1;
        y1 = out;
        y[n] = out;
    }
    return y;
}

// Reverberation time from an impulse response's energy (a sum of squared
// channels): Schroeder's backward-integrated energy decay curve, a least-squares
// line through it between startDb and endDb below its start, extrapolated to 60 dB
// (ISO 3382: T30 uses -5 to -35 dB).
inline std::optional<double> rt60Seconds(const std::vector<double>& energy, double sampleRate, double startDb = -5.0,
                                         double endDb = -35.0) {
    std::vector<double> decayCurve(energy.size() + 1, 0.0);
    for (std::size_t n = energy.size(); n-- > 0;)
        decayCurve[n] = decayCurve[n + 1] + energy[n];
    if (!(decayCurve[0] > 0.0))
        return std::nullopt;
    double sumT = 0, sumL = 0, sumTT = 0, sumTL = 0;
    std::size_t count = 0;
    for (std::size_t n = 0; n < energy.size(); ++n) {
        const double level = 10.0 * std::log10(decayCurve[n] / decayCurve[0]);
        if (level > startDb)
            continue;
        if (level < endDb)
            break;
        const double t = static_cast<double>(n) / sampleRate;
        sumT += t;
        sumL += level;
        sumTT += t * t;
        sumTL += t * level;
        ++count;
    }
    if (count < 100)
        return std::nullopt;
    const double c = static_cast<double>(count);
    const double slopeDbPerSecond = (c * sumTL - sumT * sumL) / (c * sumTT - sumT * sumT);
    return slopeDbPerSecond < 0.0 ? std::optional<double>(-60.0 / slopeDbPerSecond) : std::nullopt;
}

inline double correlation(const std::vector<double>& a, const std::vector<double>& b, std::size_t from) {
    double ab = 0, aa = 0, bb = 0;
    for (std::size_t n = from; n < a.size(); ++n) {
        ab += a[n] * b[n];
        aa += a[n] * a[n];
        bb += b[n] * b[n];
    }
    return ab / std::sqrt(aa * bb);
}

}  // namespace tarnwick::test
