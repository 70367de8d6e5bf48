/*
 * Builds the plug-in instance. Its configuration comes from the product header, and its parameters
 * and factory presets come from the parameter table. OnParamChange, called from either thread,
 * clamps each value and stores it in mPublishedParameters. Every block, reset and activation
 * copies that snapshot into the engine's targets before the engine runs. Activation prepares or
 * resets the engine and sets the tail length; reset only clears the engine; both snap the bypass
 * crossfade to its end. An instance gets an editor only when SetEditorFactory stored a factory
 * before the instance was built.
 */
#include "plugin/Corvale.h"

#include "plugin/CorvaleParamSetup.h"
#include "plugin/CorvaleProcessing.h"
#include "plugin/CorvaleProduct.h"
#include "iplug/IPlugConstants.h"
#include "engine/ScopedDenormalFlush.h"

#include <cmath>
#include <cstddef>
#include <cstdint>

namespace {

// The build fails if the engine's accepted rate range ever differs from the range the product
// header gives, since the header's range decides where the plug-in processes instead of passing
// its input through dry.
static_assert(corvale::CorvaleEngine<double>::kMinSampleRate == corvale_product::kMinSampleRateHz &&
                  corvale::CorvaleEngine<double>::kMaxSampleRate == corvale_product::kMaxSampleRateHz,
              "the engine runs at the sample rates the product header gives");

// Stays null until SetEditorFactory stores a factory. That release store pairs with the acquire
// loads in makeConfig and the constructor, so an instance built afterwards sees the stored
// function.
std::atomic<Corvale::EditorFactory> sEditorFactory{nullptr};

// "major.minor.patch" as the framework's vendor version: major in the upper 16
// bits, minor in the next byte, patch in the lowest.
constexpr int vendorVersionOf(const char* version) {
    int parts[3] = {0, 0, 0};
    // Each digit extends the current part by one decimal place, and each dot moves on to the next
    // part; digits after a third dot are dropped. Tracing "1.2.3": the parts become 1, 2 and 3,
    // and the result is 0x10000 | 0x200 | 0x3 = 0x00010203.
    for (int part = 0; *version != '\0'; ++version) {
        if (*version == '.')
            ++part;
        else if (part < 3)
            parts[part] = parts[part] * 10 + (*version - '0');
    }
    // The three fields stay separate only while minor and patch are each below 256.
    return (parts[0] << 16) | (parts[1] << 8) | parts[2];
}
static_assert(vendorVersionOf("4.0.0") == 0x00040000 && vendorVersionOf("1.2.3") == 0x00010203);

// Runs in the constructor's base-class initializer, before any member or parameter exists, so it
// reads only product constants and whether an editor factory is set.
iplug::Config makeConfig() {
    namespace product = corvale_product;
    iplug::Config config;
    config.nParams = kNumParams;
    config.nPresets = kNumPresets;
    config.channelIOStr = product::kChannelLayouts;
    config.pluginName = product::kProductName;
    config.productName = product::kProductName;
    config.mfrName = product::kVendorName;
    config.vendorVersion = vendorVersionOf(product::kVersion);
    // fourCharCode packs the product and vendor four-character codes, and the results become the
    // framework's integer IDs.
    config.uniqueID = static_cast<int>(Steinberg::fourCharCode(product::kProductCode));
    config.mfrID = static_cast<int>(Steinberg::fourCharCode(product::kVendorCode));
    config.latency = 0;
    config.plugDoesMidiIn = false;
    config.plugDoesMidiOut = false;
    config.plugDoesMPE = false;
    config.plugDoesChunks = false;
    config.plugType = 0;
    // Present when the module gives instances an editor (a build without the
    // editor offers hosts no view).
    config.plugHasUI = sEditorFactory.load(std::memory_order_acquire) != nullptr;
    config.plugWidth = product::kEditorWidth;
    config.plugHeight = product::kEditorHeight;
    config.plugHostResize = product::kEditorHostResize;
    config.plugMinWidth = product::kEditorMinWidth;
    config.plugMaxWidth = product::kEditorMaxWidth;
    config.plugMinHeight = product::kEditorMinHeight;
    config.plugMaxHeight = product::kEditorMaxHeight;
    config.bundleID = product::kBundleId;
    config.appGroupID = product::kAppGroupId;
    return config;
}

// Only Decay gets an exponential taper; every other parameter moves linearly across its range.
iplug::IParam::EShape shapeOf(int paramIdx) {
    return paramIdx == kDecay ? iplug::IParam::EShape::kExponential : iplug::IParam::EShape::kLinear;
}

// Pre-delay reports milliseconds, Decay seconds and all the others percent, which matches the unit
// labels in the parameter table.
iplug::IParam::EParamUnit unitOf(int paramIdx) {
    if (paramIdx == kPreDelay)
        return iplug::IParam::kUnitMilliseconds;
    if (paramIdx == kDecay)
        return iplug::IParam::kUnitSeconds;
    return iplug::IParam::kUnitPercentage;
}

}  // namespace

