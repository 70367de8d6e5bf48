// Saved state through IBStream, host edits through setParamNormalized, presets,
// and no exception across the binary interface.

#include "BundleFixture.h"

#include "support/AllocationCounter.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace vst3test {
namespace {

using tarnwick::test::AllocationFailure;

class State : public BundleTest {};

// Plain values in parameter order (the tests treat index 0 as pre-delay, 2 as decay, 6 as width, 7
// as mix). Encoded with a flag they make 68 bytes: eight 8-byte values plus a 4-byte flag.
constexpr std::array<double, 8> kEdited = {50, 75, 5, 100, 80, 0, 150, 60};

// One malformed state: `what` labels the case in SCOPED_TRACE, and `bytes` is handed to setState
// as the whole stream.
struct BadState {
    const char* what;
    std::vector<uint8> bytes;
};

// Every case is built from the valid 68-byte encoding. 64 bytes drops the flag, 67 cuts one byte
// from it and 72 adds four, so only exactly 68 may pass. Non-finite values, flags other than 0 and
// 1, and 4096 zero bytes must also be refused.
std::vector<BadState> badStates() {
    // Copies kEdited and replaces a single slot, so each case has exactly one bad value and a
    // valid flag of 0.
    auto withValue = [](std::size_t index, double v) {
        auto values = kEdited;
        values[index] = v;
        return encodeState(values, 0);
    };
    auto valid = encodeState(kEdited, 0);
    // Four zero bytes are appended: 68 + 4 = 72.
    auto longer = valid;
    longer.insert(longer.end(), {0, 0, 0, 0});
    return {
        {"empty", {}},
        {"values without flag", std::vector<uint8>(valid.begin(), valid.begin() + 64)},
        {"67 bytes", std::vector<uint8>(valid.begin(), valid.begin() + 67)},
        {"72 bytes", longer},
        {"NaN decay", withValue(2, std::numeric_limits<double>::quiet_NaN())},
        {"+inf mix", withValue(7, std::numeric_limits<double>::infinity())},
        {"-inf pre-delay", withValue(0, -std::numeric_limits<double>::infinity())},
        {"flag 2", encodeState(kEdited, 2)},
        {"flag 0xFFFFFFFF", encodeState(kEdited, 0xFFFFFFFFu)},
        {"4 KiB of zeros", std::vector<uint8>(4096, 0)},
    };
}

// Width is moved off its default first, so a refused state that still reset the plug-in to
// defaults would show up in the state snapshot or in the host-facing value.
TEST_F(State, BadStatesAreRefusedAndChangeNothing) {
    auto plug = makeInstance();
    ASSERT_EQ(plug->controller->setParamNormalized(6, 0.75), kResultOk);  // Width 150 %: not the default
    const auto before = componentState(plug->component);
    const double widthBefore = plug->controller->getParamNormalized(6);
    for (const BadState& c : badStates()) {
        SCOPED_TRACE(c.what);
        vst3host::MemoryStream stream(c.bytes);
        // Each refusal must leave both the saved state and the host-facing width unchanged, so a
        // state applied in part counts as a failure.
        EXPECT_EQ(plug->component->setState(&stream), kResultFalse);
        EXPECT_EQ(componentState(plug->component), before);
        EXPECT_EQ(plug->controller->getParamNormalized(6), widthBefore);
    }
}

// A stream that never ends: the reader must stop on its own.
class EndlessStream final : public vst3host::HostObject<IBStream> {
public:
    // Fills any request with zeros and reports it all read, so the stream never reaches an end;
    // `reads` counts the calls.
    tresult read(void* buffer, int32 numBytes, int32* numBytesRead) override {
        ++reads;
        std::memset(buffer, 0, static_cast<std::size_t>(numBytes));
        *numBytesRead = numBytes;
        return kResultOk;
    }
    tresult write(void*, int32, int32*) override { return kResultFalse; }
    tresult seek(int64, int32, int64*) override { return kResultFalse; }
    tresult tell(int64*) override { return kResultFalse; }
    int reads = 0;
};

TEST_F(State, EndlessStreamIsRefusedAfterBoundedReading) {
    auto plug = makeInstance();
    EndlessStream stream;
    EXPECT_EQ(plug->component->setState(&stream), kResultFalse);
    // Fewer than 10 calls means the reader gives up after a fixed amount of data instead of
    // reading until the stream ends.
    EXPECT_LT(stream.reads, 10);
}

// A host stream that misbehaves in one of two ways: it reports more bytes
// than were asked for, or its read that delivers the last bytes reports failure.
class OddStream final : public vst3host::HostObject<IBStream> {
public:
    enum Fault { kOverReports, kFailsOnLastBytes };
    OddStream(std::vector<uint8> contents, Fault f) : bytes(std::move(contents)), fault(f) {}
    // Copies at most numBytes from the current position; at the end `n` is 0 and nothing faults.
    // kOverReports claims numBytes + 1 whenever it delivered anything. kFailsOnLastBytes returns
    // kResultFalse from the read that brings position to the end, even though the bytes were
    // copied: with 68 bytes, whichever read reaches 68 fails.
    tresult read(void* buffer, int32 numBytes, int32* numBytesRead) override {
        const std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(numBytes), bytes.size() - position);
        std::memcpy(buffer, bytes.data() + position, n);
        position += n;
        *numBytesRead = static_cast<int32>(n);
        if (fault == kOverReports && n > 0)
            *numBytesRead = numBytes + 1;
        if (fault == kFailsOnLastBytes && n > 0 && position == bytes.size())
            return kResultFalse;
        return kResultOk;
    }
    tresult write(void*, int32, int32*) override { return kResultFalse; }
    tresult seek(int64, int32, int64*) override { return kResultFalse; }
    tresult tell(int64*) override { return kResultFalse; }

private:
    std::vector<uint8> bytes;
    Fault fault;
    std::size_t position = 0;
};

