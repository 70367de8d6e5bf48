#pragma once

#include "iplug/IPlugAPIBase.h"
#include "iplug/IPlugProcessor.h"

#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace iplug {

// One automation point of a block: a host parameter id, the sample offset in
// the block and the normalized value.
struct ParamChangePoint {
    std::uint32_t paramId = 0;
    std::int32_t sampleOffset = 0;
    double value = 0.0;
};

// One side's audio: per-channel sample pointers, 32-bit or 64-bit as the block
// says. The list, or any entry in it, may be null.
struct AudioBuffers {
    int numChannels = 0;
    float** channels32 = nullptr;
    double** channels64 = nullptr;
};

// One host process call, free of any binary-interface type.
struct ProcessData {
    int numSamples = 0;  // a negative count counts as 0
    bool use64Bit = false;
    AudioBuffers inputs;
    AudioBuffers outputs;
    std::span<const ParamChangePoint> paramChanges;  // applied in list order
};

// The host glue's processing path: parameter changes, the host-bypass decision
// and the audio step, with 32-bit blocks converted through double scratch. The
// parameters and the bypass decisions are the plug-in's given at construction
// (the object this is a base of; it outlives this).
class IPlugVST3ProcessorBase : public IPlugProcessor {
public:
    // Largest 32-bit chunk converted at once; longer blocks are processed in
    // chunks, so the scratch never has to grow on the audio thread.
    static constexpr int kMaxScratchFrames = 8192;
    static constexpr int kDefaultScratchFrames = 1024;

    IPlugVST3ProcessorBase(const Config& config, IPlugAPIBase& plug);

    // [main thread, no block runs] may allocate. Stores the set-up and sizes
    // the 32-bit scratch for maxBlockSize (at most kMaxScratchFrames). The rate
    // is stored as given (the plug-in copes with an unusable one). false, with
    // nothing changed, when the scratch cannot be allocated.
    bool StoreProcessSetup(double sampleRate, int maxBlockSize);

    // [audio thread] no allocation, no lock.
    void Process(const ProcessData& data);
    // Applies every point in order: 65536 sets the bypass flag (value > 0.5;
    // a non-finite value is ignored), ids below NParams() set the parameter
    // and call OnParamChange(id, kHost, offset); 65537 ("Preset") and unknown
    // ids are ignored here (presets are applied on the main thread only).
    void ProcessParameterChanges(std::span<const ParamChangePoint> points);
    void ProcessAudio(const ProcessData& data);
    // [audio thread] no allocation, no lock. Zeroes the block's output
    // channels (at most MaxNChannels(kOutput), null ones skipped) and returns
    // those it zeroed as bits (bit c: channel c).
    std::uint64_t OutputSilence(const ProcessData& data) const;

    bool GetLastHostBypass() const { return mLastHostBypass; }

private:
    void ProcessBuffers64(const ProcessData& data, int nFrames, int nIn, int nOut, bool passThrough);
    void ProcessBuffers32(const ProcessData& data, int nFrames, int nIn, int nOut, bool passThrough);
    void DoBlock(double** inputs, double** outputs, int nIn, int nOut, int nFrames, bool passThrough);

    IPlugAPIBase& mPlug;
    bool mLastHostBypass = false;
    int mScratchFrames = 0;
    std::vector<std::vector<double>> mScratchIn;
    std::vector<std::vector<double>> mScratchOut;
};

}  // namespace iplug
