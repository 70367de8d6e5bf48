#pragma once

#include "iplug/IPlugConfig.h"
#include "iplug/IPlugConstants.h"

#include <atomic>
#include <vector>

namespace iplug {

// One channel layout: inputs and outputs.
struct IOConfig {
    int nIn = 0;
    int nOut = 0;
};

// The processing side of a plug-in: sample rate, block size, channel layouts,
// the host-bypass flag, latency and tail, and the processing hooks.
class IPlugProcessor {
public:
    explicit IPlugProcessor(const Config& config);
    virtual ~IPlugProcessor() = default;
    IPlugProcessor(const IPlugProcessor&) = delete;
    IPlugProcessor& operator=(const IPlugProcessor&) = delete;

    // [audio thread] no allocation, no lock. inputs/outputs: per-channel lists
    // (NChannelsConnected entries); a list or an entry in it may be null.
    virtual void ProcessBlock(double** inputs, double** outputs, int nFrames) = 0;
    // Never while a block runs: after a new processing set-up (main thread),
    // and after processing was switched off (from that call when no block
    // runs, else at the start of the next block on the audio thread); always
    // under the reconfiguration lock. No allocation.
    virtual void OnReset() {}
    // [main thread, under the reconfiguration lock: no block runs] the host
    // activated or deactivated the plug-in.
    virtual void OnActivate(bool /*active*/) {}
    // [audio thread] no allocation, no lock. Runs work(context): one block's
    // processing together with the 32-bit conversions around it, so that a
    // plug-in which sets a floating-point mode for its arithmetic has its
    // results converted to the host's floats in that same mode. Default: the
    // caller's mode.
    virtual void RunInProcessingMode(void (*work)(void* context), void* context) { work(context); }

    double GetSampleRate() const { return mSampleRate; }
    int GetBlockSize() const { return mBlockSize; }
    int GetLatency() const { return mLatency; }
    // The tail the host is told about, in samples.
    int GetTailSize() const { return mTailSize.load(std::memory_order_relaxed); }
    void SetTailSize(int tailSamples) { mTailSize.store(tailSamples, std::memory_order_relaxed); }

    // [either thread] atomics only: one byte, set from the host's "Bypass"
    // parameter and from a state restore, read once per block.
    bool GetBypassed() const { return mBypassed.load(std::memory_order_relaxed); }
    void SetBypassed(bool bypassed) { mBypassed.store(bypassed, std::memory_order_relaxed); }

    // Channel layouts parsed from the configuration's channel I/O string.
    int NIOConfigs() const { return static_cast<int>(mIOConfigs.size()); }
    const IOConfig& GetIOConfig(int idx) const { return mIOConfigs[static_cast<std::size_t>(idx)]; }
    int MaxNChannels(ERoute route) const { return route == kInput ? mMaxIn : mMaxOut; }
    bool LegalIO(int nIn, int nOut) const;
    // [audio thread] channels of one side that the current block connects.
    int NChannelsConnected(ERoute route) const { return route == kInput ? mInConnected : mOutConnected; }

protected:
    void SetSampleRate(double sampleRate) { mSampleRate = sampleRate; }
    void SetBlockSize(int blockSize) { mBlockSize = blockSize; }
    void SetChannelsConnected(ERoute route, int nChannels) {
        (route == kInput ? mInConnected : mOutConnected) = nChannels;
    }

private:
    double mSampleRate = 48000.0;
    int mBlockSize = 0;
    int mLatency = 0;
    std::atomic<int> mTailSize{0};
    std::atomic<bool> mBypassed{false};
    std::vector<IOConfig> mIOConfigs;
    int mMaxIn = 0;
    int mMaxOut = 0;
    int mInConnected = 0;
    int mOutConnected = 0;
};

}  // namespace iplug