TEST_F(State, StreamThatOverReportsIsRefused) {
    auto plug = makeInstance();
    // The snapshot lets the test check that an over-reported read applies nothing, not just that
    // it returns an error.
    const auto before = componentState(plug->component);
    OddStream stream(encodeState(kEdited, 0), OddStream::kOverReports);
    EXPECT_EQ(plug->component->setState(&stream), kResultFalse);
    EXPECT_EQ(componentState(plug->component), before);
}

// The host's name, read through IHostApplication at initialize, decides:
// WaveLab's last read reports failure while delivering the final bytes.
TEST_F(State, FailedLastReadCountsOnlyForWaveLab) {
    struct Case {
        const char16_t* hostName;
        tresult expected;
    };
    // Only the Pro name expects acceptance. "WaveLab Elements 12" and Ardour must refuse the same
    // stream, so the test pins down exactly which host names count.
    for (const Case& c : {Case{u"WaveLab Pro 12", kResultOk}, Case{u"WaveLab Elements 12", kResultFalse},
                          Case{u"Ardour", kResultFalse}}) {
        SCOPED_TRACE(vst3host::toUtf8(c.hostName));
        vst3host::HostApplication namedHost(c.hostName);
        // The instance is built directly with the named host rather than through makeInstance, so
        // that name is the one read at initialize.
        vst3host::Instance plug(factory(), classId(), namedHost);
        OddStream stream(encodeState(kEdited, 0), OddStream::kFailsOnLastBytes);
        EXPECT_EQ(plug.component->setState(&stream), c.expected);
    }
}

// Ardour's streams are windows into its chunk: the plug-in's bytes start at
// 48, after Ardour's header, and arrive in pieces.
TEST_F(State, RoundTripThroughAWindowedStreamInPieces) {
    auto source = makeInstance();
    // Each plain value is converted through plainParamToNormalized, so the saved values pass
    // through the normalized form. That is why the check below is by tolerance.
    for (ParamID id = 0; id < 8; ++id)
        source->controller->setParamNormalized(id, source->controller->plainParamToNormalized(id, kEdited[id]));
    source->controller->setParamNormalized(kBypassId, 1.0);

    // An empty stream whose window starts at 48; payload() is what the plug-in wrote from there
    // on.
    vst3host::MemoryStream saved({}, 48);
    ASSERT_EQ(source->component->getState(&saved), kResultOk);
    const auto payload = saved.payload();
    const auto decoded = decodeState(payload);
    ASSERT_TRUE(decoded.has_value()) << "exactly 68 bytes after the host's header";
    for (std::size_t i = 0; i < 8; ++i)
        EXPECT_NEAR(decoded->values[i], kEdited[i], 1e-9 * std::abs(kEdited[i]));
    // Bypass was set to 1.0 above, which the state carries as flag 1.
    EXPECT_EQ(decoded->flag, 1u);

    // maxChunk caps each read: pieces of 1 byte need 68 reads, pieces of 5 need 14 (the last one 3
    // bytes), and 68 needs one.
    for (std::size_t piece : {std::size_t{1}, std::size_t{5}, std::size_t{68}}) {
        SCOPED_TRACE(piece);
        auto target = makeInstance();
        // The 0xAB filler differs from any valid state, so bytes read from before the window would
        // make the state invalid.
        std::vector<uint8> chunk(48, 0xAB);  // the host's header, before the window
        chunk.insert(chunk.end(), payload.begin(), payload.end());
        vst3host::MemoryStream window(chunk, 48);
        window.maxChunk = piece;
        ASSERT_EQ(target->component->setState(&window), kResultOk);
        EXPECT_EQ(componentState(target->component), payload);
        EXPECT_EQ(target->controller->getParamNormalized(kBypassId), 1.0) << "host-facing Bypass follows";
        for (ParamID id = 0; id < 8; ++id)
            EXPECT_NEAR(target->controller->getParamNormalized(id), source->controller->getParamNormalized(id), 1e-12);
    }
}

