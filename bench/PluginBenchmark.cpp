// Plug-in speed at the host's boundary: one 32-bit stereo block at 384 kHz as
// the host's audio thread runs it, an ordinary block against the first block
// after the host switched processing off and on again (which must cost no
// more: the engine's reset is done inside setProcessing when no block runs),
// and that switch itself.
//
// Run a Release build pinned to one core for stable figures:
//   taskset -c 2 build/release/bench/corvale_plugin_bench --benchmark_repetitions=5
#include "plugin/Corvale.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <random>
#include <vector>

namespace {

constexpr double kSampleRate = 384000.0;

// A running instance and one host block of noise, in and out separate.
class HostBlock {
public:
    explicit HostBlock(int frames) : plug(std::make_unique<Corvale>(iplug::InstanceInfo{})) {
        plug->InitializeForHost("Benchmark");
        plug->ApplyProcessSetup(kSampleRate, frames, false);
        plug->SetActivated(true);
        plug->SetProcessingOn(true);
        std::mt19937 rng(7);
        std::uniform_real_distribution<float> noise(-0.5f, 0.5f);
        for (std::size_t c = 0; c < 2; ++c) {
            in[c].resize(static_cast<std::size_t>(frames));
            out[c].resize(static_cast<std::size_t>(frames));
            for (float& x : in[c])
                x = noise(rng);
            inPtrs[c] = in[c].data();
            outPtrs[c] = out[c].data();
        }
        data.numSamples = frames;
        data.inputs = {2, inPtrs, nullptr};
        data.outputs = {2, outPtrs, nullptr};
        // A second of audio first: a tail is running, as in a host.
        for (int done = 0; done < static_cast<int>(kSampleRate); done += frames)
            run();
    }
    void run() { benchmark::DoNotOptimize(plug->ProcessHostBlock(data)); }
    // The block's time, in seconds.
    double timedRun() {
        const auto start = std::chrono::steady_clock::now();
        run();
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }

    std::unique_ptr<Corvale> plug;

private:
    std::vector<float> in[2], out[2];
    float* inPtrs[2] = {};
    float* outPtrs[2] = {};
    iplug::ProcessData data;
};

void BM_OrdinaryBlock384k(benchmark::State& state) {
    HostBlock block(static_cast<int>(state.range(0)));
    for (auto _ : state)
        state.SetIterationTime(block.timedRun());
    state.counters["period_us"] = static_cast<double>(state.range(0)) / kSampleRate * 1e6;
}
BENCHMARK(BM_OrdinaryBlock384k)->Arg(32)->Arg(64)->UseManualTime()->Unit(benchmark::kMicrosecond);

// The block that follows setProcessing(false) and setProcessing(true).
void BM_BlockAfterProcessingRestart384k(benchmark::State& state) {
    HostBlock block(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        block.plug->SetProcessingOn(false);
        block.plug->SetProcessingOn(true);
        state.SetIterationTime(block.timedRun());
    }
    state.counters["period_us"] = static_cast<double>(state.range(0)) / kSampleRate * 1e6;
}
BENCHMARK(BM_BlockAfterProcessingRestart384k)->Arg(32)->Arg(64)->UseManualTime()->Unit(benchmark::kMicrosecond);

// setProcessing(false) with no block running: the engine's reset, on the
// calling thread.
void BM_ProcessingOff384k(benchmark::State& state) {
    HostBlock block(64);
    for (auto _ : state) {
        block.plug->SetProcessingOn(false);
        state.PauseTiming();
        block.plug->SetProcessingOn(true);
        block.run();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ProcessingOff384k)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
