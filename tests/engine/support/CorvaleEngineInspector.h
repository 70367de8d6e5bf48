#pragma once

#include "engine/CorvaleEngine.h"

#include <array>
#include <cstdint>

namespace corvale {

// Test-only access to an engine's private state, for tests and benchmarks that
// check what the public face does not show (derived sizes, glides, caches,
// filter designs) or that set up a state the public face cannot reach (an
// unsanitized target, a glide moved by hand, a forced redesign). Product code
// never includes it: the plug-in goes through the engine's public face.
template <typename Sample>
class CorvaleEngineInspector {
public:
    using Engine = CorvaleEngine<Sample>;

    explicit CorvaleEngineInspector(Engine& engine) : inspected(engine) {}

    typename Engine::Network& fdn() const { return inspected.fdn; }
    std::array<typename Engine::PreDelayLine, 2>& preDelayLines() const { return inspected.preDelayLines; }
    CrossfadeDelayTap& preDelayTap() const { return inspected.preDelayTap; }
    typename Engine::ModulationBank& modulation() const { return inspected.modulation; }
    std::array<typename Engine::Glide, Engine::kLineCount>& delayLimiters() const { return inspected.delayLimiters; }
    std::array<typename Engine::Glide, kCorvaleParameterCount>& parameterLimiters() const {
        return inspected.parameterLimiters;
    }
    typename Engine::LineArray& baseDelays() const { return inspected.baseDelays; }
    typename Engine::LineArray& currentDelays() const { return inspected.currentDelays; }
    std::array<double, 4>& decayCache() const { return inspected.decayCache; }
    std::array<double, 3>& compensationCache() const { return inspected.compensationCache; }
    double dryGain() const { return inspected.dryGain; }
    double wetGain() const { return inspected.wetGain; }
    double wetCompensation() const { return inspected.wetCompensation; }
    double wetCompensationTarget() const { return inspected.wetCompensationTarget; }
    double wetCompensationStep() const { return inspected.wetCompensationStep; }
    std::uint64_t controlCounter() const { return inspected.controlCounter; }

    bool updateDecay() const { return inspected.updateDecay(); }

private:
    Engine& inspected;
};

// For `inspect(*engine).fdn()`: the sample type comes from the engine.
template <typename Sample>
CorvaleEngineInspector<Sample> inspect(CorvaleEngine<Sample>& engine) {
    return CorvaleEngineInspector<Sample>(engine);
}

}  // namespace corvale