// Streams whose writes misbehave: one reports success and never sets the
// count (the state must still be saved whole), one fails its first write, one
// reports its second write one byte short (both real failures).
class WriteStream final : public vst3host::HostObject<IBStream> {
public:
    enum Fault { kCountUntouched, kFirstWriteFails, kSecondWriteShort };
    explicit WriteStream(Fault f) : fault(f) {}
    tresult read(void*, int32, int32*) override { return kResultFalse; }
    // Counts every call. kFirstWriteFails returns before keeping anything; otherwise all numBytes
    // are kept. Only kSecondWriteShort sets the count, reporting numBytes - 1 on the second call;
    // the other faults leave it untouched.
    tresult write(void* buffer, int32 numBytes, int32* numBytesWritten) override {
        ++writes;
        if (fault == kFirstWriteFails && writes == 1)
            return kResultFalse;
        const auto* first = static_cast<const uint8*>(buffer);
        bytes.insert(bytes.end(), first, first + numBytes);
        if (fault == kSecondWriteShort && numBytesWritten != nullptr)
            *numBytesWritten = writes == 2 ? numBytes - 1 : numBytes;
        return kResultOk;
    }
    tresult seek(int64, int32, int64*) override { return kResultFalse; }
    tresult tell(int64*) override { return kResultFalse; }
    std::vector<uint8> bytes;
    int writes = 0;

private:
    Fault fault;
};

TEST_F(State, WritesAreJudgedByResultAndAnExplicitlyShortCount) {
    struct Case {
        const char* what;
        WriteStream::Fault fault;
        tresult expected;
        std::size_t bytesKept;
    };
    // bytesKept shows the state goes out in two writes, 64 bytes of values then the 4-byte flag: a
    // failed first write leaves only the flag's 4 bytes, and a short second write still keeps all
    // 68 bytes but must be reported as a failure.
    for (const Case& c : {Case{"count untouched", WriteStream::kCountUntouched, kResultOk, 68},
                          Case{"first write fails", WriteStream::kFirstWriteFails, kResultFalse, 4},
                          Case{"second write short", WriteStream::kSecondWriteShort, kResultFalse, 68}}) {
        SCOPED_TRACE(c.what);
        auto plug = makeInstance();
        ASSERT_EQ(plug->controller->setParamNormalized(6, 0.75), kResultOk);  // Width 150 %
        WriteStream stream(c.fault);
        EXPECT_EQ(plug->component->getState(&stream), c.expected);
        // The second part is written even after the first write failed.
        EXPECT_EQ(stream.writes, 2) << "both parts are always written";
        EXPECT_EQ(stream.bytes.size(), c.bytesKept);
        // Only a successful save is loaded into a fresh instance, to check that the bytes are a
        // whole state.
        if (c.expected != kResultOk)
            continue;
        auto target = makeInstance();
        vst3host::MemoryStream saved(stream.bytes);
        ASSERT_EQ(target->component->setState(&saved), kResultOk);
        EXPECT_EQ(componentState(target->component), stream.bytes);
        // 0.75 is the normalized form of the 150 % width set above.
        EXPECT_EQ(target->controller->getParamNormalized(6), 0.75);
    }
}

TEST_F(State, OutOfRangeValuesAreClamped) {
    auto plug = makeInstance();
    // Size 1000 is outside its range; the state must be accepted and the value clamped to 200. The
    // decodeState result is dereferenced without a has_value check.
    auto values = kDefaults;
    values[1] = 1000;  // Size
    vst3host::MemoryStream stream(encodeState(values, 0));
    ASSERT_EQ(plug->component->setState(&stream), kResultOk);
    EXPECT_EQ(decodeState(componentState(plug->component))->values[1], 200.0);
}

// The controller keeps no state of its own: getState writes nothing, setState reads nothing, and
// setComponentState returns kResultOk but leaves the component's state unchanged.
TEST_F(State, ControllerStateIsEmptyBothWays) {
    auto plug = makeInstance();
    const auto before = componentState(plug->component);
    vst3host::MemoryStream out;
    EXPECT_EQ(plug->controller->getState(&out), kResultOk);
    EXPECT_TRUE(out.payload().empty());
    EXPECT_EQ(out.writes, 0);
    vst3host::MemoryStream in(encodeState(kEdited, 1));
    EXPECT_EQ(plug->controller->setState(&in), kResultOk);
    EXPECT_EQ(in.reads, 0);
    vst3host::MemoryStream component(encodeState(kEdited, 1));
    EXPECT_EQ(plug->controller->setComponentState(&component), kResultOk);
    EXPECT_EQ(componentState(plug->component), before) << "the controller faces must not restore the component";
}

