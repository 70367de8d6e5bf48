/*
 * Drives the plugin through a test host and checks its audio path: the bypass crossfade and its
 * rate-dependent ramp, channel layouts and in-place buffers, tail length and engine preparation
 * per sample rate, the floating-point control word, chunking of long single-precision blocks, and
 * freedom from allocation under automation. Helpers build per-channel signals, compare buffers by
 * their bits, and count one-frame blocks until the bypass amount reaches 1.0. Each test makes its
 * own host, so no engine state carries over between tests. The bypass tests depend on the order of
 * setBypass and process calls, since after setBypass the amount moves one step per processed
 * frame.
 */
#include "CorvaleTestHost.h"
#include "iplug/IPlugConstants.h"
#include "plugin/CorvaleProcessing.h"
#include "support/AllocationCounter.h"
#include "support/TestSeed.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <vector>
#include <xmmintrin.h>

using corvale_test::CorvaleTestHost;

namespace {

using Buffers = std::vector<std::vector<double>>;

// A deterministic test signal, different per channel.
Buffers signal(int channels, int nFrames, int offset = 0) {
    // Each channel gets nFrames samples. The channel index scales the sine's frequency so channels
    // differ, and absolute frame 3 (i + offset) gets a 0.9 spike, so with offset 1000 no spike
    // appears at all.
    Buffers b(static_cast<std::size_t>(channels), std::vector<double>(static_cast<std::size_t>(nFrames)));
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < nFrames; ++i)
            b[static_cast<std::size_t>(c)][static_cast<std::size_t>(i)] =
                0.5 * std::sin(0.05 * (i + offset) * (c + 1)) + (i + offset == 3 ? 0.9 : 0.0);
    return b;
}

Buffers silence(int channels, int nFrames) {
    return Buffers(static_cast<std::size_t>(channels), std::vector<double>(static_cast<std::size_t>(nFrames), 0.0));
}

// memcmp compares raw bits, so a NaN matches only an identical NaN and -0.0 differs from 0.0,
// which == would not distinguish; vectors of different sizes never match.
bool sameBits(const std::vector<double>& a, const std::vector<double>& b) {
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(double)) == 0;
}

// Frames until the crossfade reaches full bypass, processing one frame per block.
int framesToFullBypass(CorvaleTestHost& host) {
    // One-frame blocks make the returned count equal to the number of frames processed.
    Buffers in = signal(2, 1);
    Buffers out = silence(2, 1);
    int frames = 0;
    // The 100000 cap ends the loop when the amount never reaches 1.0, as happens with bypass off.
    while (host.plug().GetBypassRecord().amount < 1.0 && frames < 100000) {
        host.process(in, out, 1);
        ++frames;
    }
    return frames;
}

}  // namespace

TEST(CorvaleBypass, RampLengthsFollowTheSampleRate) {
    struct Case {
        double sampleRate;
        int frames;
    };
    // At 44100 the count is 441 and at 96000 it is 960, a ramp of rate/100 frames. At 8000, 48000
    // and 384000 one more frame is needed (8000: step 0.0125, 80 steps, yet 81 frames), so these
    // counts pin down the accumulated arithmetic exactly.
    for (const Case& c : {Case{8000, 81}, Case{44100, 441}, Case{48000, 481}, Case{96000, 960}, Case{384000, 3841}}) {
        SCOPED_TRACE(c.sampleRate);
        CorvaleTestHost host(c.sampleRate);
        host.setBypass(true);
        EXPECT_EQ(framesToFullBypass(host), c.frames);
    }
    // Steps are read from fresh hosts: 8000/100 = 80 frames gives 0.0125, and 384000 gives 1/3840.
    EXPECT_EQ(CorvaleTestHost(8000).plug().GetBypassRecord().rampStep, 0.0125);
    EXPECT_EQ(CorvaleTestHost(384000).plug().GetBypassRecord().rampStep, 1.0 / 3840.0);
}

