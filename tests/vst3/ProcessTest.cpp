// Audio through IAudioProcessor::process: sample sizes, in-place buffers,
// blocks longer than prepared, parameter-only calls, no allocation.

#include "BundleFixture.h"

#include "support/AllocationCounter.h"

#include <algorithm>
#include <array>
#include <cfloat>
#include <cmath>
#include <vector>

namespace vst3test {
namespace {

using tarnwick::test::AllocationCounter;

constexpr double kRate = 48000;
constexpr int32 kFrames = 4096;

// A deterministic stereo input that is exact in float: clicks and a decaying tone.
std::vector<std::vector<double>> testInput(int32 channels) {
    std::vector<std::vector<double>> in(static_cast<std::size_t>(channels), std::vector<double>(kFrames));
    for (int32 i = 0; i < kFrames; ++i)
        for (int32 c = 0; c < channels; ++c) {
            const double tone = std::sin(0.03 * i * (c + 1)) * std::exp(-i / 2000.0);
            const double click = (i % 1000 == 0) ? 0.75 : 0.0;
            in[static_cast<std::size_t>(c)][static_cast<std::size_t>(i)] = static_cast<float>(0.5 * tone + click);
        }
    return in;
}

// Renders `in` in blocks of `block` frames through a fresh instance.
class Render : public BundleTest {
protected:
    std::vector<std::vector<double>> render(int32 nIn, int32 nOut, int32 sampleSize, int32 maxBlock, int32 block,
                                            bool inPlace = false, std::size_t* allocations = nullptr) {
        auto plug = makeInstance();
        plug->start(kRate, maxBlock, sampleSize, nIn, nOut);
        const auto in = testInput(nIn);
        const std::size_t width = static_cast<std::size_t>(std::max(nIn, nOut));
        std::vector<std::vector<float>> buffers32(width, std::vector<float>(static_cast<std::size_t>(block)));
        std::vector<std::vector<float>> out32(width, std::vector<float>(static_cast<std::size_t>(block)));
        std::vector<std::vector<double>> buffers64(width, std::vector<double>(static_cast<std::size_t>(block)));
        std::vector<std::vector<double>> out64(width, std::vector<double>(static_cast<std::size_t>(block)));
        std::vector<float*> in32Ptrs, out32Ptrs;
        std::vector<double*> in64Ptrs, out64Ptrs;
        for (std::size_t c = 0; c < width; ++c) {
            in32Ptrs.push_back(buffers32[c].data());
            out32Ptrs.push_back(inPlace ? buffers32[c].data() : out32[c].data());
            in64Ptrs.push_back(buffers64[c].data());
            out64Ptrs.push_back(inPlace ? buffers64[c].data() : out64[c].data());
        }
        std::vector<std::vector<double>> result(static_cast<std::size_t>(nOut), std::vector<double>(kFrames));
        std::size_t counted = 0;
        for (int32 pos = 0; pos < kFrames; pos += block) {
            const int32 n = std::min(block, kFrames - pos);
            for (std::size_t c = 0; c < static_cast<std::size_t>(nIn); ++c)
                for (int32 i = 0; i < n; ++i) {
                    const double s = in[c][static_cast<std::size_t>(pos + i)];
                    buffers32[c][static_cast<std::size_t>(i)] = static_cast<float>(s);
                    buffers64[c][static_cast<std::size_t>(i)] = s;
                }
            tresult r;
            {
                AllocationCounter counter;
                r = sampleSize == kSample32 ? plug->process32(in32Ptrs.data(), nIn, out32Ptrs.data(), nOut, n)
                                            : plug->process64(in64Ptrs.data(), nIn, out64Ptrs.data(), nOut, n);
                counted += counter.allocations();
            }
            EXPECT_EQ(r, kResultOk);
            for (std::size_t c = 0; c < static_cast<std::size_t>(nOut); ++c)
                for (int32 i = 0; i < n; ++i)
                    result[c][static_cast<std::size_t>(pos + i)] =
                        sampleSize == kSample32 ? out32Ptrs[c][i] : out64Ptrs[c][i];
        }
        if (allocations != nullptr)
            *allocations = counted;
        return result;
    }
};

struct LayoutCase {
    int32 nIn, nOut;
};

class RenderLayouts : public Render, public ::testing::WithParamInterface<LayoutCase> {};

TEST_P(RenderLayouts, ThirtyTwoBitIsSixtyFourBitRoundedToFloat) {
    const auto [nIn, nOut] = GetParam();
    std::size_t allocations = 0;
    const auto out64 = render(nIn, nOut, kSample64, 512, 512, false, &allocations);
    EXPECT_EQ(allocations, 0u);
    const auto out32 = render(nIn, nOut, kSample32, 512, 512, false, &allocations);
    EXPECT_EQ(allocations, 0u);
    double energy = 0;
    for (std::size_t c = 0; c < out64.size(); ++c)
        for (std::size_t i = 0; i < out64[c].size(); ++i) {
            ASSERT_TRUE(std::isfinite(out64[c][i]));
            ASSERT_EQ(static_cast<float>(out64[c][i]), out32[c][i]) << "channel " << c << " frame " << i;
            energy += out64[c][i] * out64[c][i];
        }
    EXPECT_GT(energy, 1.0) << "the reverb must produce output";
}

TEST_P(RenderLayouts, InPlaceBuffersGiveTheSameOutput) {
    const auto [nIn, nOut] = GetParam();
    for (int32 size : {kSample32, kSample64}) {
        SCOPED_TRACE(size);
        EXPECT_EQ(render(nIn, nOut, size, 256, 256, true), render(nIn, nOut, size, 256, 256, false));
    }
}

INSTANTIATE_TEST_SUITE_P(Table, RenderLayouts, ::testing::Values(LayoutCase{1, 1}, LayoutCase{1, 2}, LayoutCase{2, 2}));

// Blocks longer than the prepared maximum must neither overrun nor allocate,
// and the output must not depend on how the host cuts the blocks.
TEST_F(Render, BlocksLongerThanPreparedMaximum) {
    for (int32 size : {kSample32, kSample64}) {
        SCOPED_TRACE(size);
        std::size_t allocations = 0;
        const auto reference = render(2, 2, size, 64, 64);
        EXPECT_EQ(render(2, 2, size, 64, 1000, false, &allocations), reference);
        EXPECT_EQ(allocations, 0u);
        EXPECT_EQ(render(2, 2, size, 64, kFrames, false, &allocations), reference);
        EXPECT_EQ(allocations, 0u);
    }
}

// A 32-bit host is never handed a subnormal float: the reverb's tail fades
// through the float range below FLT_MIN long before the engine's doubles get
// there, and each such sample would run the host's own mixing (and every
// plug-in after us) on the processor's slow path.
TEST_F(Render, ThirtyTwoBitTailEndsWithoutSubnormals) {
    auto plug = makeInstance();
    plug->start(kRate, 256, kSample32, 2, 2);
    ASSERT_EQ(plug->controller->setParamNormalized(2, plug->controller->plainParamToNormalized(2, 0.2)), kResultOk);
    std::vector<float> l(256), r(256);
    float* io[] = {l.data(), r.data()};
    l[0] = r[0] = 1.0f;  // one impulse, then 20 s of silence
    int subnormal = 0, nonZero = 0;
    for (int block = 0; block < 20 * 48000 / 256; ++block) {
        ASSERT_EQ(plug->process32(io, 2, io, 2, 256), kResultOk);
        for (const float* channel : io)
            for (int i = 0; i < 256; ++i) {
                subnormal += std::fpclassify(channel[i]) == FP_SUBNORMAL;
                nonZero += channel[i] != 0.0f;
            }
        std::fill(l.begin(), l.end(), 0.0f);
        std::fill(r.begin(), r.end(), 0.0f);
    }
    EXPECT_GT(nonZero, 4800) << "the tail must be there";
    EXPECT_EQ(subnormal, 0);
}

// Finite input at the edge of the float range comes back finite, whether the
// reverb adds to it or the bypass passes it on: a 32-bit host is handed at
// most the largest finite float, never an infinity.
TEST_F(Render, ThirtyTwoBitOutputStaysFiniteNearTheFloatMaximum) {
    struct Case {
        const char* what;
        double bypass;
        float input;
    };
    for (const Case& c :
         {Case{"reverb", 0.0, FLT_MAX}, Case{"reverb, negative", 0.0, -FLT_MAX}, Case{"bypassed", 1.0, FLT_MAX}}) {
        SCOPED_TRACE(c.what);
        auto plug = makeInstance();
        plug->start(kRate, 256, kSample32, 2, 2);
        plug->controller->setParamNormalized(kBypassId, c.bypass);
        std::vector<float> l(256), r(256);
        float* io[] = {l.data(), r.data()};
        int infinite = 0;
        for (int block = 0; block < 40; ++block) {
            std::fill(l.begin(), l.end(), c.input);
            std::fill(r.begin(), r.end(), c.input);
            ASSERT_EQ(plug->process32(io, 2, io, 2, 256), kResultOk);
            for (const float* channel : io)
                for (int i = 0; i < 256; ++i)
                    infinite += !std::isfinite(channel[i]);
        }
        EXPECT_EQ(infinite, 0);
    }
}

// The host's bypass crossfades, frame by frame, between the running reverb
// and the input as it came: out = wet + (dry - wet) * a, where a moves by
// 1 / (0.01 * rate) per frame towards the bypass state of the block, turning
// round where it stands. The wet side is a twin that is never bypassed: the
// same input and parameters, so the same running reverb.
TEST_F(Render, BypassCrossfadesBetweenTheRunningReverbAndTheInput) {
    constexpr int32 block = 128;
    // Per block: on for a whole ramp and past it, back off, then on for two
    // blocks only (the ramp turns round inside), then off to the end.
    const std::vector<bool> bypassed = {false, false, false, true, true, true,  true,  true,  true,  false, false,
                                        false, false, false, true, true, false, false, false, false, false, false};
    ASSERT_LE(static_cast<int32>(bypassed.size()) * block, kFrames);
    auto plug = makeInstance();
    auto twin = makeInstance();
    plug->start(kRate, block, kSample64, 2, 2);
    twin->start(kRate, block, kSample64, 2, 2);
    const auto in = testInput(2);

    std::vector<std::vector<double>> dry(2, std::vector<double>(block));
    std::vector<std::vector<double>> out(2, std::vector<double>(block));
    std::vector<std::vector<double>> wet(2, std::vector<double>(block));
    double* dryList[] = {dry[0].data(), dry[1].data()};
    double* outList[] = {out[0].data(), out[1].data()};
    double* wetList[] = {wet[0].data(), wet[1].data()};
    vst3host::ParameterChanges changes;
    const double step = 1.0 / (0.01 * kRate);
    double a = 0.0;
    int rampFrames = 0;
    bool wasBypassed = false;
    for (std::size_t b = 0; b < bypassed.size(); ++b) {
        changes.clear();
        if (bypassed[b] != wasBypassed)
            changes.add(kBypassId, 0, bypassed[b] ? 1.0 : 0.0);
        wasBypassed = bypassed[b];
        for (std::size_t c = 0; c < 2; ++c)
            std::copy_n(in[c].begin() + static_cast<std::ptrdiff_t>(b * block), block, dry[c].begin());
        ASSERT_EQ(plug->process64(dryList, 2, outList, 2, block, &changes), kResultOk);
        ASSERT_EQ(twin->process64(dryList, 2, wetList, 2, block), kResultOk);
        for (std::size_t i = 0; i < block; ++i) {
            a = bypassed[b] ? std::min(a + step, 1.0) : std::max(a - step, 0.0);
            rampFrames += a > 0.0 && a < 1.0;
            for (std::size_t c = 0; c < 2; ++c) {
                const double expected = a == 1.0 ? dry[c][i] : wet[c][i] + (dry[c][i] - wet[c][i]) * a;
                ASSERT_EQ(out[c][i], expected) << "block " << b << " frame " << i << " channel " << c << " a " << a;
            }
        }
    }
    // Up and down a whole ramp (it reaches an end on its 481st frame at 48 kHz),
    // then 256 frames up and 256 down.
    EXPECT_EQ(rampFrames, 2 * 480 + 2 * 256);
}

// A block may carry more automation points than the plug-in gathers per block
// (4096). Every parameter, the bypass included, still ends the block at its
// last point, without an allocation, and the block sounds as if only those
// last points had come.
TEST_F(Render, AutomationBeyondTheGatheredPointsEndsEachParameterAtItsLastPoint) {
    constexpr int32 block = 256;
    constexpr int32 pointsPerQueue = 600;  // nine queues: 5400 points
    constexpr std::array<ParamID, 9> ids = {0, 1, 2, 3, 4, 5, 6, 7, kBypassId};
    // The points wander on a grid of 1/97; each last point lies off that grid,
    // so it differs from the first point and from wherever the buffer fills.
    const auto value = [&](std::size_t q, int32 p) {
        if (ids[q] == kBypassId)
            return p == pointsPerQueue - 1 ? 1.0 : static_cast<double>(p % 2);
        return p == pointsPerQueue - 1 ? 0.05 + 0.1 * static_cast<double>(q)
                                       : static_cast<double>((p * 7 + static_cast<int32>(q) * 13) % 97) / 97.0;
    };
    vst3host::ParameterChanges crowded(ids.size(), pointsPerQueue);
    vst3host::ParameterChanges lastOnly(ids.size(), 1);
    for (std::size_t q = 0; q < ids.size(); ++q) {
        for (int32 p = 0; p < pointsPerQueue; ++p)
            crowded.add(ids[q], p * block / pointsPerQueue, value(q, p));
        lastOnly.add(ids[q], (pointsPerQueue - 1) * block / pointsPerQueue, value(q, pointsPerQueue - 1));
    }

    auto plug = makeInstance();
    auto reference = makeInstance();
    plug->start(kRate, block, kSample64, 2, 2);
    reference->start(kRate, block, kSample64, 2, 2);
    const auto in = testInput(2);
    std::vector<std::vector<double>> dry(2), out(2, std::vector<double>(block)), expected = out;
    for (std::size_t c = 0; c < 2; ++c)
        dry[c].assign(in[c].begin(), in[c].begin() + block);
    double* dryList[] = {dry[0].data(), dry[1].data()};
    double* outList[] = {out[0].data(), out[1].data()};
    double* expectedList[] = {expected[0].data(), expected[1].data()};
    {
        AllocationCounter allocations;
        ASSERT_EQ(plug->process64(dryList, 2, outList, 2, block, &crowded), kResultOk);
        EXPECT_EQ(allocations.allocations(), 0u);
    }
    ASSERT_EQ(reference->process64(dryList, 2, expectedList, 2, block, &lastOnly), kResultOk);

    for (std::size_t q = 0; q < ids.size(); ++q)
        EXPECT_EQ(plug->controller->getParamNormalized(ids[q]), reference->controller->getParamNormalized(ids[q]))
            << "parameter " << ids[q];
    const auto state = decodeState(componentState(plug->component));
    const auto expectedState = decodeState(componentState(reference->component));
    ASSERT_TRUE(state.has_value() && expectedState.has_value());
    EXPECT_EQ(state->values, expectedState->values);
    EXPECT_EQ(state->flag, 1u);
    EXPECT_TRUE(out == expected) << "the block must sound as with the last points only";
}

// A call may carry only parameter changes: no samples, no buffers.
TEST_F(Render, ParameterOnlyCall) {
    auto plug = makeInstance();
    plug->start(kRate, 256, kSample32, 2, 2);
    vst3host::ParameterChanges changes;
    changes.add(7, 0, 1.0);  // Mix 100 %
    ProcessData data{};
    data.symbolicSampleSize = kSample32;
    data.numSamples = 0;
    data.inputParameterChanges = &changes;
    EXPECT_EQ(plug->processor->process(data), kResultOk);
    const auto state = decodeState(componentState(plug->component));
    ASSERT_TRUE(state.has_value());
    EXPECT_EQ(state->values[7], 100.0) << "automation in process reaches the parameter";
}

}  // namespace
}  // namespace vst3test
