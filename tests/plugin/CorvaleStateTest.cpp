/*
 * Checks saving and restoring the plugin's state, a 68-byte layout of eight doubles followed by a
 * four-byte bypass flag. It covers the golden bytes of a fresh instance, bit-exact round trips,
 * clamping of finite out-of-range values, and refusal of malformed or failing streams without side
 * effects. It also covers piecewise reads, a host-name rule for a failing final read, failing
 * writes and an empty controller state. makeState builds a state from eight values and a flag;
 * MemoryStream injects read and write behaviour.
 */
#include "CorvaleTestHost.h"
#include "iplug/IPlugConstants.h"

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

using corvale_test::CorvaleTestHost;
using corvale_test::makeState;
using corvale_test::MemoryStream;

namespace {

// Values in parameter order: index 0 is Pre-delay, 1 Size, 2 Decay and 7 Mix, as the tests below
// use them.
constexpr std::array<double, 8> kDefaults{20, 100, 2, 120, 60, 25, 100, 25};
// Differs from kDefaults in every slot, so a restore that leaves any value untouched shows up.
constexpr std::array<double, 8> kOtherValues{33.3, 75.5, 4.56, 80.1, 150.2, 12.3, 42.4, 66.6};

}  // namespace

TEST(CorvaleState, FreshInstanceSavesTheGoldenBytes) {
    CorvaleTestHost host;
    const std::vector<std::uint8_t> golden{0, 0, 0, 0, 0, 0, 0x34, 0x40,  // 20
                                           0, 0, 0, 0, 0, 0, 0x59, 0x40,  // 100
                                           0, 0, 0, 0, 0, 0, 0x00, 0x40,  // 2
                                           0, 0, 0, 0, 0, 0, 0x5E, 0x40,  // 120
                                           0, 0, 0, 0, 0, 0, 0x4E, 0x40,  // 60
                                           0, 0, 0, 0, 0, 0, 0x39, 0x40,  // 25
                                           0, 0, 0, 0, 0, 0, 0x59, 0x40,  // 100
                                           0, 0, 0, 0, 0, 0, 0x39, 0x40,  // 25
                                           0, 0, 0, 0};                   // not bypassed
    // The fresh state must match both the literal bytes and makeState's encoding, which ties the
    // helper to the format.
    EXPECT_EQ(host.saveState(), golden);
    EXPECT_EQ(host.saveState(), makeState(kDefaults, 0));
}

TEST(CorvaleState, RoundTripRestoresEveryValueBitForBit) {
    CorvaleTestHost source;
    // Values that are not on any step, from automation and from a restore.
    std::vector<iplug::ParamChangePoint> points;
    for (std::uint32_t i = 0; i < 8; ++i)
        points.push_back({i, 3, 0.123456789 + 0.1 * i});
    source.sendChanges(points);
    source.setBypass(true);
    const std::vector<std::uint8_t> saved = source.saveState();
    // Eight doubles take 64 bytes, so the flag starts at index 64.
    ASSERT_EQ(saved.size(), 68u);
    EXPECT_EQ(saved[64], 1);

    CorvaleTestHost target;
    // Restoring other values first ensures the final match comes from the saved bytes, not from
    // defaults.
    ASSERT_TRUE(target.restoreState(makeState(kOtherValues, 0)));
    ASSERT_TRUE(target.restoreState(saved));
    EXPECT_EQ(target.observe(), source.observe());
    EXPECT_EQ(target.saveState(), saved);
    EXPECT_TRUE(target.plug().GetBypassed());
    EXPECT_EQ(target.plug().CurrentNormalizedValue(iplug::kBypassParamId), 1.0);
}

TEST(CorvaleState, OutOfRangeFiniteValuesAreClampedNotRefused) {
    CorvaleTestHost host;
    std::array<double, 8> values = kDefaults;
    values[1] = 1000.0;  // Size
    values[0] = -50.0;   // Pre-delay
    ASSERT_TRUE(host.restoreState(makeState(values, 0)));
    // Size clamps to its maximum of 200 and Pre-delay to 0, both in the parameter and in the
    // published values.
    EXPECT_EQ(host.plug().GetParam(1)->Value(), 200.0);
    EXPECT_EQ(host.plug().GetPublishedParameters().size, 200.0);
    EXPECT_EQ(host.plug().GetPublishedParameters().preDelay, 0.0);
}