TEST(CorvaleBypass, FullBypassPassesTheInputBitForBitAndTurnsAroundWithoutAJump) {
    CorvaleTestHost host(44100);
    host.setBypass(true);
    framesToFullBypass(host);
    // These special values must survive the fully bypassed path unchanged, down to the NaN payload
    // and the sign of zero.
    Buffers in = signal(2, 8);
    in[0][1] = std::numeric_limits<double>::quiet_NaN();
    in[1][2] = -0.0;
    in[0][3] = std::numeric_limits<double>::denorm_min();
    in[1][4] = std::numeric_limits<double>::infinity();
    in[0][5] = 1e300;
    Buffers out = silence(2, 8);
    host.process(in, out, 8);
    EXPECT_TRUE(sameBits(out[0], in[0]));
    EXPECT_TRUE(sameBits(out[1], in[1]));

    // Back towards the processed output: the same NaN is silenced by the engine.
    host.setBypass(false);
    // 100 frames of the 441-frame ramp at 44100 Hz take the amount from 1.0 to 1 - 100/441.
    Buffers ramp = signal(2, 100);
    Buffers rampOut = silence(2, 100);
    host.process(ramp, rampOut, 100);
    const double amount = host.plug().GetBypassRecord().amount;
    EXPECT_NEAR(amount, 1.0 - 100.0 / 441.0, 1e-12);
    // Turn around inside the ramp: the amount continues from where it stands.
    host.setBypass(true);
    host.process(ramp, rampOut, 1);
    EXPECT_NEAR(host.plug().GetBypassRecord().amount, amount + 1.0 / 441.0, 1e-12);
    host.setBypass(false);
    host.process(ramp, rampOut, 1);
    EXPECT_NEAR(host.plug().GetBypassRecord().amount, amount, 1e-12);
    EXPECT_EQ(host.plug().GetLastHostBypass(), false);

    // With bypass off the amount never reaches 1.0, so this runs until the 100000-frame cap, well
    // past the 441-frame ramp back to fully processed.
    framesToFullBypass(host);  // not bypassed: stays at 0 immediately
    Buffers bad = signal(2, 4);
    bad[0][0] = bad[1][0] = std::numeric_limits<double>::quiet_NaN();
    Buffers badOut = silence(2, 4);
    // 500 blocks of 4 frames, each starting with NaN on both channels, must leave only finite
    // output.
    for (int i = 0; i < 500; ++i)
        host.process(bad, badOut, 4);
    for (const auto& channel : badOut)
        for (double v : channel)
            EXPECT_TRUE(std::isfinite(v));
}

TEST(CorvaleBypass, ActivationWhileBypassedStartsDry) {
    Corvale plug{iplug::InstanceInfo{}};
    plug.InitializeForHost("Tarnwick Test Host");
    // The bypass edit lands before SetActivated, so activation must put the amount straight at 1.0
    // rather than ramping from 0.
    plug.ApplyProcessSetup(48000, 256, true);
    ASSERT_TRUE(plug.ApplyHostEdit(iplug::kBypassParamId, 1.0));
    plug.SetActivated(true);
    EXPECT_EQ(plug.GetBypassRecord().amount, 1.0);
    Buffers in = signal(2, 64);
    Buffers out = silence(2, 64);
    double* inList[2] = {in[0].data(), in[1].data()};
    double* outList[2] = {out[0].data(), out[1].data()};
    // The host block is built by hand as 64-bit data, with the float pointer lists left null.
    iplug::ProcessData data;
    data.numSamples = 64;
    data.use64Bit = true;
    data.inputs = {2, nullptr, inList};
    data.outputs = {2, nullptr, outList};
    plug.ProcessHostBlock(data);
    // The very first block after activation is already dry bit for bit, so no crossfade frames
    // were spent.
    EXPECT_TRUE(sameBits(out[0], in[0]));
    EXPECT_TRUE(sameBits(out[1], in[1]));
}

