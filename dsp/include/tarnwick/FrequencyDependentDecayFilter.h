#pragma once

#include "tarnwick/FastMathGuard.h"
#include "tarnwick/ConventionalEQDesign.h"
#include "tarnwick/IntervalCertification.h"
#include "tarnwick/MathCompat.h"

#include <cmath>
#include <numbers>
#include <type_traits>

namespace tarnwick::reverb {

// Decay times (s) of three bands and the two shelf corners (Hz) between them.
template <typename SampleType>
struct ThreeBandRT60 {
    SampleType lowRT60 = 0;
    SampleType midRT60 = 0;
    SampleType highRT60 = 0;
    SampleType lowCrossoverHz = 0;
    SampleType highCrossoverHz = 0;
};

// One run-time trapezoidal state-variable section (A. Zavalishin, "The Art of
// VA Filter Design", ch. 4; the a1/a2/a3 form of A. Simper, "Linear Trapezoidal
// Integrated State Variable Filter", Cytomic 2013). A default section is the
// identity: input weight 1, the other weights 0.
struct TPTSVFSection {
    static double prototypeG() { return std::tan((std::numbers::pi * 1000.0) / 44100.0); }

    double sampleRate = 44100.0;
    double cutoffHz = 1000.0;  // atan(g)·sampleRate/pi, for information only
    double q = 1.0;            // 1/k, for information only
    double g = prototypeG();
    double k = 1.0;
    double a1 = 1.0 / (1.0 + g * (g + k));
    double a2 = g * a1;
    double a3 = g * a2;
    double ic1eq = 0.0;
    double ic2eq = 0.0;
    double inputGain = 1.0;
    double lowpassGain = 0.0;
    double bandpassGain = 0.0;
    double highpassGain = 0.0;

    // [audio thread] Zeroes the integrator states; the coefficients stay.
    void clearState() {
        ic1eq = 0.0;
        ic2eq = 0.0;
    }

    // [audio thread] no allocation. The step whose stability and magnitude
    // realizedSectionMagnitude certifies; keep the two in step.
    double processSample(double x) {
        const double t = x - ic2eq;
        const double bp = a1 * ic1eq + a2 * t;
        const double lp = ic2eq + a2 * ic1eq + a3 * t;
        ic1eq = 2.0 * bp - ic1eq;
        ic2eq = 2.0 * lp - ic2eq;
        const double hp = x - k * bp - lp;
        return inputGain * x + lowpassGain * lp + bandpassGain * bp + highpassGain * hp;
    }
};

// Per-pass decay of one feedback line in three bands: a broadband gain (the
// middle band's), then a low shelf and a high shelf. A design is put into
// service only when it is safe inside a feedback loop: a flat design (three
// equal band gains) is a plain gain in (0, 1); any other must also be proven,
// on its coefficients exactly as they run, to have both sections stable and a
// magnitude below 1 at every frequency. Designs are built on the side and
// committed whole, so a refused design leaves the filter exactly as it was.
template <typename SampleType>
class FrequencyDependentDecayFilter {
    static_assert(std::is_same_v<SampleType, double>, "the certification proves double coefficients");

public:
    struct Candidate {
        SampleType gain = 1;
        TPTSVFDesign<SampleType> lowShelf;
        TPTSVFDesign<SampleType> highShelf;
        bool isFlat = false;
    };

    SampleType sampleRate = 0;
    SampleType gain = 1;
    TPTSVFSection lowShelf;
    TPTSVFSection highShelf;
    bool isFlat = false;
    bool prepared = false;

