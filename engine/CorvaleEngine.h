#pragma once

#include "engine/CorvaleParameterBounds.h"
#include "engine/CorvaleParameters.h"
#include "engine/CrossfadeDelayTap.h"
#include "engine/DCBlocker.h"

#include "tarnwick/CircularDelayBuffer.h"
#include "tarnwick/Diffuser.h"
#include "tarnwick/FeedbackDelayNetwork.h"
#include "tarnwick/FrequencyDependentDecayFilter.h"
#include "tarnwick/MathCompat.h"
#include "tarnwick/SmoothedStochasticModulationBank.h"

#include <array>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <type_traits>

namespace corvale {

template <typename Sample>
class CorvaleEngineInspector;

// The stereo reverb: pre-delay with crossfaded taps, DC blocking, two allpass
// diffuser chains and an eight-line feedback delay network with modulated reads
// and frequency-dependent decay, then width and an equal-power dry/wet mix.
// One stereo frame per processInternal call. Parameter work happens at a control
// rate of one step per kControlFrame samples; in between everything moves by
// fixed per-sample increments.
//
// The public face is what the plug-in needs: prepare, reset, one frame at a
// time, and three members it uses directly: it writes targetParameters and
// reads prepared and sampleRate. The types, fixed tables and constants are
// public too. The rest of the state is private; tests reach it through
// CorvaleEngineInspector (tests/engine/support), a friend for nothing else.
// Never copied or moved once constructed. Allocates only in prepare.
template <typename Sample>
class CorvaleEngine {
    static_assert(std::is_same_v<Sample, double>, "the engine runs in double precision only");

public:
    static constexpr std::size_t kLineCount = 8;
    static constexpr std::size_t kStageCount = 4;
    // Field indices in parameter order, for the glides read by name.
    static constexpr std::size_t kDecayIndex = 2;
    static constexpr std::size_t kLowDecayIndex = 3;
    static constexpr std::size_t kHighDecayIndex = 4;
    static constexpr std::size_t kMotionIndex = 5;
    static constexpr std::size_t kWidthIndex = 6;
    static constexpr std::size_t kMixIndex = 7;
    static_assert(kCorvaleParameterFields[kDecayIndex] == &CorvaleParameters::decay &&
                  kCorvaleParameterFields[kLowDecayIndex] == &CorvaleParameters::lowDecay &&
                  kCorvaleParameterFields[kHighDecayIndex] == &CorvaleParameters::highDecay &&
                  kCorvaleParameterFields[kMotionIndex] == &CorvaleParameters::motion &&
                  kCorvaleParameterFields[kWidthIndex] == &CorvaleParameters::width &&
                  kCorvaleParameterFields[kMixIndex] == &CorvaleParameters::mix);

    using LinearRead = tarnwick::delay::LinearInterpolation<double>;
    using CubicRead = tarnwick::delay::CubicHermiteInterpolation<double>;
    using Network = tarnwick::reverb::FeedbackDelayNetwork<kLineCount, double, 2, 2,
                                                           tarnwick::reverb::NormalizedHadamardMix<kLineCount, double>,
                                                           tarnwick::reverb::CorvaleDecay, CubicRead>;
    using StereoDiffuser = tarnwick::reverb::Diffuser<double, kStageCount, LinearRead>;
    using PreDelayLine = tarnwick::delay::CircularDelayBuffer<double, LinearRead>;
    using ModulationBank = tarnwick::reverb::SmoothedStochasticModulationBank<kLineCount, double>;
    using Glide = tarnwick::reverb::SlewLimitedValue;
    using StageConfiguration = tarnwick::reverb::DiffuserStageConfiguration<double>;
    using LineArray = std::array<double, kLineCount>;
    using GainMatrix = std::array<LineArray, 2>;