TEST(CorvaleProcessing, ChannelLayoutsMapAsMonoAndStereo) {
    constexpr int n = 256;
    // One block of a fresh instance; outputs start filled with a signal, so
    // unwritten samples would show.
    auto run = [](Buffers in, int nOut) {
        CorvaleTestHost host;
        // Outputs are prefilled with the signal at offset 1000, so a sample left unwritten would
        // keep that content and fail the comparisons.
        Buffers out = signal(nOut, n, 1000);
        host.process(in, out, n);
        return out;
    };
    // Reference: stereo in and out, with the mono signal on both inputs.
    Buffers monoAsStereo = signal(1, n);
    // Duplicating channel 0 gives the stereo reference with identical inputs.
    monoAsStereo.push_back(monoAsStereo[0]);
    const Buffers stereoOut = run(monoAsStereo, 2);

    // 1-2: the mono input feeds both sides.
    const Buffers oneTwoOut = run(signal(1, n), 2);
    EXPECT_TRUE(sameBits(oneTwoOut[0], stereoOut[0]));
    EXPECT_TRUE(sameBits(oneTwoOut[1], stereoOut[1]));

    // 1-1: the single output is the mean of the two sides.
    const Buffers oneOneOut = run(signal(1, n), 1);
    // Exact equality: the mono output must be computed as 0.5 * L + 0.5 * R of the stereo result,
    // in that form.
    for (int i = 0; i < n; ++i)
        ASSERT_EQ(oneOneOut[0][static_cast<std::size_t>(i)],
                  0.5 * stereoOut[0][static_cast<std::size_t>(i)] + 0.5 * stereoOut[1][static_cast<std::size_t>(i)]);

    // No input channels: the engine runs on silence.
    EXPECT_EQ(run(Buffers{}, 2), run(silence(2, n), 2));

    // A block of 0 frames writes nothing and does not advance the engine.
    Buffers untouched = signal(2, 4);
    const Buffers copy = untouched;
    CorvaleTestHost again;
    // Zero and negative counts are sent to a fresh host. The full block after them must equal
    // stereoOut from another fresh host, which shows that neither call advanced the engine.
    again.process(monoAsStereo, untouched, 0);
    again.process(monoAsStereo, untouched, -5);  // a negative count counts as 0
    EXPECT_EQ(untouched, copy);
    Buffers againOut = silence(2, n);
    again.process(monoAsStereo, againOut, n);
    EXPECT_EQ(againOut, stereoOut);
}

TEST(CorvaleProcessing, TailAndPreparationFollowTheRate) {
    struct Case {
        double sampleRate;
        std::uint32_t tail;
        double rampStep;
    };
    // The tail is 120 seconds of samples (8000 * 120 = 960000) and the ramp step is 1/(rate/100).
    // From 1000 Hz down the engine stays unprepared with no tail. Where rate/100 is under one
    // frame, or the rate is zero, negative or non-finite, the step is 1.0, a one-frame ramp.
    for (const Case& c : {Case{8000, 960000, 0.0125}, Case{44100, 5292000, 1.0 / 441.0},
                          Case{384000, 46080000, 1.0 / 3840.0}, Case{1000, 0, 0.1}, Case{0, 0, 1.0},
                          Case{-48000, 0, 1.0}, Case{std::numeric_limits<double>::quiet_NaN(), 0, 1.0},
                          Case{std::numeric_limits<double>::infinity(), 0, 1.0}, Case{50, 0, 1.0}}) {
        SCOPED_TRACE(c.sampleRate);
        CorvaleTestHost host(c.sampleRate);
        EXPECT_EQ(host.plug().getTailSamples(), c.tail);
        EXPECT_EQ(host.plug().GetBypassRecord().rampStep, c.rampStep);
        // The engine is prepared exactly when a tail is reported.
        EXPECT_EQ(host.plug().GetEngine().prepared, c.tail != 0);
        // An unprepared engine still processes: the input passes, sanitised.
        Buffers in = signal(2, 16);
        Buffers out = silence(2, 16);
        host.process(in, out, 16);
        for (const auto& channel : out)
            for (double v : channel)
                EXPECT_TRUE(std::isfinite(v));
    }

    CorvaleTestHost host(44100);
    // The rate given to ApplyProcessSetup reaches the engine only at the next SetActivated(true);
    // the tail then follows it, 96000 * 120.
    host.plug().SetActivated(false);
    host.plug().ApplyProcessSetup(96000, 512, true);
    EXPECT_EQ(host.plug().GetEngine().sampleRate, 44100);  // a reset never prepares
    host.plug().SetActivated(true);
    EXPECT_EQ(host.plug().GetEngine().sampleRate, 96000);
    EXPECT_EQ(host.plug().getTailSamples(), 96000u * 120u);
}

