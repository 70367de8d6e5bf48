// Lifecycle calls while another thread is inside process: hosts make them
// (Ardour 7.3 calls setActive/setProcessing from its audio thread as well as
// its main thread). The audio thread never waits and never allocates; a block
// that meets a reallocation (setupProcessing, setActive) is silent and says so
// in its silence flags; a restore costs no block.

#include "BundleFixture.h"

#include "support/AllocationCounter.h"

#include <atomic>
#include <chrono>
#include <cmath>
#include <latch>
#include <thread>

namespace vst3test {
namespace {

using tarnwick::test::AllocationCounter;

class ThreadedLifecycle : public BundleTest {};

// One stereo block as a host hands it over, 32- or 64-bit, with the output
// bus's silence flags in view. Before each call the flags hold a host's
// stale ~0 and the outputs a non-zero value, so that what process writes shows.
class HostBlock {
public:
    explicit HostBlock(int32 nFrames) : frames(nFrames) {
        for (std::size_t c = 0; c < 2; ++c) {
            in32[c].resize(static_cast<std::size_t>(frames));
            out32[c].resize(static_cast<std::size_t>(frames));
            in64[c].resize(static_cast<std::size_t>(frames));
            out64[c].resize(static_cast<std::size_t>(frames));
            in32Ptrs[c] = in32[c].data();
            out32Ptrs[c] = out32[c].data();
            in64Ptrs[c] = in64[c].data();
            out64Ptrs[c] = out64[c].data();
        }
    }

    // No allocation: safe inside an AllocationCounter.
    tresult run(IAudioProcessor* processor, bool use64Bit, float input) {
        for (std::size_t c = 0; c < 2; ++c) {
            std::fill(in32[c].begin(), in32[c].end(), input);
            std::fill(in64[c].begin(), in64[c].end(), input);
            std::fill(out32[c].begin(), out32[c].end(), 7.0f);
            std::fill(out64[c].begin(), out64[c].end(), 7.0);
        }
        sixtyFour = use64Bit;
        inBus = AudioBusBuffers{};
        outBus = AudioBusBuffers{};
        inBus.numChannels = outBus.numChannels = 2;
        outBus.silenceFlags = ~uint64{0};
        if (use64Bit) {
            inBus.channelBuffers64 = in64Ptrs;
            outBus.channelBuffers64 = out64Ptrs;
        } else {
            inBus.channelBuffers32 = in32Ptrs;
            outBus.channelBuffers32 = out32Ptrs;
        }
        ProcessData data{};
        data.processMode = kRealtime;
        data.symbolicSampleSize = use64Bit ? kSample64 : kSample32;
        data.numSamples = frames;
        data.numInputs = data.numOutputs = 1;
        data.inputs = &inBus;
        data.outputs = &outBus;
        return processor->process(data);
    }

    uint64 silenceFlags() const { return outBus.silenceFlags; }
    // Whether every output sample satisfies `test` (a double, exactly as written).
    template <class Test>
    bool everyOutput(Test&& test) const {
        for (std::size_t c = 0; c < 2; ++c)
            for (std::size_t i = 0; i < static_cast<std::size_t>(frames); ++i)
                if (!test(sixtyFour ? out64[c][i] : static_cast<double>(out32[c][i])))
                    return false;
        return true;
    }

private:
    int32 frames;
    bool sixtyFour = false;
    std::array<std::vector<float>, 2> in32, out32;
    std::array<std::vector<double>, 2> in64, out64;
    float* in32Ptrs[2];
    float* out32Ptrs[2];
    double* in64Ptrs[2];
    double* out64Ptrs[2];
    AudioBusBuffers inBus{}, outBus{};
};

bool isZero(double x) { return x == 0.0; }
bool isFinite(double x) { return std::isfinite(x); }

// A host stream whose first read waits until the test lets it go: the
// restore that reads it stays in progress for that long.
class HeldStream final : public vst3host::HostObject<IBStream> {
public:
    explicit HeldStream(std::vector<uint8> contents) : inner(std::move(contents)) {}
    tresult read(void* buffer, int32 numBytes, int32* numBytesRead) override {
        if (!held.exchange(true)) {
            reading.count_down();
            release.wait();
        }
        return inner.read(buffer, numBytes, numBytesRead);
    }
    tresult write(void*, int32, int32*) override { return kResultFalse; }
    tresult seek(int64, int32, int64*) override { return kResultFalse; }
    tresult tell(int64*) override { return kResultFalse; }

