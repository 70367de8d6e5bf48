#pragma once

#include "plugin/CorvaleBypass.h"
#include "engine/CorvaleEngine.h"
#include "engine/CorvaleParameters.h"
#include "plugin/CorvaleParams.h"
#include "vst3/IPlugVST3.h"

#include <array>
#include <atomic>

// The Corvale Reverb plug-in: eight parameters, six factory presets, the
// reverb engine, the host-bypass crossfade and the validate-first state
// restore.
class Corvale final : public iplug::IPlugVST3 {
public:
    // Gives a new instance its editor (graphics factory and layout). Set by
    // whatever links the editor, before it makes instances: the bundle when
    // the module loads, and the tools and tests that open the editor. Unset,
    // instances have no editor and offer the host no view.
    using EditorFactory = void (*)(Corvale& plugin);
    static void SetEditorFactory(EditorFactory factory);

    // [main thread, under the factory's creation lock] may allocate.
    explicit Corvale(const iplug::InstanceInfo& info);
    ~Corvale() override = default;

    using iplug::IPlugVST3::OnParamChange;
    // [either thread] atomics only. Publishes parameter paramIdx's value,
    // clamped to its bounds; an index outside 0..7 or a non-finite value
    // changes nothing.
    void OnParamChange(int paramIdx) override;

    // [main thread] Validates all eight values at startPos, then applies them
    // and notifies each parameter. Returns startPos + 64, or -1 with nothing
    // changed.
    int UnserializeState(const iplug::IByteChunk& chunk, int startPos) override;
    bool RestoresStateTransactionally() const override { return true; }
    bool HandlesHostBypassInternally() const override { return true; }

    // [no block runs] may allocate (engine preparation).
    void OnActivate(bool active) override;
    // [no block runs; main or audio thread] no allocation.
    void OnReset() override;
    // [audio thread] no allocation, no lock, no throw.
    void ProcessBlock(double** inputs, double** outputs, int nFrames) override;
    // [audio thread] The whole block under flush-to-zero and
    // denormals-are-zero, the 32-bit conversions included.
    void RunInProcessingMode(void (*work)(void* context), void* context) override;

    // A snapshot of the published record, one relaxed load per field.
    corvale::CorvaleParameters GetPublishedParameters() const;
    const corvale::CorvaleEngine<double>& GetEngine() const { return mEngine; }
    const CorvaleBypass& GetBypassRecord() const { return mBypass; }

private:
    // [no block runs] may allocate.
    void prepareEngine();
    // The published values, sanitised against the engine's current targets.
    void updateEngineTargets();
    void snapBypassRamp();

    // The last accepted value of every parameter, natural units, EParams order.
    // Written on the audio thread (automation) and the main thread (edits,
    // presets, restores): each element is one relaxed atomic, as cheap as a
    // plain 64-bit store but free of a data race.
    std::array<std::atomic<double>, kNumParams> mPublishedParameters;
    corvale::CorvaleEngine<double> mEngine;
    CorvaleBypass mBypass;
};