    // ---- fixed tables ----
    static constexpr LineArray kBaseDelaySeconds{0.0297, 0.0371, 0.0411, 0.0437, 0.0531, 0.0613, 0.0677, 0.0719};
    // The double nearest to 1/sqrt(8); 1.0 / std::sqrt(8.0) rounds to ...373 and
    // changes the output.
    static constexpr double kLineGain = 0.3535533905932738;
    static constexpr GainMatrix kInputGains{{
        {kLineGain, kLineGain, kLineGain, kLineGain, -kLineGain, -kLineGain, -kLineGain, -kLineGain},
        {kLineGain, -kLineGain, kLineGain, -kLineGain, kLineGain, -kLineGain, kLineGain, -kLineGain},
    }};
    static constexpr GainMatrix kOutputGains{{
        {kLineGain, -kLineGain, kLineGain, kLineGain, -kLineGain, kLineGain, -kLineGain, -kLineGain},
        {kLineGain, kLineGain, -kLineGain, kLineGain, kLineGain, -kLineGain, -kLineGain, -kLineGain},
    }};
    // Each side has its own stage delays, so the two diffusers smear the
    // channels differently and decorrelate them; the gains alternate in sign.
    static constexpr std::array<StageConfiguration, kStageCount> kLeftDiffuserStages{
        {{0.0047, 0.0, 0.7}, {0.0063, 0.0, -0.65}, {0.0089, 0.0, 0.6}, {0.0121, 0.0, -0.55}}};
    static constexpr std::array<StageConfiguration, kStageCount> kRightDiffuserStages{
        {{0.0051, 0.0, 0.7}, {0.0069, 0.0, -0.65}, {0.0097, 0.0, 0.6}, {0.0131, 0.0, -0.55}}};

    // ---- constants ----
    static constexpr double kMinSampleRate = 8000.0;
    static constexpr double kMaxSampleRate = 384000.0;
    static constexpr double kModulationHeadroomSeconds = 0.002;
    static constexpr double kMaxPreDelaySeconds = 0.2;
    static constexpr double kPreDelayCrossfadeSeconds = 0.03;
    static constexpr double kDcBlockerCutoffHz = 5.0;
    static constexpr double kModulationDepthSeconds = 0.001;
    static constexpr double kMinHoldSeconds = 0.7;
    static constexpr double kMinHoldStepSeconds = 0.07;
    static constexpr double kMaxHoldSeconds = 1.9;
    static constexpr double kMaxHoldStepSeconds = 0.1;
    static constexpr double kModulationSlew = 0.001;                   // samples per sample
    static constexpr std::uint32_t kModulationSeedBase = 0x43565242u;  // 'CVRB'
    static constexpr std::uint32_t kModulationSeedStep = 0x9E3779B9u;  // 2^32 / golden ratio
    static constexpr double kParameterGlideFirstStep = 0.001;
    // -6 * ln(10) * 0.0507 rounded once; the step-by-step product in double is
    // ...888, one unit in the last place away.
    static constexpr double kSizeCompensationExponent = -0.7004463852887887;
    static constexpr double kMixAngleFactor = 0.015707963267948967;  // pi / 200
    static constexpr std::uint64_t kControlFrame = 64;
    static constexpr double kControlFrameReciprocal = 0.015625;  // 1 / 64
    static constexpr double kParameterGlideSeconds = 0.02;
    static constexpr double kDelayGlideSeconds = 0.2;
    static constexpr double kStepFloorFactor = 0x1.0p-52;
    static constexpr double kLowCrossoverHz = 250.0;
    static constexpr double kHighCrossoverHz = 4000.0;
    static constexpr double kHighCrossoverRatio = 0.4;
    static constexpr double kWetScale = 0.55;
    static constexpr double kMinNormal = 2.2250738585072014e-308;
    static constexpr double kMaxInputMagnitude = 1.3407807929942596e154;  // largest double below 2^512

    // An unprepared engine: it passes its input through until prepare succeeds.
    CorvaleEngine() = default;
    CorvaleEngine(const CorvaleEngine&) = delete;
    CorvaleEngine& operator=(const CorvaleEngine&) = delete;
    CorvaleEngine(CorvaleEngine&&) = delete;
    CorvaleEngine& operator=(CorvaleEngine&&) = delete;

    // [main thread, not processing] may allocate
    // Rebuilds everything for a rate within [8000, 384000] Hz, then resets. Any
    // refusal returns false and leaves the engine unprepared (a rate refused
    // outright changes nothing else, not even sampleRate). targetParameters must
    // hold sanitized values. An allocation failure propagates.
    bool prepare(double newSampleRate);

    // [main thread, not processing] no allocation
    // Silence, every glide at its target, decay filters redesigned. Does nothing
    // on an unprepared engine; leaves it unprepared when the decay design fails.
    void reset();

