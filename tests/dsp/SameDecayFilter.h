/*
 * Exact-equality helpers for decay-filter tests: sameFilter compares rate, gain and both flags,
 * and hands each shelf section to sameSection, which compares every coefficient, gain and
 * integrator state with ==.
 */
#pragma once

#include "tarnwick/FrequencyDependentDecayFilter.h"

namespace tarnwick::test {

// Every member equal, bit for bit (no NaN is ever stored in these).
inline bool sameSection(const reverb::TPTSVFSection& a, const reverb::TPTSVFSection& b) {
    return a.sampleRate == b.sampleRate && a.cutoffHz == b.cutoffHz && a.q == b.q && a.g == b.g && a.k == b.k &&
        a.a1 == b.a1 && a.a2 == b.a2 && a.a3 == b.a3 && a.ic1eq == b.ic1eq && a.ic2eq == b.ic2eq &&
        a.inputGain == b.inputGain && a.lowpassGain == b.lowpassGain && a.bandpassGain == b.bandpassGain &&
        a.highpassGain == b.highpassGain;
}

inline bool sameFilter(const reverb::FrequencyDependentDecayFilter<double>& a,
                       const reverb::FrequencyDependentDecayFilter<double>& b) {
    // The flags count as well, so filters with equal coefficients but different isFlat or prepared
    // values differ.
    return a.sampleRate == b.sampleRate && a.gain == b.gain && sameSection(a.lowShelf, b.lowShelf) &&
        sameSection(a.highShelf, b.highShelf) && a.isFlat == b.isFlat && a.prepared == b.prepared;
}

}  // namespace tarnwick::test
