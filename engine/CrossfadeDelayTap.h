#pragma once

#include "tarnwick/FastMathGuard.h"

#include <cmath>
#include <cstdint>

namespace corvale {

// Where the engine reads its pre-delay lines. A delay change never moves a read
// position (that would pitch-shift and click): the tap reads at the old and the
// new delay and crossfades linearly between the two reads over crossfadeLength
// samples. A request that arrives during a crossfade waits in one pending slot,
// the latest replacing any earlier one, and starts when the running fade ends.
// Delays are in samples, fractions allowed.
class CrossfadeDelayTap {
public:
    struct Weights {
        double fromDelay;
        double toDelay;
        double fromWeight;
        double toWeight;  // fromWeight + toWeight == 1
    };

    double minDelay = 0.0;
    double maxDelay = 0.0;
    double initialDelay = 0.0;
    double currentDelay = 0.0;
    double fromDelay = 0.0;
    double toDelay = 0.0;
    double pendingDelay = 0.0;
    std::uint64_t crossfadeLength = 2;
    std::uint64_t activeLength = 2;
    std::uint64_t crossfadePosition = 0;
    bool configured = false;
    bool crossfading = false;
    bool pending = false;

    // [main thread, not processing]
    // maxDelay and initialDelay finite and >= 0 (-0 allowed) with initialDelay <=
    // maxDelay, and 2 <= crossfadeLength <= 2^53 + 1; else false and nothing
    // changes. Success restarts the tap idle at initialDelay.
    bool configure(double newMaxDelay, double newInitialDelay, std::uint64_t newCrossfadeLength) {
        if (!isValidDelay(newMaxDelay))
            return false;
        if (newCrossfadeLength < 2 || newCrossfadeLength > (std::uint64_t{1} << 53) + 1)
            return false;
        if (!(newInitialDelay <= newMaxDelay) || !isValidDelay(newInitialDelay))
            return false;
        minDelay = 0.0;
        maxDelay = newMaxDelay;
        crossfadeLength = newCrossfadeLength;
        configured = true;
        initialDelay = currentDelay = fromDelay = toDelay = pendingDelay = newInitialDelay;
        activeLength = crossfadeLength;
        crossfadePosition = 0;
        crossfading = pending = false;
        return true;
    }

    // [main thread, not processing]
    // Idle at delay with nothing pending; ignored (a running crossfade included)
    // unless configured and delay lies within [minDelay, maxDelay].
    void reset(double delay) {
        if (!acceptsDelay(delay))
            return;
        currentDelay = fromDelay = toDelay = pendingDelay = delay;
        crossfadePosition = 0;
        crossfading = pending = false;
    }

    // [audio thread] no allocation
    // Ignored unless configured and delay lies within [minDelay, maxDelay].
    void requestDelay(double delay) {
        if (!acceptsDelay(delay))
            return;
        if (crossfading) {
            // Asking for where the running fade already goes drops a waiting request.
            pending = delay != toDelay;
            pendingDelay = delay;
            return;
        }
        pending = false;
        pendingDelay = delay;
        if (delay == currentDelay)
            return;
        startCrossfade(delay);
    }

    // [audio thread] no allocation
    // The two reads and their weights for this sample; advances the crossfade.
    // A fade of length L gives toWeight 0, 1/(L-1), ..., 1 over exactly L samples.
    Weights nextWeights() {
        if (!configured)
            return {0.0, 0.0, 1.0, 0.0};
        if (!crossfading) {
            if (!pending)
                return {currentDelay, currentDelay, 1.0, 0.0};
            pending = false;
            startCrossfade(pendingDelay);
        }
        const double toWeight = static_cast<double>(crossfadePosition) / static_cast<double>(activeLength - 1);
        const Weights weights{fromDelay, toDelay, 1.0 - toWeight, toWeight};
        if (crossfadePosition + 1 < activeLength) {
            ++crossfadePosition;
        } else {
            currentDelay = toDelay;
            crossfading = false;
            crossfadePosition = 0;
        }
        return weights;
    }

private:
    // Finite and not negative; -0 passes.
    static bool isValidDelay(double delay) { return std::isfinite(delay) && delay >= 0.0; }

    bool acceptsDelay(double delay) const {
        return configured && std::isfinite(delay) && minDelay <= delay && delay <= maxDelay;
    }

    void startCrossfade(double delay) {
        fromDelay = currentDelay;
        toDelay = delay;
        activeLength = crossfadeLength;
        crossfadePosition = 0;
        crossfading = true;
    }
};

}  // namespace corvale