TEST(CorvaleProcessing, InPlaceBuffersGiveTheSameOutput) {
    constexpr int n = 300;
    for (int nIn : {1, 2}) {
        SCOPED_TRACE(nIn);
        CorvaleTestHost separate;
        CorvaleTestHost inPlace;
        CorvaleTestHost separate32;
        CorvaleTestHost inPlace32;
        Buffers in = signal(nIn, n);
        Buffers out = silence(2, n);
        separate.process(in, out, n);

        // In place: the outputs are the input buffers (plus one more for 1-2).
        Buffers shared = signal(nIn, n);
        if (nIn == 1)
            shared.push_back(std::vector<double>(n, 7.0));
        // For mono input the second input pointer stays null, while the output pointers alias the
        // input buffers.
        double* inList[2] = {shared[0].data(), nIn == 2 ? shared[1].data() : nullptr};
        double* outList[2] = {shared[0].data(), shared[1].data()};
        iplug::ProcessData data;
        data.numSamples = n;
        data.use64Bit = true;
        data.inputs = {nIn, nullptr, inList};
        data.outputs = {2, nullptr, outList};
        inPlace.plug().ProcessHostBlock(data);
        // The aliased buffers must hold exactly what separate buffers produced.
        EXPECT_EQ(shared, out);

        std::vector<std::vector<float>> in32(static_cast<std::size_t>(nIn)), out32(2, std::vector<float>(n));
        for (int c = 0; c < nIn; ++c)
            for (int i = 0; i < n; ++i)
                in32[c].push_back(static_cast<float>(in[c][i]));
        // The copy is taken before process32, so the in-place run gets the same input.
        std::vector<std::vector<float>> shared32 = in32;
        separate32.process32(in32, out32, n);
        if (nIn == 1)
            shared32.push_back(std::vector<float>(n, 7.0f));
        float* inList32[2] = {shared32[0].data(), nIn == 2 ? shared32[1].data() : nullptr};
        float* outList32[2] = {shared32[0].data(), shared32[1].data()};
        // The same ProcessData is reused with 32-bit pointer lists and the 64-bit lists null.
        data.use64Bit = false;
        data.inputs = {nIn, inList32, nullptr};
        data.outputs = {2, outList32, nullptr};
        inPlace32.plug().ProcessHostBlock(data);
        EXPECT_EQ(shared32, out32);
    }
}

TEST(CorvaleProcessing, LeavesTheCallersControlWordAlone) {
    // The caller's word is restored at the end, so later tests run in the mode they started with.
    const unsigned int saved = _mm_getcsr();
    CorvaleTestHost host;
    Buffers in = signal(2, 64);
    Buffers out = silence(2, 64);
    std::vector<std::vector<float>> in32(2, std::vector<float>(64, 0.25f)), out32(2, std::vector<float>(64));
    // Each word is checked after a 64-frame and a 0-frame block, for both sample widths, so even a
    // block with no work must hand the word back unchanged.
    for (unsigned int mxcsr : {0x1F80u, 0x9FC0u, 0x1FC0u}) {
        SCOPED_TRACE(mxcsr);
        for (int frames : {64, 0}) {
            _mm_setcsr(mxcsr);
            host.process(in, out, frames);
            EXPECT_EQ(_mm_getcsr(), mxcsr);
            host.process32(in32, out32, frames);  // the flush spans the float conversions
            EXPECT_EQ(_mm_getcsr(), mxcsr);
        }
    }
    _mm_setcsr(saved);
}

// Stands in for the engine and notes the control word of every frame it runs.
struct ControlWordProbe {
    // One entry per frame, in call order.
    std::vector<unsigned int> words;
    // Passes the input straight through, so only the control word seen at each call matters.
    void processInternal(double inL, double inR, double& outL, double& outR) {
        words.push_back(_mm_getcsr());
        outL = inL;
        outR = inR;
    }
};

// The engine runs every frame with flush-to-zero (bit 15) and
// denormals-are-zero (bit 6) set, whatever the caller's mode: without them the
// reverb's tail decays into subnormals that never reach zero and keep the
// network on the processor's slow path (about 2.6 times the CPU). The same
// holds for the whole block's work, 32-bit conversions included.
TEST(CorvaleProcessing, EngineAndBlockWorkRunUnderFlushToZero) {
    constexpr unsigned int kCallerWord = 0x1F80;  // the Linux default: no flushing
    constexpr unsigned int kFlushBits = 0x8040;   // the exception flags (bits 0-5) may change as it runs
    const unsigned int saved = _mm_getcsr();

    ControlWordProbe probe;
    // Reserved so push_back does not allocate while the probe runs.
    probe.words.reserve(64);
    Buffers in = signal(2, 64);
    Buffers out = silence(2, 64);
    const double* inList[2] = {in[0].data(), in[1].data()};
    double* outList[2] = {out[0].data(), out[1].data()};
    _mm_setcsr(kCallerWord);
    // Calls the channel loop directly, with the probe in the engine's place, under the caller's
    // non-flushing word.
    processCorvaleChannels<double>(probe, inList, outList, 2, 2, 64, nullptr, false);

    CorvaleTestHost host;
    unsigned int blockWord = 0;
    _mm_setcsr(kCallerWord);
    // The captureless lambda converts to a plain function pointer and writes the word seen inside
    // RunInProcessingMode through the void* argument.
    host.plug().RunInProcessingMode([](void* word) { *static_cast<unsigned int*>(word) = _mm_getcsr(); }, &blockWord);
    // Restored before any assertion, so a failed ASSERT cannot leave the process in flush mode.
    _mm_setcsr(saved);

    ASSERT_EQ(probe.words.size(), 64u);
    for (std::size_t i = 0; i < probe.words.size(); ++i)
        ASSERT_EQ(probe.words[i] & kFlushBits, kFlushBits) << "frame " << i;
    EXPECT_EQ(blockWord & kFlushBits, kFlushBits);
}

