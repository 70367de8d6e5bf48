#pragma once

#include "engine/CorvaleEngine.h"
#include "CorvaleEngineInspector.h"
#include "support/TestSeed.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <random>
#include <vector>

namespace corvale::test {

using Engine = CorvaleEngine<double>;

// What the plug-in does with its published record: sanitised against the
// engine's own targets, which it then replaces.
inline void publish(Engine& engine, const CorvaleParameters& published) {
    engine.targetParameters = published.sanitized(engine.targetParameters);
}

// Engines live on the heap: the decay filters alone make the object a few kB.
inline std::unique_ptr<Engine> preparedEngine(double sampleRate, const CorvaleParameters& parameters) {
    auto engine = std::make_unique<Engine>();
    publish(*engine, parameters);
    EXPECT_TRUE(engine->prepare(sampleRate)) << "prepare(" << sampleRate << ")";
    return engine;
}

struct StereoBuffer {
    std::vector<double> left, right;
    explicit StereoBuffer(std::size_t frames = 0) : left(frames, 0.0), right(frames, 0.0) {}
    std::size_t size() const { return left.size(); }
};

inline StereoBuffer process(Engine& engine, const StereoBuffer& input) {
    StereoBuffer output(input.size());
    for (std::size_t n = 0; n < input.size(); ++n)
        engine.processInternal(input.left[n], input.right[n], output.left[n], output.right[n]);
    return output;
}

inline StereoBuffer impulse(std::size_t frames, double left = 1.0, double right = 1.0) {
    StereoBuffer buffer(frames);
    buffer.left[0] = left;
    buffer.right[0] = right;
    return buffer;
}

// Independent uniform noise in [-0.5, 0.5) per channel.
inline StereoBuffer noise(std::size_t frames, std::uint64_t seed) {
    std::mt19937_64 rng(seed);
    StereoBuffer buffer(frames);
    for (std::size_t n = 0; n < frames; ++n) {
        buffer.left[n] = tarnwick::test::uniformFromBits(rng, -0.5, 0.5);
        buffer.right[n] = tarnwick::test::uniformFromBits(rng, -0.5, 0.5);
    }
    return buffer;
}

// A value for one parameter field: mostly within a margin around its range,
// sometimes NaN, an infinity or 1e300, as a host or a corrupt automation lane
// may send them.
inline double randomFieldValue(std::mt19937_64& rng, std::size_t field) {
    const CorvaleParameterBound& bound = kCorvaleParameterBounds[field];
    switch (rng() % 16) {
    case 0:
        return std::numeric_limits<double>::quiet_NaN();
    case 1:
        return (rng() & 1) ? std::numeric_limits<double>::infinity() : -std::numeric_limits<double>::infinity();
    case 2:
        return (rng() & 1) ? 1e300 : -1e300;
    default: {
        const double span = bound.upperBound - bound.lowerBound;
        return tarnwick::test::uniformFromBits(rng, bound.lowerBound - 0.1 * span, bound.upperBound + 0.1 * span);
    }
    }
}

// What the plug-in does at a block start: a (possibly bad) record, sanitised
// against the engine's own targets. Each field changes with probability 1/2.
inline void automateRandomly(Engine& engine, std::mt19937_64& rng) {
    CorvaleParameters published = engine.targetParameters;
    for (std::size_t k = 0; k < kCorvaleParameterCount; ++k)
        if (rng() & 1)
            published.*kCorvaleParameterFields[k] = randomFieldValue(rng, k);
    publish(engine, published);
}

// An input sample that is usually audio and sometimes hostile.
inline double randomInputSample(std::mt19937_64& rng) {
    switch (rng() % 64) {
    case 0:
        return std::numeric_limits<double>::quiet_NaN();
    case 1:
        return std::numeric_limits<double>::infinity();
    case 2:
        return -1e300;
    case 3:
        return 1e-310;
    case 4:
        return 0x1.0p512;
    default:
        return tarnwick::test::uniformFromBits(rng, -1.0, 1.0);
    }
}

inline bool isNormalOrZero(double x) { return x == 0.0 || std::isnormal(x); }

}  // namespace corvale::test

namespace corvale::test {

// Random automation on every block of a random length from 1 to 64 samples,
// with hostile input samples mixed in: no output may be non-finite or
// subnormal, and the engine must stay prepared.
inline void runHostileAutomation(double sampleRate, double seconds, std::uint64_t seed) {
    SCOPED_TRACE(testing::Message() << "rate " << sampleRate << ", seed " << seed);
    std::mt19937_64 rng(seed);
    auto engine = preparedEngine(sampleRate, kDefaultParameters);
    const auto frames = static_cast<std::uint64_t>(seconds * sampleRate);
    std::uint64_t badOutputs = 0;
    std::uint64_t done = 0;
    while (done < frames && engine->prepared) {
        automateRandomly(*engine, rng);
        const std::uint64_t blockSize = 1 + rng() % 64;
        for (std::uint64_t n = 0; n < blockSize; ++n) {
            double outL = 0, outR = 0;
            engine->processInternal(randomInputSample(rng), randomInputSample(rng), outL, outR);
            badOutputs += !isNormalOrZero(outL) + !isNormalOrZero(outR);
        }
        done += blockSize;
    }
    EXPECT_TRUE(engine->prepared) << "lost after " << done << " frames";
    EXPECT_EQ(badOutputs, 0u);
}

}  // namespace corvale::test
