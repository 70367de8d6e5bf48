#pragma once

#include "tarnwick/FastMathGuard.h"

#include <cmath>
#include <limits>

namespace corvale {

// First-order DC-blocking high-pass from the bilinear transform with the corner
// prewarped: H(z) = inputScale * (1 - z^-1) / (1 - pole * z^-1), with
// g = tan(pi * fc / fs), pole = (1 - g) / (1 + g), inputScale = 1 / (1 + g).
// The unity-gain zero at DC and the matched corner are the reason for the
// prewarp; a plain one-pole "x - x1 + R*y1" would put the corner off at high fc/fs.
class DCBlocker {
public:
    double sampleRate = 44100.0;
    double cutoffHz = 5.0;
    double pole = 0.0;
    double inputScale = 0.0;
    double x1 = 0.0;
    double y1 = 0.0;

    // A valid 5 Hz blocker for 44100 Hz; the argument is pi * 5 / 44100 as a double.
    DCBlocker() { setCoefficients(std::tan(0.0003561896432641489)); }

    // [main thread, not processing]
    // rate finite and >= 1, else false and nothing stored; a non-finite cutoff
    // returns false and stores nothing; the cutoff is clamped to
    // [2^-52 * fs, 0.45 * fs], and a clamped cutoff returns false but keeps the
    // clamped design. Success clears the state.
    bool configure(double newSampleRate, double newCutoffHz) {
        if (!(newSampleRate >= 1.0) || !std::isfinite(newSampleRate) || !std::isfinite(newCutoffHz))
            return false;
        const double lowest = 0x1.0p-52 * newSampleRate;
        const double highest = 0.45 * newSampleRate;
        double c = newCutoffHz;
        if (c < lowest)
            c = lowest;
        else if (highest < c)
            c = highest;
        const double g = std::tan((c / newSampleRate) * 3.141592653589793);
        sampleRate = newSampleRate;
        cutoffHz = c;
        setCoefficients(g);
        x1 = y1 = 0.0;
        return c == newCutoffHz;
    }

    // [main thread, not processing]
    void reset() { x1 = y1 = 0.0; }

    // [audio thread] no allocation
    double processSample(double x) {
        double y;
        if (std::fabs(x) > std::numeric_limits<double>::max() - std::fabs(x1) && std::signbit(x) != std::signbit(x1)) {
            // x - x1 would overflow: distribute inputScale so no difference is
            // formed, inputScale*x + pole*y1 - inputScale*x1 with two true fmas.
            y = std::fma(inputScale, x, std::fma(pole, y1, x1 * -inputScale));
        } else {
            y = (x - x1) * inputScale + pole * y1;
        }
        x1 = x;
        y1 = y;
        return y;
    }

private:
    void setCoefficients(double g) {
        pole = (1.0 - g) / (1.0 + g);
        inputScale = 1.0 / (1.0 + g);
    }
};

}  // namespace corvale
