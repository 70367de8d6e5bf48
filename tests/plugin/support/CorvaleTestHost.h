#pragma once

#include "plugin/Corvale.h"
#include "iplug/IByteStream.h"
#include "iplug/IPlugVST3ProcessorBase.h"

#include <cstdint>
#include <memory>
#include <ostream>
#include <span>
#include <vector>

namespace corvale_test {

// A host's byte stream over memory, with the ways real streams misbehave.
class MemoryStream : public iplug::IByteStream {
public:
    MemoryStream() = default;
    explicit MemoryStream(std::vector<std::uint8_t> bytes) : data(std::move(bytes)) {}

    bool Read(void* buffer, std::int32_t numBytes, std::int32_t* numBytesRead) override;
    bool Write(const void* buffer, std::int32_t numBytes, std::int32_t* numBytesWritten) override;

    std::vector<std::uint8_t> data;  // what reads deliver; what writes append to
    std::size_t readPos = 0;
    int bytesPerRead = 1 << 30;           // deliver at most this many bytes per read
    int failingRead = -1;                 // this read (0-based) reports failure but still delivers
    bool endless = false;                 // after the data, keep delivering zero bytes... forever
    std::int32_t extraReportedBytes = 0;  // added to every count a read reports
    int failingWrite = -1;                // this write (0-based) reports failure
    int shortWrite = -1;                  // this write reports one byte fewer than it took
    int reads = 0;
    int writes = 0;
};

// Plays the host around one Corvale instance: set-up, activation, blocks of
// 32- or 64-bit audio with parameter changes, bypass, presets, save, restore.
class CorvaleTestHost {
public:
    // InitializeForHost, ApplyProcessSetup, then (when activate) SetActivated(true)
    // and SetProcessingOn(true). Without activation the engine stays unprepared,
    // which is all that state tests need.
    explicit CorvaleTestHost(double sampleRate = 48000.0, int maxBlock = 512,
                             const char* hostName = "Tarnwick Test Host", bool activate = true);

    Corvale& plug() { return *mPlug; }

    // One block. inputs/outputs: per-channel buffers; their count is the
    // layout (0..2 each). 64-bit.
    void process(std::vector<std::vector<double>>& inputs, std::vector<std::vector<double>>& outputs, int nFrames,
                 std::span<const iplug::ParamChangePoint> changes = {});
    // The same in 32-bit samples.
    void process32(std::vector<std::vector<float>>& inputs, std::vector<std::vector<float>>& outputs, int nFrames,
                   std::span<const iplug::ParamChangePoint> changes = {});
    // A block that carries only parameter changes (no audio).
    void sendChanges(std::span<const iplug::ParamChangePoint> changes);
    // The host's "Bypass" parameter, as an automation point of an empty block.
    void setBypass(bool bypassed);

    std::vector<std::uint8_t> saveState();
    bool restoreState(const std::vector<std::uint8_t>& bytes);

    // Every observable value that a state restore may change.
    struct Observed {
        std::vector<double> params;
        std::vector<double> published;
        std::vector<double> hostNormalized;  // ids 0..7 and Bypass
        bool bypassed = false;
        bool operator==(const Observed&) const = default;
    };
    Observed observe();
    friend void PrintTo(const Observed& o, std::ostream* os);

private:
    std::unique_ptr<Corvale> mPlug;
};

// The 68-byte state for eight values and a flag.
std::vector<std::uint8_t> makeState(std::span<const double> values, std::uint32_t flag);

}  // namespace corvale_test