    // [audio thread] no allocation, no lock, no throw
    // One stereo frame. Always writes both outputs; never writes a non-normal
    // number (it becomes +0).
    void processInternal(Sample inL, Sample inR, Sample& outL, Sample& outR);

private:
    friend class CorvaleEngineInspector<Sample>;
    using DecayFilter = tarnwick::reverb::FrequencyDependentDecayFilter<double>;

    // ---- members, in this order (destruction releases the pre-delay lines,
    // then the diffusers' stages, then the network's lines). The three the
    // plug-in uses are public where they stand rather than gathered in one
    // section, so the order stays the one the engine is described in. ----
    Network fdn;
    std::array<StereoDiffuser, 2> diffusers;
    std::array<DCBlocker, 2> dcBlockers;
    std::array<PreDelayLine, 2> preDelayLines;
    CrossfadeDelayTap preDelayTap;
    ModulationBank modulation;
    std::array<Glide, kLineCount> delayLimiters;
    std::array<Glide, kCorvaleParameterCount> parameterLimiters;
    LineArray baseDelays{};
    LineArray currentDelays{};
    LineArray modulationOffsets{};
    std::array<double, 4> decayCache{};

public:
    // [set-up thread before prepare and reset, audio thread between frames]
    // The values the glides move towards; the next control step, prepare or
    // reset acts on them. Every store comes through CorvaleParameters::sanitized
    // with these very targets as the fallback, so they always hold finite values
    // within their bounds (prepare refuses others).
    CorvaleParameters targetParameters = kDefaultParameters;

private:
    CorvaleParameters appliedParameters = kDefaultParameters;

public:
    // The rate of the last prepare that got past the rate check; 0 before any.
    // Read, never written, from outside.
    double sampleRate = 0.0;

private:
    double mixCache = 0.0;
    double dryGain = 0.0;
    double wetGain = 0.0;
    double wetCompensation = 1.0;
    double wetCompensationTarget = 1.0;
    double wetCompensationStep = 0.0;
    std::array<double, 3> compensationCache{};
    std::uint64_t controlCounter = 0;

public:
    // The last prepare succeeded and no reset since has failed its decay
    // design; false means processInternal passes its input through. Read,
    // never written, from outside.
    bool prepared = false;

private:
    // [audio thread] the control step, run on the first sample of every frame.
    void applyControls();

    // [audio thread or reset] Redesigns all 16 decay filters, all or nothing,
    // when the glided decays or the size target moved. False: a design failed
    // and nothing changed.
    bool updateDecay();

    // [audio thread or reset] New wet compensation target when its inputs moved;
    // returns whether it recomputed.
    bool updateWetCompensationTarget();

    // One sample of a glide. A glide at its target, bit for bit, would only be
    // set to that target again by advance (its values and step are always
    // finite), so it is left alone: most glides rest most of the time.
    static void advanceGlide(Glide& glide) {
        if (std::bit_cast<std::uint64_t>(glide.currentValue) != std::bit_cast<std::uint64_t>(glide.targetValue))
            glide.advance();
    }

    // Sends a configured glide to `value`, to arrive in glideSamples samples from
    // wherever it stands; stepFloor keeps a tiny change from getting a step the
    // glide would refuse. A NaN distance keeps the old step, as would setMaxStep.
    static void retargetGlide(Glide& glide, double value, double glideSamples, double stepFloor) {
        if (!glide.configured)
            return;
        const double delta = value - glide.currentValue;
        if (delta != 0.0 && delta == delta) {
            double step = std::fabs(delta) / glideSamples;
            if (stepFloor > step)
                step = stepFloor;
            glide.setMaxStep(step);
        }
        glide.retarget(value);
    }

    static double sanitizeInput(double x) {
        const double magnitude = std::fabs(x);
        return (magnitude >= kMinNormal && magnitude <= kMaxInputMagnitude) ? x : 0.0;
    }

    void setMixGains(double mix) {
        mixCache = mix;
        if (mix == 0.0) {
            dryGain = 1.0;
            wetGain = 0.0;
        } else if (mix == 100.0) {
            dryGain = 0.0;
            wetGain = 1.0;
        } else {
            tarnwick::sincos(mix * kMixAngleFactor, wetGain, dryGain);
        }
    }

