#pragma once

#include "plugin/CorvaleBypass.h"
#include "engine/ScopedDenormalFlush.h"

#include <cmath>

// [audio thread] no allocation, no lock, no throw.
// Runs the engine once per frame and writes the outputs, with the host-bypass
// crossfade when bypass is not null.
// - Channels: input 0 is read when nIn > 0, input 1 when nIn >= 2; output 0 is
//   written when nOut > 0, output 1 when nOut >= 2; a null list or a null
//   channel pointer counts as absent (silent input, unwritten output). A mono
//   input feeds both engine inputs and both dry sides; a mono output receives
//   the mean of the two sides.
// - The engine's outputs that are not normal numbers become +0 before the
//   crossfade; the dry side is the input exactly as given, so in full bypass
//   each of two outputs carries its input bit for bit.
// - Each frame reads every input before writing any output, so in-place
//   buffers (an output aliasing an input) give the same result.
// - The bypass state (bypassed) is fixed for the call; amount moves by rampStep
//   per frame towards it.
template <typename Sample, typename Engine>
void processCorvaleChannels(Engine& engine, const Sample* const* inputs, Sample* const* outputs, int nIn, int nOut,
                            int nFrames, CorvaleBypass* bypass, bool bypassed) {
    const ScopedDenormalFlush flushDenormals;
    if (nFrames <= 0)
        return;

    const Sample* inL = (nIn > 0 && inputs) ? inputs[0] : nullptr;
    const Sample* inR = (nIn >= 2 && inputs) ? inputs[1] : nullptr;
    Sample* outL = (nOut > 0 && outputs) ? outputs[0] : nullptr;
    Sample* outR = (nOut >= 2 && outputs) ? outputs[1] : nullptr;
    const bool monoOut = nOut == 1;

    for (int i = 0; i < nFrames; ++i) {
        const Sample dryL = inL ? inL[i] : Sample(0);
        const Sample dryR = inR ? inR[i] : dryL;
        Sample wetL = 0;
        Sample wetR = 0;
        engine.processInternal(dryL, dryR, wetL, wetR);
        if (!std::isnormal(wetL))
            wetL = 0;
        if (!std::isnormal(wetR))
            wetR = 0;

        Sample mixL = wetL;
        Sample mixR = wetR;
        if (bypass) {
            // Written so that a NaN sum or difference lands on the end of the ramp.
            if (bypassed) {
                const double sum = bypass->amount + bypass->rampStep;
                bypass->amount = sum < 1.0 ? sum : 1.0;
            } else {
                const double difference = bypass->amount - bypass->rampStep;
                bypass->amount = difference > 0.0 ? difference : 0.0;
            }
            const double a = bypass->amount;
            if (a == 1.0) {
                mixL = dryL;
                mixR = dryR;
            } else if (a > 0.0) {
                mixL = wetL + (dryL - wetL) * a;
                mixR = wetR + (dryR - wetR) * a;
            }
        }

        if (outL)
            outL[i] = monoOut ? Sample(0.5) * mixL + Sample(0.5) * mixR : mixL;
        if (outR)
            outR[i] = mixR;
    }
}