TEST(CorvaleProcessing, LongSinglePrecisionBlocksAreProcessedInChunksWithoutAllocating) {
    constexpr int maxBlock = 64;
    constexpr int n = 1000;
    // Both hosts are set up with a 64-frame maximum block.
    CorvaleTestHost longBlocks(48000, maxBlock);
    CorvaleTestHost shortBlocks(48000, maxBlock);
    std::vector<std::vector<float>> in(2, std::vector<float>(n)), outLong(2, std::vector<float>(n)),
        outShort(2, std::vector<float>(n));
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < n; ++i)
            in[c][i] = static_cast<float>(std::sin(0.01 * i * (c + 1)));

    {
        // Allocations are counted only within this scope: the single 1000-frame call must allocate
        // nothing.
        tarnwick::test::AllocationCounter allocations;
        longBlocks.process32(in, outLong, n);
        EXPECT_EQ(allocations.allocations(), 0u);
    }
    // Feeds the same input as 15 blocks of 64 and a final block of 40 (1000 = 15 * 64 + 40).
    for (int start = 0; start < n; start += maxBlock) {
        const int len = std::min(maxBlock, n - start);
        std::vector<std::vector<float>> inPart(2), outPart(2, std::vector<float>(len));
        for (int c = 0; c < 2; ++c)
            inPart[c].assign(in[c].begin() + start, in[c].begin() + start + len);
        shortBlocks.process32(inPart, outPart, len);
        for (int c = 0; c < 2; ++c)
            std::copy(outPart[c].begin(), outPart[c].end(), outShort[c].begin() + start);
    }
    // Identical output shows the long block is processed as the same sequence of 64-frame pieces.
    EXPECT_EQ(outLong, outShort);
}

TEST(CorvaleProcessing, NoAllocationUnderRandomAutomationAndABypassRamp) {
    // The seed is shown through SCOPED_TRACE so a failing run can be replayed.
    const std::uint64_t seed = tarnwick::test::testSeed();
    SCOPED_TRACE(seed);
    std::mt19937_64 rng(seed);
    CorvaleTestHost host(48000, 128);
    Buffers in = signal(2, 128);
    Buffers out = silence(2, 128);
    // Allocated before the counter starts; the loop only overwrites its 24 entries.
    std::vector<iplug::ParamChangePoint> points(24);
    // The ids cover indices 0 to 7, the bypass and preset ids, and 99.
    const std::uint32_t ids[] = {0, 1, 2, 3, 4, 5, 6, 7, iplug::kBypassParamId, iplug::kPresetParamId, 99};

    tarnwick::test::AllocationCounter allocations;
    for (int block = 0; block < 200; ++block) {
        for (std::size_t p = 0; p < points.size(); ++p) {
            const std::uint64_t bits = rng();
            // Raw bits give NaN, infinities and huge values as well as 0..1.
            const double value =
                (bits & 3) == 0 ? std::bit_cast<double>(rng()) : tarnwick::test::uniformFromBits(rng, 0.0, 1.0);
            // The bits above the lowest eight pick the id, modulo 11. Offsets p * 5 run from 0 to
            // 115, all inside the 128-frame block.
            points[p] = {ids[(bits >> 8) % std::size(ids)], static_cast<std::int32_t>(p * 5), value};
        }
        host.process(in, out, 128, points);
        for (const auto& channel : out)
            for (double v : channel)
                ASSERT_TRUE(std::isfinite(v));
    }
    EXPECT_EQ(allocations.allocations(), 0u);
}
