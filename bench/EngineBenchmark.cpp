// Engine speed: nanoseconds per stereo frame and the real-time factor (seconds
// of audio per second of processing) for static parameters, continuous decay
// automation and random automation of every parameter, at 48 kHz and 384 kHz;
// the tail latency of one 64-sample block at 384 kHz; one decay redesign; one
// reset.
//
// Run a Release build pinned to one core for stable figures:
//   taskset -c 2 build/bench/corvale_engine_bench --benchmark_repetitions=5
#include "engine/CorvaleEngine.h"
#include "CorvaleEngineInspector.h"
#include "engine/ScopedDenormalFlush.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <memory>
#include <random>
#include <vector>

namespace {

using Engine = corvale::CorvaleEngine<double>;
constexpr std::size_t kBlockFrames = 64;

std::unique_ptr<Engine> makeEngine(double sampleRate) {
    auto engine = std::make_unique<Engine>();
    if (!engine->prepare(sampleRate))
        std::abort();
    return engine;
}

std::vector<double> makeNoise(std::size_t frames, std::uint64_t seed) {
    std::mt19937_64 rng(seed);
    std::vector<double> samples(frames);
    for (double& x : samples)
        x = static_cast<double>(rng() >> 11) * 0x1.0p-53 - 0.5;
    return samples;
}

// A new record for every parameter, anywhere in its range, as the plug-in
// would hand it over at a block start.
void randomTargets(Engine& engine, std::mt19937_64& rng) {
    corvale::CorvaleParameters published{};
    for (std::size_t k = 0; k < corvale::kCorvaleParameterCount; ++k) {
        const auto& bound = corvale::kCorvaleParameterBounds[k];
        const double unit = static_cast<double>(rng() >> 11) * 0x1.0p-53;
        published.*corvale::kCorvaleParameterFields[k] =
            bound.lowerBound + unit * (bound.upperBound - bound.lowerBound);
    }
    engine.targetParameters = published.sanitized(engine.targetParameters);
}

enum class Automation { Static, Decay, Random };

void reportPerFrame(benchmark::State& state, double sampleRate, std::uint64_t frames) {
    state.SetItemsProcessed(static_cast<std::int64_t>(frames));
    // Seconds per frame (shown with an SI prefix, n for ns) and the real-time
    // factor: seconds of audio per second of processing.
    state.counters["ns_per_frame"] =
        benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["RTF"] = benchmark::Counter(static_cast<double>(frames) / sampleRate, benchmark::Counter::kIsRate);
}

void BM_Engine(benchmark::State& state, Automation automation) {
    const ScopedDenormalFlush ftz;
    const auto sampleRate = static_cast<double>(state.range(0));
    auto engine = makeEngine(sampleRate);
    const std::vector<double> left = makeNoise(1 << 16, 1), right = makeNoise(1 << 16, 2);
    std::mt19937_64 rng(3);
    std::size_t position = 0;
    double phase = 0;
    std::uint64_t frames = 0;
    double sink = 0;
    corvale::CorvaleParameters sweep = corvale::kDefaultParameters;
    for (auto _ : state) {
        if (automation == Automation::Decay) {
            // A slow sweep between 0.5 s and 10 s: every control step redesigns.
            phase += 0.001;
            sweep.decay = 0.5 * std::pow(20.0, 0.5 + 0.5 * std::sin(phase));
            engine->targetParameters = sweep.sanitized(engine->targetParameters);
        } else if (automation == Automation::Random) {
            randomTargets(*engine, rng);
        }
        for (std::size_t n = 0; n < kBlockFrames; ++n, ++position) {
            double outL, outR;
            engine->processInternal(left[position & 0xFFFF], right[position & 0xFFFF], outL, outR);
            sink += outL + outR;
        }
        frames += kBlockFrames;
    }
    benchmark::DoNotOptimize(sink);
    reportPerFrame(state, sampleRate, frames);
}
// With --benchmark_repetitions, "min" is the figure to quote on a shared or
// busy machine: other load only ever adds time.
double minimum(const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); }
BENCHMARK_CAPTURE(BM_Engine, static, Automation::Static)->Arg(48000)->Arg(384000)->ComputeStatistics("min", minimum);
BENCHMARK_CAPTURE(BM_Engine, decay_automation, Automation::Decay)
    ->Arg(48000)
    ->Arg(384000)
    ->ComputeStatistics("min", minimum);
BENCHMARK_CAPTURE(BM_Engine, random_automation, Automation::Random)
    ->Arg(48000)
    ->Arg(384000)
    ->ComputeStatistics("min", minimum);

// Tail latency of a 64-sample block at 384 kHz under random automation, against
// the block's real-time period of 64 / 384000 s = 166.7 us.
void BM_EngineBlockPercentiles384k(benchmark::State& state) {
    const ScopedDenormalFlush ftz;
    constexpr double sampleRate = 384000;
    auto engine = makeEngine(sampleRate);
    const std::vector<double> input = makeNoise(1 << 16, 4);
    std::mt19937_64 rng(5);
    std::vector<double> blockMicros;
    blockMicros.reserve(1 << 20);
    std::size_t position = 0;
    double sink = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        randomTargets(*engine, rng);
        for (std::size_t n = 0; n < kBlockFrames; ++n, ++position) {
            double outL, outR;
            engine->processInternal(input[position & 0xFFFF], input[(position + 77) & 0xFFFF], outL, outR);
            sink += outL + outR;
        }
        const auto stop = std::chrono::steady_clock::now();
        if (blockMicros.size() < blockMicros.capacity())
            blockMicros.push_back(std::chrono::duration<double, std::micro>(stop - start).count());
    }
    benchmark::DoNotOptimize(sink);
    std::sort(blockMicros.begin(), blockMicros.end());
    const auto at = [&](double q) {
        return blockMicros[static_cast<std::size_t>(q * static_cast<double>(blockMicros.size() - 1))];
    };
    state.counters["p50_us"] = at(0.50);
    state.counters["p99_us"] = at(0.99);
    state.counters["max_us"] = blockMicros.back();
    state.counters["period_us"] = 1e6 * static_cast<double>(kBlockFrames) / sampleRate;
}
BENCHMARK(BM_EngineBlockPercentiles384k)->Iterations(100000);

// One decay redesign: 16 shelf designs with their interval certification, on
// the side, then committed.
void BM_DecayRedesign(benchmark::State& state) {
    const ScopedDenormalFlush ftz;
    auto engine = makeEngine(48000);
    const auto inside = corvale::inspect(*engine);
    bool ok = true;
    for (auto _ : state) {
        inside.decayCache()[0] = -1.0;  // forces the redesign
        ok = inside.updateDecay() && ok;
    }
    if (!ok)
        state.SkipWithError("a decay design failed");
}
BENCHMARK(BM_DecayRedesign)->ComputeStatistics("min", minimum);

// One engine reset: silence in every line, glides at their targets, decay
// redesigned. After the host switches processing off, the next block does this
// on the audio thread before its own work.
void BM_EngineReset(benchmark::State& state) {
    const ScopedDenormalFlush ftz;
    auto engine = makeEngine(static_cast<double>(state.range(0)));
    for (auto _ : state) {
        engine->reset();
        benchmark::ClobberMemory();
    }
    if (!engine->prepared)
        state.SkipWithError("the reset left the engine unprepared");
}
BENCHMARK(BM_EngineReset)->Arg(48000)->Arg(384000)->Unit(benchmark::kMicrosecond)->ComputeStatistics("min", minimum);

}  // namespace

BENCHMARK_MAIN();