namespace {

struct BadState {
    std::string name;
    std::vector<std::uint8_t> bytes;
    // Stream behaviour.
    int bytesPerRead = 1 << 30;
    int failingRead = -1;
    bool endless = false;
    std::int32_t extraReportedBytes = 0;
};

std::vector<std::uint8_t> validBytes() { return makeState(kOtherValues, 1); }

// Truncates or zero-pads a valid 68-byte state: 64 drops the flag, and 72 appends four zero bytes.
std::vector<std::uint8_t> resized(std::size_t size) {
    std::vector<std::uint8_t> bytes = validBytes();
    bytes.resize(size, 0);
    return bytes;
}

std::vector<std::uint8_t> withValue(int index, double value) {
    std::array<double, 8> values = kOtherValues;
    values[static_cast<std::size_t>(index)] = value;
    return makeState(values, 0);
}

std::vector<BadState> badStates() {
    return {
        {"empty", {}},
        {"64 bytes, no flag", resized(64)},
        {"65 bytes", resized(65)},
        {"67 bytes", resized(67)},
        {"72 bytes", resized(72)},
        {"NaN Decay after valid values", withValue(2, std::numeric_limits<double>::quiet_NaN())},
        {"+inf Mix", withValue(7, std::numeric_limits<double>::infinity())},
        {"-inf Pre-delay", withValue(0, -std::numeric_limits<double>::infinity())},
        {"flag 2", makeState(kOtherValues, 2)},
        {"flag 0xFFFFFFFF", makeState(kOtherValues, 0xFFFFFFFFu)},
        {"read fails part-way", validBytes(), 32, 1},
        {"endless stream", {}, 128, -1, true},
        {"over-reported byte count", validBytes(), 1 << 30, -1, false, 100},
    };
}

}  // namespace

TEST(CorvaleState, BadStatesAreRefusedAndChangeNothing) {
    for (const BadState& bad : badStates()) {
        SCOPED_TRACE(bad.name);
        CorvaleTestHost host;
        // Moves two parameters away from their defaults, so a partial restore would change
        // something visible.
        host.sendChanges(std::vector<iplug::ParamChangePoint>{{4, 0, 0.9}, {6, 0, 0.1}});
        const CorvaleTestHost::Observed before = host.observe();
        MemoryStream stream(bad.bytes);
        stream.bytesPerRead = bad.bytesPerRead;
        stream.failingRead = bad.failingRead;
        stream.endless = bad.endless;
        stream.extraReportedBytes = bad.extraReportedBytes;
        EXPECT_FALSE(host.plug().RestoreState(stream));
        EXPECT_EQ(host.observe(), before);
        // Two reads plus one per state byte is the limit, even for an endless stream.
        EXPECT_LE(stream.reads, 2 + 68);  // bounded whatever the stream does
    }
}

TEST(CorvaleState, StreamsInPiecesAndTheWaveLabReadRule) {
    // Piece sizes that split the 68 bytes unevenly, plus 68 for a single read.
    for (int piece : {1, 3, 7, 64, 67, 68}) {
        SCOPED_TRACE(piece);
        CorvaleTestHost host;
        MemoryStream stream(validBytes());
        stream.bytesPerRead = piece;
        EXPECT_TRUE(host.plug().RestoreState(stream));
        EXPECT_EQ(host.plug().GetParam(0)->Value(), kOtherValues[0]);
    }
    // The last read delivers the remaining bytes together with a failure.
    struct HostCase {
        const char* hostName;
        bool restored;
    };
    // Only the first two host names accept a final read that fails after delivering its bytes; the
    // others refuse the state and keep the default Pre-delay.
    for (const HostCase& c : {HostCase{"WaveLab 11", true}, HostCase{"Steinberg WAVELAB Pro", true},
                              HostCase{"WaveLab Elements 11", false}, HostCase{"Ardour", false}}) {
        SCOPED_TRACE(c.hostName);
        CorvaleTestHost host(48000.0, 512, c.hostName);
        MemoryStream stream(validBytes());
        // With 60-byte reads, the first read delivers 60 bytes and the second delivers the
        // remaining 8 along with the failure.
        stream.bytesPerRead = 60;
        stream.failingRead = 1;
        EXPECT_EQ(host.plug().RestoreState(stream), c.restored);
        EXPECT_EQ(host.plug().GetParam(0)->Value(), c.restored ? kOtherValues[0] : kDefaults[0]);
    }
}

TEST(CorvaleState, FailedOrShortWritesReportFailure) {
    // The first write (0) or the second (1) either fails outright or writes fewer bytes than
    // asked; either way SaveState must report failure.
    for (int write : {0, 1}) {
        SCOPED_TRACE(write);
        CorvaleTestHost host;
        MemoryStream failing;
        failing.failingWrite = write;
        EXPECT_FALSE(host.plug().SaveState(failing));
        MemoryStream shortCount;
        shortCount.shortWrite = write;
        EXPECT_FALSE(host.plug().SaveState(shortCount));
    }
}

TEST(CorvaleState, ControllerStateIsEmptyBothWays) {
    CorvaleTestHost host;
    MemoryStream stream(validBytes());
    const CorvaleTestHost::Observed before = host.observe();
    EXPECT_TRUE(host.plug().RestoreControllerState(stream));
    EXPECT_TRUE(host.plug().ReceiveComponentState(stream));
    EXPECT_TRUE(host.plug().SaveControllerState(stream));
    // No read or write reached the stream, and nothing observable changed.
    EXPECT_EQ(stream.reads, 0);
    EXPECT_EQ(stream.writes, 0);
    EXPECT_EQ(host.observe(), before);
}
