#pragma once

#include "tarnwick/FastMathGuard.h"
#include "tarnwick/MathCompat.h"

#include <cmath>

namespace tarnwick {

// Kind of equaliser band. shelf() designs a low shelf for LowShelf and a high
// shelf for every other value.
enum class EQBandType : int { LowShelf = 1, HighShelf = 2 };

// H(z) = (b0 + b1 z^-1 + b2 z^-2) / (1 + a1 z^-1 + a2 z^-2), normalised to a0 = 1.
template <typename SampleType>
struct BiquadCoefficients {
    SampleType b0 = 0;
    SampleType b1 = 0;
    SampleType b2 = 0;
    SampleType a1 = 0;
    SampleType a2 = 0;
};

// One trapezoidal (topology-preserving) state-variable section: integrator
// coefficient g = tan(pi fc / fs), damping k = 1/Q, and the weights of the
// input and of its low-, band- and high-pass outputs. With
// D(z) = (1 + gk + g^2) + 2(g^2 - 1) z^-1 + (1 - gk + g^2) z^-2 the outputs are
// lp = g^2 (1 + z^-1)^2 / D, bp = g (1 - z^-2) / D and hp = (1 - z^-1)^2 / D.
// Callers must not use the values of a design whose designValid is false.
template <typename SampleType>
struct TPTSVFDesign {
    SampleType g = 0;
    SampleType k = 0;
    SampleType inputGain = 0;
    SampleType lowpassGain = 0;
    SampleType bandpassGain = 0;
    SampleType highpassGain = 0;
    bool designValid = false;
};

// The state-variable section with the biquad's transfer function. Matching the
// denominators at z = 1 and z = -1 gives g^2 = Dd/Dn and k; the weights follow
// from the numerator's values at DC, at Nyquist and from its odd part. Returns
// the all-zero design for non-finite coefficients or a denominator that is not
// positive at DC or at Nyquist; returns designValid false with the computed
// values left in place when g or k is not positive or a value is not finite
// (a2 >= 1, for example, makes k <= 0).
template <typename SampleType>
TPTSVFDesign<SampleType> biquadToTPTSVF(const BiquadCoefficients<SampleType>& coefficients) {
    TPTSVFDesign<SampleType> design;
    const SampleType b0 = coefficients.b0;
    const SampleType b1 = coefficients.b1;
    const SampleType b2 = coefficients.b2;
    const SampleType a1 = coefficients.a1;
    const SampleType a2 = coefficients.a2;
    if (!std::isfinite(b0) || !std::isfinite(b1) || !std::isfinite(b2) || !std::isfinite(a1) || !std::isfinite(a2))
        return design;

    const SampleType denominatorAtNyquist = SampleType(1) - a1 + a2;
    const SampleType denominatorAtDc = SampleType(1) + a1 + a2;
    const SampleType denominatorProduct = denominatorAtDc * denominatorAtNyquist;
    if (!(denominatorAtNyquist > 0) || !(denominatorAtDc > 0) || !(denominatorProduct > 0))
        return design;

    const SampleType rootOfProduct = std::sqrt(denominatorProduct);
    design.g = std::sqrt(denominatorAtDc / denominatorAtNyquist);
    design.k = SampleType(2) * (SampleType(1) - a2) / rootOfProduct;
    design.inputGain = 0;
    design.lowpassGain = (b0 + b1 + b2) / denominatorAtDc;
    design.bandpassGain = SampleType(2) * (b0 - b2) / rootOfProduct;
    design.highpassGain = (b0 - b1 + b2) / denominatorAtNyquist;
    design.designValid = design.g > 0 && design.k > 0 && std::isfinite(design.g) && std::isfinite(design.k) &&
        std::isfinite(design.lowpassGain) && std::isfinite(design.bandpassGain) && std::isfinite(design.highpassGain);
    return design;
}

template <typename SampleType>
struct ConventionalEQDesign {
    // Shelf of the Audio EQ Cookbook (R. Bristow-Johnson), converted to a
    // state-variable section. sampleRateHz finite and > 0; frequencyHz finite,
    // > 0 and below sampleRateHz / 2; slope (the cookbook's S) in [0.0001, 1];
    // gainDb in [-120, 120] (positive boosts the shelved band). Anything else,
    // NaN included, or a biquad that cannot be converted, gives the all-zero
    // design with designValid false. A low shelf has gain 10^(gainDb/20) at DC
    // and 1 at Nyquist; a high shelf the reverse.
    static TPTSVFDesign<SampleType> shelf(EQBandType band, SampleType sampleRate, SampleType frequency,
                                          SampleType slope, SampleType gainDb) {
        const TPTSVFDesign<SampleType> refused;
        // Written so that a NaN fails every test.
        if (!std::isfinite(sampleRate) || !(sampleRate > 0) || !std::isfinite(frequency) || !(frequency > 0) ||
            !(frequency < SampleType(0.5) * sampleRate) || !std::isfinite(gainDb) || !(gainDb >= -120) ||
            !(gainDb <= 120) || !std::isfinite(slope) || !(slope >= SampleType(0.0001)) || !(slope <= 1))
            return refused;

        const SampleType A = tarnwick::exp10(gainDb / 40);
        const SampleType w0 = (frequency * SampleType(6.283185307179586)) / sampleRate;
        SampleType sinW0 = 0;
        SampleType cosW0 = 0;
        tarnwick::sincos(w0, sinW0, cosW0);
        const SampleType alpha = sinW0 / 2 * std::sqrt((A + 1 / A) * (1 / slope - 1) + 2);
        const SampleType beta = 2 * std::sqrt(A) * alpha;

        BiquadCoefficients<SampleType> biquad;
        if (band == EQBandType::LowShelf) {
            const SampleType a0 = (A + 1) + (A - 1) * cosW0 + beta;
            biquad.b0 = A * ((A + 1) - (A - 1) * cosW0 + beta) / a0;
            biquad.b1 = 2 * A * ((A - 1) - (A + 1) * cosW0) / a0;
            biquad.b2 = A * ((A + 1) - (A - 1) * cosW0 - beta) / a0;
            biquad.a1 = -2 * ((A - 1) + (A + 1) * cosW0) / a0;
            biquad.a2 = ((A + 1) + (A - 1) * cosW0 - beta) / a0;
        } else {
            const SampleType a0 = (A + 1) - (A - 1) * cosW0 + beta;
            biquad.b0 = A * ((A + 1) + (A - 1) * cosW0 + beta) / a0;
            biquad.b1 = -2 * A * ((A - 1) + (A + 1) * cosW0) / a0;
            biquad.b2 = A * ((A + 1) + (A - 1) * cosW0 - beta) / a0;
            biquad.a1 = 2 * ((A - 1) - (A + 1) * cosW0) / a0;
            biquad.a2 = ((A + 1) - (A - 1) * cosW0 - beta) / a0;
        }
        const TPTSVFDesign<SampleType> converted = biquadToTPTSVF(biquad);
        return converted.designValid ? converted : refused;
    }
};

namespace reverb {
using tarnwick::BiquadCoefficients;
using tarnwick::biquadToTPTSVF;
using tarnwick::ConventionalEQDesign;
using tarnwick::EQBandType;
using tarnwick::TPTSVFDesign;
}  // namespace reverb

}  // namespace tarnwick