    // One channel's pre-delay, DC blocker and diffuser; false when the path failed
    // (its wet signal is then dropped for this sample).
    bool processChannel(std::size_t channel, double input, const CrossfadeDelayTap::Weights& tap, double& diffused);
};

template <typename Sample>
bool CorvaleEngine<Sample>::prepare(double newSampleRate) {
    prepared = false;
    // Written to reject NaN as well: every comparison with NaN is false.
    if (!(newSampleRate >= kMinSampleRate && newSampleRate <= kMaxSampleRate))
        return false;
    sampleRate = newSampleRate;

    std::array<std::uint64_t, kLineCount> capacities{};
    for (std::size_t i = 0; i < kLineCount; ++i) {
        baseDelays[i] = kBaseDelaySeconds[i] * sampleRate;
        // The glide reaches 2x the base delay and the modulation at most
        // 2 * depth = kModulationHeadroomSeconds; plus the cubic read's two samples.
        capacities[i] = static_cast<std::uint64_t>(
            std::ceil((2.0 * baseDelays[i] + kModulationHeadroomSeconds * sampleRate) + 2.0));
    }
    if (!fdn.prepare(sampleRate, baseDelays, capacities))
        return false;
    fdn.inputGains = kInputGains;
    fdn.outputGains = kOutputGains;

    if (!diffusers[0].prepare(sampleRate, kLeftDiffuserStages, kStageCount))
        return false;
    if (!diffusers[1].prepare(sampleRate, kRightDiffuserStages, kStageCount))
        return false;

    const auto preDelayCapacity = static_cast<std::uint64_t>(std::ceil(kMaxPreDelaySeconds * sampleRate));
    for (std::size_t channel = 0; channel < 2; ++channel) {
        if (!dcBlockers[channel].configure(sampleRate, kDcBlockerCutoffHz))
            return false;
        if (!preDelayLines[channel].configure(preDelayCapacity))
            return false;
    }

    if (!preDelayTap.configure(kMaxPreDelaySeconds * sampleRate, (targetParameters.preDelay * 0.001) * sampleRate,
                               static_cast<std::uint64_t>(kPreDelayCrossfadeSeconds * sampleRate)))
        return false;

    std::array<tarnwick::reverb::StochasticModulationConfiguration<double>, kLineCount> modulationConfigurations{};
    for (std::size_t i = 0; i < kLineCount; ++i) {
        const auto line = static_cast<double>(i);
        auto& configuration = modulationConfigurations[i];
        configuration.depthSamples = kModulationDepthSeconds * sampleRate;
        configuration.minHoldSeconds = line * kMinHoldStepSeconds + kMinHoldSeconds;
        configuration.maxHoldSeconds = line * kMaxHoldStepSeconds + kMaxHoldSeconds;
        configuration.slewPerSample = kModulationSlew;
        configuration.seed =
            static_cast<std::uint32_t>(kModulationSeedBase + static_cast<std::uint32_t>(i) * kModulationSeedStep);

        const double b = baseDelays[i];
        const double firstStep = b * 0.000001;
        if (!delayLimiters[i].configure(0.5 * b, 2.0 * b, b, firstStep > 0.001 ? firstStep : 0.001))
            return false;
    }
    if (!modulation.configure(modulationConfigurations) || !modulation.prepare(sampleRate))
        return false;

    for (std::size_t k = 0; k < kCorvaleParameterCount; ++k) {
        const CorvaleParameterBound& bound = kCorvaleParameterBounds[k];
        if (!parameterLimiters[k].configure(bound.lowerBound, bound.upperBound,
                                            targetParameters.*kCorvaleParameterFields[k], kParameterGlideFirstStep))
            return false;
    }

    prepared = true;
    reset();
    return prepared;
}

template <typename Sample>
void CorvaleEngine<Sample>::reset() {
    if (!prepared)
        return;
    fdn.reset();
    for (std::size_t channel = 0; channel < 2; ++channel) {
        diffusers[channel].reset();
        dcBlockers[channel].reset();
        preDelayLines[channel].reset();
    }
    preDelayTap.reset((0.001 * targetParameters.preDelay) * sampleRate);
    modulation.reset();
    modulationOffsets.fill(0.0);

    for (std::size_t k = 0; k < kCorvaleParameterCount; ++k)
        parameterLimiters[k].reset(targetParameters.*kCorvaleParameterFields[k]);
    const double ratio = targetParameters.size * 0.01;
    for (std::size_t i = 0; i < kLineCount; ++i) {
        delayLimiters[i].reset(baseDelays[i] * ratio);
        currentDelays[i] = delayLimiters[i].currentValue;
    }
    appliedParameters = targetParameters;
    decayCache.fill(-1.0);  // no real input equals -1, so the redesign below always runs
    controlCounter = 0;
    prepared = updateDecay();

    compensationCache.fill(-1.0);
    updateWetCompensationTarget();
    wetCompensation = wetCompensationTarget;
    wetCompensationStep = 0.0;

    setMixGains(targetParameters.mix);
}

template <typename Sample>
void CorvaleEngine<Sample>::applyControls() {
    wetCompensation = wetCompensationTarget;  // the previous ramp lands exactly on its target
    wetCompensationStep = 0.0;

    const CorvaleParameters target = targetParameters;
    const CorvaleParameters applied = appliedParameters;
    const double parameterGlideSamples = sampleRate * kParameterGlideSeconds;
    for (std::size_t i = 0; i < kCorvaleParameterCount; ++i) {
        const double value = target.*kCorvaleParameterFields[i];
        if (value == applied.*kCorvaleParameterFields[i])
            continue;
        // Reach the target in 20 ms from wherever the glide stands.
        retargetGlide(parameterLimiters[i], value, parameterGlideSamples,
                      kCorvaleParameterBounds[i].upperBound * kStepFloorFactor);
    }

    if (target.preDelay != applied.preDelay && preDelayTap.configured)
        preDelayTap.requestDelay((0.001 * target.preDelay) * sampleRate);

    if (target.size != applied.size) {
        const double scale = target.size * 0.01;
        const double delayGlideSamples = sampleRate * kDelayGlideSeconds;
        for (std::size_t i = 0; i < kLineCount; ++i) {
            const double b = baseDelays[i];
            retargetGlide(delayLimiters[i], scale * b, delayGlideSamples, (b + b) * kStepFloorFactor);
        }
    }

    appliedParameters = targetParameters;
    updateDecay();  // a failed redesign is retried next frame: the cache still differs
    if (updateWetCompensationTarget())
        wetCompensationStep = (wetCompensationTarget - wetCompensation) * kControlFrameReciprocal;
}

template <typename Sample>
bool CorvaleEngine<Sample>::updateWetCompensationTarget() {
    const double ratio = currentDelays[0] / baseDelays[0];
    const double d = parameterLimiters[kDecayIndex].currentValue;
    const double h = parameterLimiters[kHighDecayIndex].currentValue * 0.01;
    if (ratio == compensationCache[0] && d == compensationCache[1] && h == compensationCache[2])
        return false;
    double target = 1.0;
    if (ratio != 1.0) {
        // Energy of an exponential decay over a line ratio times as long,
        // normalised to the base size; expm1 keeps the small-exponent case exact.
        const double t = kSizeCompensationExponent / (std::sqrt(h) * d);
        target = std::sqrt(std::expm1(ratio * t) / std::expm1(t));
    }
    wetCompensationTarget = target;
    compensationCache = {ratio, d, h};
    return true;
}

template <typename Sample>
bool CorvaleEngine<Sample>::updateDecay() {
    const double d = parameterLimiters[kDecayIndex].currentValue;
    const double l = parameterLimiters[kLowDecayIndex].currentValue;
    const double h = parameterLimiters[kHighDecayIndex].currentValue;
    const double z = targetParameters.size;  // the raw target: the lines glide there
    if (d == decayCache[0] && l == decayCache[1] && h == decayCache[2] && z == decayCache[3])
        return true;

    const double highCrossover = sampleRate * kHighCrossoverRatio;
    tarnwick::reverb::ThreeBandRT60<double> bands{};
    bands.lowRT60 = (d * l) * 0.01;
    bands.midRT60 = d;
    bands.highRT60 = (d * h) * 0.01;
    bands.lowCrossoverHz = kLowCrossoverHz;
    bands.highCrossoverHz = highCrossover < kHighCrossoverHz ? highCrossover : kHighCrossoverHz;  // NaN: 4000

    // Design on a copy and commit all 16 filters at once, so the network never
    // runs a half-redesigned set. The states travel with the copies.
    auto decays = fdn.decays;
    for (std::size_t i = 0; i < kLineCount; ++i) {
        const double delaySeconds = ((z * 0.01) * baseDelays[i]) / sampleRate;
        // Each filter of the cascade covers half of the line's delay.
        const double half = delaySeconds * 0.5;
        DecayFilter& first = decays[i].cascade[0];
        DecayFilter& second = decays[i].cascade[1];
        if (!first.setParameters(half, bands))
            return false;
        // Both filters get the same arguments: the second takes the first's
        // design over when it would repeat it bit for bit.
        if (!second.adoptDesign(first) && !second.setParameters(half, bands))
            return false;
    }
    fdn.decays = decays;
    decayCache = {d, l, h, z};
    return true;
}

template <typename Sample>
bool CorvaleEngine<Sample>::processChannel(std::size_t channel, double input, const CrossfadeDelayTap::Weights& tap,
                                           double& diffused) {
    PreDelayLine& line = preDelayLines[channel];
    line.writeSample(input);  // refused by an unconfigured line; its reads then fail too
    double a = 0.0;
    double b = 0.0;
    bool ok = line.read(tap.fromDelay, a);
    // Outside a crossfade both reads are at one delay: the second would return
    // the same value (or fail the same way), so it is taken from the first.
    if (tap.toDelay == tap.fromDelay)
        b = a;
    else
        ok = line.read(tap.toDelay, b) && ok;
    const double p = a * tap.fromWeight + b * tap.toWeight;
    const double y = dcBlockers[channel].processSample(p);
    if (!diffusers[channel].processSample(y, diffused)) {
        diffused = y;
        return false;
    }
    return ok;
}

template <typename Sample>
void CorvaleEngine<Sample>::processInternal(Sample inL, Sample inR, Sample& outL, Sample& outR) {
    inL = sanitizeInput(inL);
    inR = sanitizeInput(inR);
    if (!prepared) {
        outL = inL;
        outR = inR;
        return;
    }

    if (controlCounter == 0)
        applyControls();
    controlCounter = (controlCounter + 1) % kControlFrame;
    wetCompensation = wetCompensationStep + wetCompensation;

    for (Glide& glide : parameterLimiters)
        advanceGlide(glide);
    const double mix = parameterLimiters[kMixIndex].currentValue;
    if (!(mix == mixCache))
        setMixGains(mix);

    // 0 at 0 %, 0.5 at 50 %, 2 at 100 %: gentle at first, then doubling the depth.
    const double m = parameterLimiters[kMotionIndex].currentValue * 0.01;
    double f = (m + m) + (-1.0);
    f = f > 0.0 ? f : 0.0;
    f = f * f;
    const double motionFactor = f + m;

    const auto& offsets = modulation.processSample();
    for (std::size_t i = 0; i < kLineCount; ++i)
        modulationOffsets[i] = offsets[i];
    LineArray fdnOffsets;
    for (std::size_t i = 0; i < kLineCount; ++i) {
        advanceGlide(delayLimiters[i]);
        currentDelays[i] = delayLimiters[i].currentValue;
        fdnOffsets[i] = modulationOffsets[i] * motionFactor + (currentDelays[i] - baseDelays[i]);
    }

    const CrossfadeDelayTap::Weights tap = preDelayTap.nextWeights();
    double dL = 0.0;
    double dR = 0.0;
    const bool leftOk = processChannel(0, inL, tap, dL);
    const bool rightOk = processChannel(1, inR, tap, dR);

    double wL = 0.0;
    double wR = 0.0;
    if (leftOk && rightOk) {
        std::array<double, 2> wet{};
        if (fdn.process(std::array<double, 2>{dL, dR}, fdnOffsets, wet)) {
            wL = wet[0];
            wR = wet[1];
        }
    }

    const double width = parameterLimiters[kWidthIndex].currentValue;
    const double mid = 0.5 * wL + 0.5 * wR;
    const double side = ((0.5 * wL - 0.5 * wR) * width) * 0.01;
    const double g = (wetGain * kWetScale) * wetCompensation;
    const double left = inL * dryGain + (mid + side) * g;
    const double right = inR * dryGain + (mid - side) * g;
    outL = std::isnormal(left) ? left : 0.0;
    outR = std::isnormal(right) ? right : 0.0;
}

}  // namespace corvale