    std::latch reading{1};
    std::latch release{1};

private:
    vst3host::MemoryStream inner;
    std::atomic<bool> held{false};
};

// A restore in progress holds nothing the audio thread waits for: blocks go
// on being processed, without an allocation, and setProcessing from the
// audio thread returns at once.
TEST_F(ThreadedLifecycle, BlocksGoOnWhileARestoreIsInProgress) {
    auto plug = makeInstance();
    plug->start(48000, 256, kSample32, 2, 2);
    HostBlock block(256);
    HeldStream stream(encodeState(kHall, 0));
    std::atomic<tresult> restored{kNotInitialized};
    std::thread mainThread([&] { restored = plug->component->setState(&stream); });
    stream.reading.wait();
    for (bool use64Bit : {false, true}) {
        SCOPED_TRACE(use64Bit ? "64-bit" : "32-bit");
        AllocationCounter allocations;
        EXPECT_EQ(block.run(plug->processor, use64Bit, 0.5f), kResultOk);
        EXPECT_EQ(allocations.allocations(), 0u);
        EXPECT_EQ(block.silenceFlags(), 0u);
        EXPECT_FALSE(block.everyOutput(isZero));
    }
    EXPECT_EQ(plug->processor->setProcessing(0), kResultOk);  // would hang here if it waited
    EXPECT_EQ(plug->processor->setProcessing(1), kResultOk);
    stream.release.count_down();
    mainThread.join();
    EXPECT_EQ(restored.load(), kResultOk);
    EXPECT_EQ(decodeState(componentState(plug->component))->values, kHall);
}

// setProcessing(0) while no block runs resets the plug-in inside that call,
// not at the next block: the reset snaps the bypass crossfade to the flag as
// it stands then, so a bypass switched on before the next block fades in
// over 10 ms instead of starting fully bypassed.
TEST_F(ThreadedLifecycle, ProcessingOffResetsInsideTheCall) {
    auto plug = makeInstance();
    plug->start(48000, 256, kSample64, 2, 2);
    HostBlock block(256);
    for (int i = 0; i < 20; ++i)
        ASSERT_EQ(block.run(plug->processor, true, 0.5f), kResultOk);
    ASSERT_EQ(plug->processor->setProcessing(0), kResultOk);
    ASSERT_EQ(plug->controller->setParamNormalized(kBypassId, 1.0), kResultOk);
    ASSERT_EQ(plug->processor->setProcessing(1), kResultOk);
    ASSERT_EQ(block.run(plug->processor, true, 0.5f), kResultOk);
    EXPECT_TRUE(block.everyOutput([](double x) { return x != 0.5; })) << "the block started fully bypassed";
}

// Restores back to back from the host's main thread while its audio thread
// processes paced blocks: not one block is silenced, nor allocates.
TEST_F(ThreadedLifecycle, StateRestoresWhileProcessingSilenceNoBlock) {
    auto plug = makeInstance();
    plug->start(48000, 256, kSample32, 2, 2);
    std::atomic<bool> done{false};
    std::atomic<int> blocks{0};
    std::atomic<int> silentBlocks{0};
    std::atomic<std::size_t> audioAllocations{0};
    std::thread audio([&] {
        HostBlock block(256);
        for (int n = 0; !done.load(); ++n) {
            {
                AllocationCounter allocations;
                block.run(plug->processor, n % 2 == 1, 0.25f);
                audioAllocations += allocations.allocations();
            }
            if (block.silenceFlags() != 0 || block.everyOutput(isZero) || !block.everyOutput(isFinite))
                ++silentBlocks;
            blocks.store(n + 1);
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    });
    int restores = 0;
    for (; restores < 200 || blocks.load() < 200; ++restores) {
        vst3host::MemoryStream state(encodeState(restores % 2 ? kHall : kDefaults, 0));
        ASSERT_EQ(plug->component->setState(&state), kResultOk);
    }
    done.store(true);
    audio.join();
    EXPECT_EQ(silentBlocks.load(), 0) << "of " << blocks.load() << " blocks during " << restores << " restores";
    EXPECT_EQ(audioAllocations.load(), 0u);
}

// A storm: the host's audio thread processes 32- and 64-bit blocks and now
// and then switches processing off and on, while its main thread sets up
// (new block sizes, so new 32-bit scratch, and new rates), activates,
// restores and deactivates. Clean under ThreadSanitizer and AddressSanitizer;
// the audio thread allocates nothing, and a block is either processed or
// entirely silent.
TEST_F(ThreadedLifecycle, ReconfigurationsWhileProcessing) {
    auto plug = makeInstance();
    plug->start(48000, 512, kSample32, 2, 2);
    std::atomic<bool> done{false};
    std::atomic<int> blocks{0};
    std::atomic<int> silentBlocks{0};
    std::atomic<std::size_t> audioAllocations{0};
    std::atomic<bool> outputsSound{true};

    std::thread audio([&] {
        HostBlock block(512);
        for (int n = 0; !done.load(); ++n) {
            std::size_t allocated = 0;
            {
                AllocationCounter allocations;
                block.run(plug->processor, n % 4 == 3, 0.25f);
                if (n % 16 == 15)
                    plug->processor->setProcessing(n % 32 == 15 ? 0 : 1);
                allocated = allocations.allocations();
            }
            audioAllocations += allocated;
            if (block.silenceFlags() != 0) {
                ++silentBlocks;
                if (block.silenceFlags() != 0b11u || !block.everyOutput(isZero))
                    outputsSound = false;
            } else if (!block.everyOutput(isFinite)) {
                outputsSound = false;
            }
            blocks.store(n + 1);
            // A host's audio thread waits for its next period (one that comes
            // straight back: ASetupWaitsForOneBlockAtMost).
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        }
    });

    const int32 blockSizes[] = {64, 512, 4096, 100000};
    const double rates[] = {48000, 44100, 96000};
    // At least 40 rounds, and until many blocks have been processed and many
    // have met a reconfiguration (bounded, should the scheduler never let them
    // overlap). A new rate prepares the engine anew, which takes long: only
    // every fourth round.
    const auto overlapped = [&] { return blocks.load() - silentBlocks.load() >= 100 && silentBlocks.load() >= 20; };
    for (int i = 0; i < 40 || (!overlapped() && i < 5000); ++i) {
        ProcessSetup setup{kRealtime, kSample32, blockSizes[i % 4], rates[(i / 4) % 3]};
        EXPECT_EQ(plug->processor->setupProcessing(setup), kResultOk);
        EXPECT_EQ(plug->component->setActive(1), kResultOk);
        EXPECT_EQ(plug->processor->setProcessing(1), kResultOk);
        vst3host::MemoryStream state(encodeState(i % 2 ? kHall : kDefaults, static_cast<uint32>(i % 5 == 0)));
        EXPECT_EQ(plug->component->setState(&state), kResultOk);
        if (i % 3 == 2) {
            EXPECT_EQ(plug->processor->setProcessing(0), kResultOk);
            EXPECT_EQ(plug->component->setActive(0), kResultOk);
        }
        std::this_thread::sleep_for(std::chrono::microseconds(200));  // the host's main thread does other work too
    }
    done.store(true);
    audio.join();

    EXPECT_EQ(audioAllocations.load(), 0u);
    EXPECT_TRUE(outputsSound.load()) << "a block was neither silent and flagged nor finite";
    EXPECT_TRUE(overlapped()) << blocks.load() << " blocks, " << silentBlocks.load() << " of them silent";
    RecordProperty("blocks", blocks.load());
    RecordProperty("silentBlocks", silentBlocks.load());
    // Still in working order.
    HostBlock block(512);
    ASSERT_EQ(block.run(plug->processor, false, 0.25f), kResultOk);
    EXPECT_EQ(block.silenceFlags(), 0u);
    EXPECT_FALSE(block.everyOutput(isZero));
}

// A host that sets up processing again and again from its main thread while
// its audio thread calls process back to back, as an offline render does:
// each set-up waits for the block in progress at most, not for a gap between
// blocks that the audio thread would take the lock in again before the
// waiting thread wakes (a wait of 16-100 ms on average and up to a second and
// more on a quiet machine).
TEST_F(ThreadedLifecycle, ASetupWaitsForOneBlockAtMost) {
    auto plug = makeInstance();
    plug->start(48000, 256, kSample32, 2, 2);
    std::atomic<bool> done{false};
    std::atomic<int> blocks{0};
    std::thread audio([&] {
        HostBlock block(256);
        while (!done.load()) {
            block.run(plug->processor, false, 0.25f);
            blocks.fetch_add(1);
        }
    });
    while (blocks.load() < 10)
        std::this_thread::yield();
    using Clock = std::chrono::steady_clock;
    Clock::duration longest{}, total{};
    int calls = 0;
    const Clock::time_point end = Clock::now() + std::chrono::seconds(5);
    for (; calls < 2000 && Clock::now() < end; ++calls) {
        ProcessSetup setup{kRealtime, kSample32, 256, 48000};
        const Clock::time_point start = Clock::now();
        EXPECT_EQ(plug->processor->setupProcessing(setup), kResultOk);
        const Clock::duration took = Clock::now() - start;
        longest = std::max(longest, took);
        total += took;
    }
    done.store(true);
    audio.join();
    const auto ms = [](Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); };
    RecordProperty("calls", calls);
    RecordProperty("longestMs", std::to_string(ms(longest)));
    EXPECT_EQ(calls, 2000) << "set-ups in 5 s";
    // A block takes well under a millisecond; the rest is the scheduler's.
    EXPECT_LT(ms(total) / calls, 5.0) << "ms per set-up on average";
    EXPECT_LT(ms(longest), 500.0) << "ms for the longest set-up";
}

}  // namespace
}  // namespace vst3test