// A host edit arrives through setParamNormalized first; a state saved before
// the next process call must already hold it.
TEST_F(State, HostEditIsInTheNextSavedState) {
    auto plug = makeInstance();
    ASSERT_EQ(plug->controller->setParamNormalized(2, 1.0), kResultOk);  // Decay 20 s
    ASSERT_EQ(plug->controller->setParamNormalized(kBypassId, 1.0), kResultOk);
    const auto state = decodeState(componentState(plug->component));
    ASSERT_TRUE(state.has_value());
    EXPECT_NEAR(state->values[2], 20.0, 1e-9);
    EXPECT_EQ(state->flag, 1u);
    // A NaN edit must be refused, and the stored decay must stay at the 20 s set above.
    EXPECT_NE(plug->controller->setParamNormalized(2, std::numeric_limits<double>::quiet_NaN()), kResultOk);
    EXPECT_NEAR(decodeState(componentState(plug->component))->values[2], 20.0, 1e-9);
}

// Presets are applied on the main thread, through setParamNormalized; the
// same id inside process (Ardour sends both) is ignored there.
TEST_F(State, PresetOnTheMainThreadOnly) {
    auto plug = makeInstance();
    plug->start(48000, 256, kSample32, 2, 2);
    vst3host::ParameterChanges changes;
    // Sent at offset 0 inside process; the saved values must still equal kDefaults afterwards.
    changes.add(kPresetId, 0, 1.0);  // "Long and Dark", if it were applied here
    std::vector<float> l(256), r(256);
    float* io[] = {l.data(), r.data()};
    ASSERT_EQ(plug->process32(io, 2, io, 2, 256, &changes), kResultOk);
    EXPECT_EQ(decodeState(componentState(plug->component))->values, kDefaults);

    ASSERT_EQ(plug->controller->setParamNormalized(kPresetId, 0.8), kResultOk);  // index 4: "Hall"
    const auto state = decodeState(componentState(plug->component));
    ASSERT_TRUE(state.has_value());
    EXPECT_EQ(state->values, kHall);
    // No bypass was set on this instance, so the flag stays at its initial 0.
    EXPECT_EQ(state->flag, 0u) << "a preset does not touch the bypass flag";
    EXPECT_NEAR(plug->controller->getParamNormalized(1), 100.0 / 150.0, 1e-12) << "host-facing Size follows";
}

// An allocation failure inside any entry that allocates comes back as an
// error code (or a harmless success), never as an exception.
TEST_F(State, AllocationFailuresStayInside) {
    auto plug = makeInstance();
    const auto valid = encodeState(kEdited, 0);
    // AllocationFailure is armed with n = 0 to 3 around each entry. The return values are ignored:
    // the test only requires that no exception escapes and that the instance still processes audio
    // at the end.
    for (std::size_t n = 0; n < 4; ++n) {
        SCOPED_TRACE(n);
        // The host's objects exist before the failure is armed: only the
        // plug-in's own allocations fail.
        vst3host::MemoryStream out;
        vst3host::MemoryStream in(valid);
        String128 text{};
        // This setup (4096 frames at 96 kHz) differs from the one start uses later, so a setup
        // left half-applied by a failed allocation would be exercised by the final process call.
        ProcessSetup setup{kRealtime, kSample32, 4096, 96000};
        {
            AllocationFailure failure(n);
            plug->component->getState(&out);
        }
        {
            AllocationFailure failure(n);
            plug->component->setState(&in);
        }
        {
            AllocationFailure failure(n);
            plug->controller->getParamStringByValue(0, 0.5, text);
        }
        {
            AllocationFailure failure(n);
            plug->processor->setupProcessing(setup);
        }
        {
            AllocationFailure failure(n);
            // Activation and deactivation share one armed failure, so whatever the first call
            // allocated is released under the same constraint.
            plug->component->setActive(1);
            plug->component->setActive(0);
        }
    }
    // Still in working order.
    plug->start(48000, 256, kSample32, 2, 2);
    std::vector<float> l(256, 0.5f), r(256, 0.5f);
    float* io[] = {l.data(), r.data()};
    EXPECT_EQ(plug->process32(io, 2, io, 2, 256), kResultOk);
}

}  // namespace
}  // namespace vst3test
