#pragma once

#include <cstdint>
#include <vector>

namespace iplug {

// A growable byte buffer for state and preset data. Its size is a signed
// 32-bit count and its storage grows in steps of 4096 bytes. Values are stored
// little-endian whatever the machine.
class IByteChunk {
public:
    static constexpr int kGrowthBytes = 4096;

    IByteChunk() = default;

    // [main thread] may allocate. Appends size bytes; returns the new size, or
    // -1 with nothing appended when size is negative, the size would pass
    // INT32_MAX or the storage cannot grow.
    int PutBytes(const void* data, int size);
    // Appends a double, an int32 or a uint32, little-endian.
    int Put(double value);
    int Put(std::int32_t value);
    int Put(std::uint32_t value);

    // Reads size bytes at startPos; returns startPos + size, or -1 (nothing
    // read) when startPos is negative or fewer than size bytes follow it.
    int GetBytes(void* data, int size, int startPos) const;
    int Get(double* value, int startPos) const;
    int Get(std::int32_t* value, int startPos) const;
    int Get(std::uint32_t* value, int startPos) const;

    int Size() const { return static_cast<int>(mBytes.size()); }
    const std::uint8_t* GetData() const { return mBytes.data(); }
    void Clear() { mBytes.clear(); }

private:
    std::vector<std::uint8_t> mBytes;
};

}  // namespace iplug