void InitCorvaleParams(iplug::IEditorDelegate& delegate) {
    // Parameter i takes row i of kCorvaleSpecs, so the table has to follow EParams order.
    for (int i = 0; i < kNumParams; ++i) {
        const CorvaleParamSpec& spec = kCorvaleSpecs[static_cast<std::size_t>(i)];
        delegate.GetParam(i)->InitDouble(spec.paramName, spec.defaultValue, spec.lowerBound, spec.upperBound,
                                         spec.stepSize, spec.unitLabel, iplug::IParam::kFlagsNone, "", shapeOf(i),
                                         unitOf(i));
    }
}

Corvale::Corvale(const iplug::InstanceInfo& info) : iplug::IPlugVST3(info, makeConfig()) {
    // Each slot holds 0 before the parameters exist. The loop below then overwrites each slot with
    // its table default, so the engine's first snapshot equals the parameters' defaults without
    // waiting for a change notification.
    for (std::atomic<double>& value : mPublishedParameters)
        value.store(0.0, std::memory_order_relaxed);
    // Starts fully processed (amount 0) with an instant step, until activation or reset computes
    // the step from the sample rate.
    mBypass = CorvaleBypass{1.0, 0.0};

    InitCorvaleParams(*this);
    for (int i = 0; i < kNumParams; ++i)
        mPublishedParameters[static_cast<std::size_t>(i)].store(kCorvaleSpecs[static_cast<std::size_t>(i)].defaultValue,
                                                                std::memory_order_relaxed);

    // Presets are registered in table order; the table's header checks at compile time that the
    // first preset equals the defaults.
    for (const CorvalePreset& preset : kCorvalePresets)
        MakePreset(preset.name, preset.values);

    // The editor factory runs last, after the parameters and presets exist, so the editor it
    // builds can read them.
    if (const EditorFactory makeEditor = sEditorFactory.load(std::memory_order_acquire))
        makeEditor(*this);
}

void Corvale::SetEditorFactory(EditorFactory factory) { sEditorFactory.store(factory, std::memory_order_release); }

void Corvale::OnParamChange(int paramIdx) {
    // Unsigned comparison: negative indices are rejected too.
    if (static_cast<unsigned>(paramIdx) >= static_cast<unsigned>(kNumParams))
        return;
    const double value = GetParam(paramIdx)->Value();
    // A NaN or infinite value is dropped, and the last accepted value stays published.
    if (!std::isfinite(value))
        return;
    const CorvaleParamSpec& spec = kCorvaleSpecs[static_cast<std::size_t>(paramIdx)];
    // A value above upperBound publishes upperBound itself, and one below lowerBound publishes
    // lowerBound, so every stored value lies within the table's bounds.
    const double clamped = value > spec.upperBound ? spec.upperBound
        : value < spec.lowerBound                  ? spec.lowerBound
                                                   : value;
    mPublishedParameters[static_cast<std::size_t>(paramIdx)].store(clamped, std::memory_order_relaxed);
}