    // [any thread] pure. sampleRate finite > 0; delaySeconds finite >= 0; the
    // three RT60s and lowCrossoverHz finite > 0; highCrossoverHz finite, above
    // lowCrossoverHz and below sampleRate/2; band gains 10^(-3 delay/RT60) in
    // (0, 1] and no more than 120 dB apart. Otherwise false and `candidate`
    // untouched.
    static bool makeCandidate(SampleType sampleRate, SampleType delaySeconds, const ThreeBandRT60<SampleType>& bands,
                              Candidate& candidate) {
        if (!std::isfinite(sampleRate) || !(sampleRate > 0) || !std::isfinite(delaySeconds) || !(delaySeconds >= 0))
            return false;
        for (const SampleType value : {bands.lowRT60, bands.midRT60, bands.highRT60, bands.lowCrossoverHz})
            if (!std::isfinite(value) || !(value > 0))
                return false;
        if (!std::isfinite(bands.highCrossoverHz) || !(bands.highCrossoverHz > bands.lowCrossoverHz) ||
            !(bands.highCrossoverHz < SampleType(0.5) * sampleRate))
            return false;

        // The per-pass factor that takes a signal down by 60 dB (10^-3) in RT60 seconds.
        const auto bandGain = [delaySeconds](SampleType rt60) { return tarnwick::exp10((-3 * delaySeconds) / rt60); };
        const SampleType gLow = bandGain(bands.lowRT60);
        const SampleType gMid = bandGain(bands.midRT60);
        const SampleType gHigh = bandGain(bands.highRT60);
        for (const SampleType bandGainValue : {gLow, gMid, gHigh})  // a gain that underflowed to 0 fails
            if (!std::isfinite(bandGainValue) || !(bandGainValue > 0) || !(bandGainValue <= 1))
                return false;

        const SampleType lowDb = 20 * std::log10(gLow / gMid);
        const SampleType highDb = 20 * std::log10(gHigh / gMid);
        if (!std::isfinite(lowDb) || !std::isfinite(highDb))
            return false;

        const TPTSVFDesign<SampleType> low =
            ConventionalEQDesign<SampleType>::shelf(EQBandType::LowShelf, sampleRate, bands.lowCrossoverHz, 1.0, lowDb);
        const TPTSVFDesign<SampleType> high = ConventionalEQDesign<SampleType>::shelf(
            EQBandType::HighShelf, sampleRate, bands.highCrossoverHz, 1.0, highDb);
        if (!low.designValid || !high.designValid)  // shelf gains beyond ±120 dB fail here
            return false;

        candidate.gain = gMid;
        candidate.lowShelf = low;
        candidate.highShelf = high;
        candidate.isFlat = (gLow == gMid && gHigh == gMid);  // exact: equal decay times are always flat
        return true;
    }

    // [main thread, not processing] First design at a rate; on success the
    // integrator states are zeroed and the filter is prepared. Accepts what
    // makeCandidate accepts, with a middle gain in (0, 1) (so a delay of 0 is
    // refused) and, unless flat, a certified design. False leaves everything as
    // it was, `prepared` included.
    bool prepare(SampleType newSampleRate, SampleType delaySeconds, const ThreeBandRT60<SampleType>& bands) {
        Candidate candidate;
        if (!makeCandidate(newSampleRate, delaySeconds, bands, candidate))
            return false;
        TPTSVFSection low;
        TPTSVFSection high;
        low.sampleRate = newSampleRate;
        high.sampleRate = newSampleRate;
        if (!buildAndCertify(candidate, low, high))
            return false;
        sampleRate = newSampleRate;
        commitDesign(candidate.gain, low, high, candidate.isFlat);
        clearState();
        prepared = true;
        return true;
    }

    // [audio thread, control rate] no allocation. Redesign at the prepared rate;
    // the same acceptance as prepare. The integrator states are kept unless the
    // filter changes between flat and shelved, when all four are zeroed. False
    // (also when not prepared) leaves everything as it was.
    bool setParameters(SampleType delaySeconds, const ThreeBandRT60<SampleType>& bands) {
        if (!prepared)
            return false;
        Candidate candidate;
        if (!makeCandidate(sampleRate, delaySeconds, bands, candidate))
            return false;
        TPTSVFSection low = lowShelf;  // keeps its own rate and its states
        TPTSVFSection high = highShelf;
        if (!buildAndCertify(candidate, low, high))
            return false;
        commitDesign(candidate.gain, low, high, candidate.isFlat);
        return true;
    }

    // Whether setParameters would give both filters the same design bit for bit
    // from the same arguments: it reads nothing but its arguments and the rates
    // the filter and its two sections were prepared at.
    static bool designsAlike(const FrequencyDependentDecayFilter& a, const FrequencyDependentDecayFilter& b) {
        return a.prepared && b.prepared && a.sampleRate == b.sampleRate &&
            a.lowShelf.sampleRate == b.lowShelf.sampleRate && a.highShelf.sampleRate == b.highShelf.sampleRate;
    }

