/*
 * Drives one host processing call. Parameter changes are applied first, the host bypass change is
 * reported to plug-ins that handle bypass themselves, and the audio then runs inside the plug-in's
 * processing mode. 64-bit buffers go to ProcessBlock directly. 32-bit buffers are converted
 * through per-channel scratch buffers in chunks of at most mScratchFrames frames, with outputs
 * narrowed by toHostFloat. StoreProcessSetup sizes the scratch buffers and must succeed before
 * 32-bit blocks rely on them. DoBlock either calls ProcessBlock or, when the framework bypasses,
 * copies inputs to outputs.
 */
#include "iplug/IPlugVST3ProcessorBase.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <new>

namespace iplug {

namespace {

// A double as a 32-bit host may be handed it: beyond the float range, the
// largest finite float of its sign instead of an infinity; below the smallest
// normal float, zero instead of a subnormal, which would send the host's
// mixing and every plug-in after us onto the processor's slow path. A NaN
// passes as the 64-bit path passes it.
float toHostFloat(double x) {
    // The range checks come before the cast, so infinities also become the largest float of their
    // sign.
    if (x > FLT_MAX)
        return FLT_MAX;
    if (x < -FLT_MAX)
        return -FLT_MAX;
    const float f = static_cast<float>(x);
    // The test is on the float after the cast, so a double such as 1e-40 that would become a
    // subnormal float is returned as 0.
    return std::fabs(f) < FLT_MIN ? 0.0f : f;
}

// Fills each non-null output channel with zeros and returns a mask of the channels it filled, bit
// c for channel c. For channels [p, null, q] the mask is 0b101 = 5. A null list returns 0.
template <typename Sample>
std::uint64_t zeroChannels(Sample* const* channels, int count, int nFrames) {
    std::uint64_t zeroed = 0;
    for (int c = 0; c < count && channels; ++c)
        if (Sample* dst = channels[c]) {
            std::fill_n(dst, nFrames, Sample(0));
            zeroed |= std::uint64_t{1} << c;
        }
    return zeroed;
}

}  // namespace

IPlugVST3ProcessorBase::IPlugVST3ProcessorBase(const Config& config, IPlugAPIBase& plug)
    : IPlugProcessor(config), mPlug(plug) {
    // One scratch buffer per channel, up to the largest channel count of any layout, so every
    // clamped channel index in ProcessBuffers32 has a buffer.
    mScratchIn.assign(static_cast<std::size_t>(MaxNChannels(kInput)), std::vector<double>(kDefaultScratchFrames));
    mScratchOut.assign(static_cast<std::size_t>(MaxNChannels(kOutput)), std::vector<double>(kDefaultScratchFrames));
    mScratchFrames = kDefaultScratchFrames;
}

bool IPlugVST3ProcessorBase::StoreProcessSetup(double sampleRate, int maxBlockSize) {
    // A block size of 0 or less still gets 1 frame, and a size above kMaxScratchFrames is capped.
    // Larger blocks are handled in chunks by ProcessBuffers32.
    const int frames = std::clamp(maxBlockSize, 1, kMaxScratchFrames);
    try {
        // The new buffers are built in full before either swap. On bad_alloc the old buffers,
        // frame count, sample rate and block size all stay as they were.
        std::vector<std::vector<double>> in(static_cast<std::size_t>(MaxNChannels(kInput)),
                                            std::vector<double>(static_cast<std::size_t>(frames)));
        std::vector<std::vector<double>> out(static_cast<std::size_t>(MaxNChannels(kOutput)),
                                             std::vector<double>(static_cast<std::size_t>(frames)));
        mScratchIn.swap(in);
        mScratchOut.swap(out);
    } catch (const std::bad_alloc&) {
        return false;
    }
    mScratchFrames = frames;
    SetSampleRate(sampleRate);
    // The block size is stored as the host gave it, not clamped like the scratch frame count.
    SetBlockSize(maxBlockSize);
    return true;
}

void IPlugVST3ProcessorBase::Process(const ProcessData& data) {
    // Changes come first, so a bypass change carried in this block's changes is seen below in this
    // same block.
    ProcessParameterChanges(data.paramChanges);
    if (mPlug.HandlesHostBypassInternally()) {
        const bool bypassed = GetBypassed();
        // mLastHostBypass makes the notification fire once per change rather than once per block.
        if (bypassed != mLastHostBypass) {
            mLastHostBypass = bypassed;
            mPlug.OnHostBypassChanged(bypassed);
        }
    }
    ProcessAudio(data);
}

void IPlugVST3ProcessorBase::ProcessParameterChanges(std::span<const ParamChangePoint> points) {
    for (const ParamChangePoint& point : points) {
        if (!std::isfinite(point.value))
            continue;
        if (point.paramId == kBypassParamId) {
            SetBypassed(point.value > 0.5);
        } else if (point.paramId < static_cast<std::uint32_t>(mPlug.NParams())) {
            const int idx = static_cast<int>(point.paramId);
            mPlug.GetParam(idx)->SetNormalized(point.value);
            mPlug.OnParamChange(idx, kHost, point.sampleOffset);
        }
    }
}

void IPlugVST3ProcessorBase::ProcessAudio(const ProcessData& data) {
    // A negative frame count becomes 0, and channel counts are clamped to 0..the layout maximum,
    // which parsing keeps at kMaxChannels or below.
    const int nFrames = std::max(data.numSamples, 0);
    const int nIn = std::clamp(data.inputs.numChannels, 0, MaxNChannels(kInput));
    const int nOut = std::clamp(data.outputs.numChannels, 0, MaxNChannels(kOutput));
    SetChannelsConnected(kInput, nIn);
    SetChannelsConnected(kOutput, nOut);
    const bool passThrough = GetBypassed() && !mPlug.HandlesHostBypassInternally();
    auto work = [&] {
        if (data.use64Bit)
            ProcessBuffers64(data, nFrames, nIn, nOut, passThrough);
        else
            ProcessBuffers32(data, nFrames, nIn, nOut, passThrough);
    };
    // RunInProcessingMode takes a plain function pointer. A capture-free lambda converts to one,
    // and the capturing lambda is passed by address as the context; it lives until the call
    // returns.
    RunInProcessingMode([](void* context) { (*static_cast<decltype(work)*>(context))(); }, &work);
}

// Uses the same frame and channel clamping as ProcessAudio and returns the mask from zeroChannels.
std::uint64_t IPlugVST3ProcessorBase::OutputSilence(const ProcessData& data) const {
    const int nFrames = std::max(data.numSamples, 0);
    const int nOut = std::clamp(data.outputs.numChannels, 0, MaxNChannels(kOutput));
    return data.use64Bit ? zeroChannels(data.outputs.channels64, nOut, nFrames)
                         : zeroChannels(data.outputs.channels32, nOut, nFrames);
}

void IPlugVST3ProcessorBase::ProcessBuffers64(const ProcessData& data, int nFrames, int nIn, int nOut,
                                              bool passThrough) {
    // The fixed arrays hold the host's pointers for the connected channels only, and any entry
    // beyond them stays null.
    std::array<double*, kMaxChannels> in{};
    std::array<double*, kMaxChannels> out{};
    for (int c = 0; c < nIn && data.inputs.channels64; ++c)
        in[static_cast<std::size_t>(c)] = data.inputs.channels64[c];
    for (int c = 0; c < nOut && data.outputs.channels64; ++c)
        out[static_cast<std::size_t>(c)] = data.outputs.channels64[c];
    // A null host list is passed to the plug-in as a null list, not as an array of null entries.
    DoBlock(data.inputs.channels64 ? in.data() : nullptr, data.outputs.channels64 ? out.data() : nullptr, nIn, nOut,
            nFrames, passThrough);
}

void IPlugVST3ProcessorBase::ProcessBuffers32(const ProcessData& data, int nFrames, int nIn, int nOut,
                                              bool passThrough) {
    float** hostIn = data.inputs.channels32;
    float** hostOut = data.outputs.channels32;
    std::array<double*, kMaxChannels> in{};
    std::array<double*, kMaxChannels> out{};
    for (int c = 0; c < nIn && hostIn; ++c)
        in[static_cast<std::size_t>(c)] = hostIn[c] ? mScratchIn[static_cast<std::size_t>(c)].data() : nullptr;
    for (int c = 0; c < nOut && hostOut; ++c)
        out[static_cast<std::size_t>(c)] = hostOut[c] ? mScratchOut[static_cast<std::size_t>(c)].data() : nullptr;
    double** inList = hostIn ? in.data() : nullptr;
    double** outList = hostOut ? out.data() : nullptr;

    int done = 0;
    // The do-while runs once even for 0 frames, calling DoBlock with 0 frames. For example, 1000
    // frames with 256 scratch frames make four ProcessBlock calls of 256, 256, 256 and 232 frames.
    do {
        const int n = std::min(nFrames - done, mScratchFrames);
        // Every input of the chunk is converted before any output is written,
        // so hosts that process in place (input and output the same buffer)
        // get the same result as with separate buffers.
        for (int c = 0; c < nIn && hostIn; ++c)
            if (const float* src = hostIn[c])
                std::copy(src + done, src + done + n, in[static_cast<std::size_t>(c)]);
        // The plug-in writes into the output scratch buffers, which the loop below narrows to
        // floats at the chunk's offset in the host buffer.
        DoBlock(inList, outList, nIn, nOut, n, passThrough);
        for (int c = 0; c < nOut && hostOut; ++c)
            if (float* dst = hostOut[c]) {
                const double* src = out[static_cast<std::size_t>(c)];
                for (int i = 0; i < n; ++i)
                    dst[done + i] = toHostFloat(src[i]);
            }
        done += n;
    } while (done < nFrames);
}

void IPlugVST3ProcessorBase::DoBlock(double** inputs, double** outputs, int nIn, int nOut, int nFrames,
                                     bool passThrough) {
    if (!passThrough) {
        ProcessBlock(inputs, outputs, nFrames);
        return;
    }
    // The framework's own bypass for plug-ins that do not handle it: each
    // output carries the matching input (the last input for extra outputs),
    // or silence without inputs.
    for (int c = 0; c < nOut && outputs; ++c) {
        double* dst = outputs[c];
        if (!dst)
            continue;
        // A null input entry makes the matching output silent.
        const double* src = (inputs && nIn > 0) ? inputs[std::min(c, nIn - 1)] : nullptr;
        for (int i = 0; i < nFrames; ++i)
            dst[i] = src ? src[i] : 0.0;
    }
}

}  // namespace iplug