corvale::CorvaleParameters Corvale::GetPublishedParameters() const {
    corvale::CorvaleParameters snapshot{};
    // kCorvaleParameterFields maps index i to the matching member of CorvaleParameters. Because
    // each field is loaded separately, a concurrent edit can land between two loads.
    for (std::size_t i = 0; i < kNumParams; ++i)
        snapshot.*corvale::kCorvaleParameterFields[i] = mPublishedParameters[i].load(std::memory_order_relaxed);
    return snapshot;
}

int Corvale::UnserializeState(const iplug::IByteChunk& chunk, int startPos) {
    // Returns -1 before anything is read when startPos is negative or the chunk holds fewer than 8
    // bytes after it. Widening to long long keeps startPos + 8 from overflowing an int. Otherwise
    // UnserializeParams reads and applies the values.
    if (startPos < 0 || static_cast<long long>(startPos) + 8 > chunk.Size())
        return -1;
    return UnserializeParams(chunk, startPos);
}

void Corvale::updateEngineTargets() {
    const corvale::CorvaleParameters published = GetPublishedParameters();
    // The published record is sanitized against the targets the engine already holds, and the
    // result replaces them.
    mEngine.targetParameters = published.sanitized(mEngine.targetParameters);
}

void Corvale::snapBypassRamp() {
    // At 48 kHz the ramp lasts 480 samples, a step of 1/480.
    mBypass.rampStep = bypassRampStep(GetSampleRate());
    // Activation and reset start at the end of the crossfade, never inside it.
    mBypass.amount = GetBypassed() ? 1.0 : 0.0;
}

void Corvale::prepareEngine() {
    const double sampleRate = GetSampleRate();
    updateEngineTargets();
    // When the engine is already prepared at this rate, only its state is cleared and its buffers
    // are kept; otherwise it is prepared afresh for the new rate.
    if (mEngine.prepared && mEngine.sampleRate == sampleRate)
        mEngine.reset();
    else
        mEngine.prepare(sampleRate);  // a failure leaves it unprepared: it passes its input through
    snapBypassRamp();
    // The engine accepts rates up to 384 kHz only, so the product fits an int32.
    const bool ready = mEngine.prepared && mEngine.sampleRate == sampleRate;
    // At 48 kHz the tail is 48000 * 120 = 5,760,000 samples; an engine that is not ready reports
    // no tail.
    SetTailSize(ready ? static_cast<std::int32_t>(sampleRate * kTailSeconds) : 0);
}

void Corvale::OnActivate(bool active) {
    // Deactivation does nothing, so a later activation at the same rate takes the reset path.
    if (active)
        prepareEngine();
}

void Corvale::OnReset() {
    // Reset never prepares the engine again; it keeps the engine's current preparation even if the
    // host's rate has changed.
    updateEngineTargets();
    mEngine.reset();
    snapBypassRamp();
}

void Corvale::ProcessBlock(double** inputs, double** outputs, int nFrames) {
    // Targets are refreshed once per block, so parameter changes take effect at block boundaries.
    updateEngineTargets();
    const int nIn = NChannelsConnected(iplug::kInput);
    const int nOut = NChannelsConnected(iplug::kOutput);
    // The bypass record carries the crossfade position from one block to the next.
    processCorvaleChannels<double>(mEngine, inputs, outputs, nIn, nOut, nFrames, &mBypass, GetBypassed());
}

void Corvale::RunInProcessingMode(void (*work)(void* context), void* context) {
    // The reverb's tail is still made of normal doubles where it has become
    // subnormal as floats: converted under the flush, it reaches a 32-bit host
    // as zeros, at full speed.
    const ScopedDenormalFlush flushDenormals;
    work(context);
}