    // [audio thread, control rate] no allocation. setParameters without its cost
    // (mostly the certification), for a caller that would pass it the arguments
    // that gave `designed` its design: when the two filters are designsAlike,
    // the result would be that design bit for bit, so it is taken over and
    // committed as setParameters commits, this filter's states kept unless the
    // flatness changes. False (not alike) leaves everything as it was.
    bool adoptDesign(const FrequencyDependentDecayFilter& designed) {
        if (!designsAlike(*this, designed))
            return false;
        TPTSVFSection low = designed.lowShelf;  // the design, with this filter's own states
        TPTSVFSection high = designed.highShelf;
        low.ic1eq = lowShelf.ic1eq;
        low.ic2eq = lowShelf.ic2eq;
        high.ic1eq = highShelf.ic1eq;
        high.ic2eq = highShelf.ic2eq;
        commitDesign(designed.gain, low, high, designed.isFlat);
        return true;
    }

    // [audio thread] Zeroes the integrator states of both sections; the design stays.
    void clearState() {
        lowShelf.clearState();
        highShelf.clearState();
    }

    // [audio thread] no allocation. An unprepared filter passes x through.
    SampleType processSample(SampleType x) {
        const SampleType y = x * gain;
        if (isFlat)
            return y;
        return highShelf.processSample(lowShelf.processSample(y));
    }

private:
    // Puts a certified design into service whole. The sections bring their
    // integrator states along; they are cleared when the filter changes between
    // flat and shelved.
    void commitDesign(SampleType newGain, const TPTSVFSection& low, const TPTSVFSection& high, bool newIsFlat) {
        const bool flatnessChanges = newIsFlat != isFlat;
        gain = newGain;
        lowShelf = low;
        highShelf = high;
        isFlat = newIsFlat;
        if (flatnessChanges)
            clearState();
    }

    // Fills the coefficients of `section` from `design` at the section's own
    // sampleRate; false when the design cannot run.
    static bool buildSection(const TPTSVFDesign<SampleType>& design, TPTSVFSection& section) {
        if (!design.designValid)
            return false;
        if (!std::isfinite(design.g) || !(design.g > 0) || !std::isfinite(design.k) || !(design.k > 0))
            return false;
        if (!std::isfinite(design.inputGain) || !std::isfinite(design.lowpassGain) ||
            !std::isfinite(design.bandpassGain) || !std::isfinite(design.highpassGain))
            return false;
        const SampleType d = (design.g + design.k) * design.g + 1;
        if (!std::isfinite(d) || !(d > 0))
            return false;
        section.g = design.g;
        section.k = design.k;
        section.a1 = 1 / d;
        section.a2 = design.g * section.a1;
        section.a3 = design.g * section.a2;
        section.cutoffHz = std::atan(design.g) * section.sampleRate / std::numbers::pi;
        section.q = 1 / design.k;
        section.inputGain = design.inputGain;
        section.lowpassGain = design.lowpassGain;
        section.bandpassGain = design.bandpassGain;
        section.highpassGain = design.highpassGain;
        return true;
    }

    static bool certified(SampleType broadbandGain, const TPTSVFSection& low, const TPTSVFSection& high) {
        detail::SquaredMagnitude N1;
        detail::SquaredMagnitude D1;
        detail::SquaredMagnitude N2;
        detail::SquaredMagnitude D2;
        return detail::realizedSectionMagnitude(low.a1, low.a2, low.a3, low.k, low.inputGain, low.lowpassGain,
                                                low.bandpassGain, low.highpassGain, N1, D1) &&
            detail::realizedSectionMagnitude(high.a1, high.a2, high.a3, high.k, high.inputGain, high.lowpassGain,
                                             high.bandpassGain, high.highpassGain, N2, D2) &&
            detail::certifyCascadeBelowUnity(broadbandGain, N1, D1, N2, D2);
    }

    // Builds both sections into the caller's copies and runs every check; the
    // caller commits only on true.
    static bool buildAndCertify(const Candidate& candidate, TPTSVFSection& low, TPTSVFSection& high) {
        if (!buildSection(candidate.lowShelf, low) || !buildSection(candidate.highShelf, high))
            return false;
        if (!(candidate.gain > 0) || !(candidate.gain < 1))
            return false;
        return candidate.isFlat || certified(candidate.gain, low, high);
    }
};

}  // namespace tarnwick::reverb
