// Turns arbitrary bytes into blocks of parameter-change points (any id, any
// offset, any value bits) and 32- or 64-bit audio of any length, including
// blocks longer than the prepared maximum. Checks that finite input never
// gives a non-finite output and that the instance's own state always
// restores.

#include "CorvaleTestHost.h"
#include "iplug/IPlugConstants.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// Calls abort, so a failed check ends the run as a crash in every build, whereas assert would
// disappear under NDEBUG.
void require(bool condition) {
    if (!condition)
        std::abort();
}

// Reads the fuzz input in order; once the input runs out, each take yields zero instead of reading
// past the end.
struct Reader {
    const std::uint8_t* data;
    std::size_t size;
    std::size_t pos = 0;
    bool more() const { return pos < size; }
    template <typename T>
    T take() {
        T value{};
        // Copies at most the bytes that remain. For example, with 3 bytes left,
        // take<std::uint32_t> fills 3 bytes and leaves the fourth zero.
        const std::size_t n = size - pos < sizeof(T) ? size - pos : sizeof(T);
        std::memcpy(&value, data + pos, n);
        pos += n;
        return value;
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Reader in{data, size};
    constexpr int kMaxBlock = 32;
    corvale_test::CorvaleTestHost host(8000.0, kMaxBlock);  // the lowest rate: the cheapest preparation
    std::vector<iplug::ParamChangePoint> points;
    // Runs at most 16 blocks and stops early when the input is used up, which bounds the time one
    // input can take.
    for (int block = 0; block < 16 && in.more(); ++block) {
        const std::uint8_t header = in.take<std::uint8_t>();
        const int nFrames = in.take<std::uint8_t>();  // up to 255: longer than the prepared maximum
        points.clear();
        // The low three bits of the header give 0 to 7 change points per block.
        for (int p = 0; p < (header & 7) && in.more(); ++p) {
            const std::uint8_t idChoice = in.take<std::uint8_t>();
            // Of the 256 choices, 200 pick one of the eight plug-in parameters (for example 13
            // gives 5), 20 pick bypass, 20 pick preset, and the last 16 read a raw 32-bit id that
            // may name nothing.
            const std::uint32_t id = idChoice < 200 ? idChoice % 8
                : idChoice < 220                    ? iplug::kBypassParamId
                : idChoice < 240                    ? iplug::kPresetParamId
                                                    : in.take<std::uint32_t>();
            // A braced list is evaluated left to right, so the offset is read before the value;
            // the offset may be negative or past nFrames, and the value may be any double bit
            // pattern.
            points.push_back({id, in.take<std::int32_t>(), in.take<double>()});
        }
        // Bits 3 and 4 give 0, 1 or 2 inputs, and bit 5 gives 1 or 2 outputs.
        const int nIn = (header >> 3) % 3;
        const int nOut = 1 + (header >> 5) % 2;
        // Bit 7 chooses between the 64-bit and the 32-bit process paths.
        if (header & 0x80) {
            // The input is a constant finite level, so any non-finite output comes from the change
            // points or the block length.
            std::vector<std::vector<double>> inputs(static_cast<std::size_t>(nIn),
                                                    std::vector<double>(static_cast<std::size_t>(nFrames), 0.3));
            std::vector<std::vector<double>> outputs(static_cast<std::size_t>(nOut),
                                                     std::vector<double>(static_cast<std::size_t>(nFrames)));
            host.process(inputs, outputs, nFrames, points);
            for (const auto& channel : outputs)
                for (double v : channel)
                    require(std::isfinite(v));
        } else {
            std::vector<std::vector<float>> inputs(static_cast<std::size_t>(nIn),
                                                   std::vector<float>(static_cast<std::size_t>(nFrames), -0.3f));
            std::vector<std::vector<float>> outputs(static_cast<std::size_t>(nOut),
                                                    std::vector<float>(static_cast<std::size_t>(nFrames)));
            host.process32(inputs, outputs, nFrames, points);
            for (const auto& channel : outputs)
                for (float v : channel)
                    require(std::isfinite(v));
        }
    }
    // After all blocks, whatever state the instance reached must save as the 68-byte component
    // state and load back.
    const std::vector<std::uint8_t> saved = host.saveState();
    require(saved.size() == 68);
    require(host.restoreState(saved));
    return 0;
}
