/*
 * Checks the byte chunk's encoding and bounds. Put appends values little-endian and returns the
 * new size; Get reads at an offset and returns the offset after the value. Out-of-range or invalid
 * calls return -1 without changing the destination or the size.
 */
#include "iplug/IByteChunk.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

using iplug::IByteChunk;

TEST(IByteChunk, StoresLittleEndianAndReadsBack) {
    IByteChunk chunk;
    EXPECT_EQ(chunk.Put(2.0), 8);
    EXPECT_EQ(chunk.Put(std::uint32_t{0x01020304}), 12);
    EXPECT_EQ(chunk.Put(std::int32_t{-1}), 16);
    const std::vector<std::uint8_t> bytes(chunk.GetData(), chunk.GetData() + chunk.Size());
    const std::vector<std::uint8_t> expected{0, 0, 0, 0, 0, 0, 0, 0x40, 4, 3, 2, 1, 0xFF, 0xFF, 0xFF, 0xFF};
    EXPECT_EQ(bytes, expected);

    double d = 0;
    std::uint32_t u = 0;
    std::int32_t i = 0;
    EXPECT_EQ(chunk.Get(&d, 0), 8);
    EXPECT_EQ(chunk.Get(&u, 8), 12);
    EXPECT_EQ(chunk.Get(&i, 12), 16);
    EXPECT_EQ(d, 2.0);
    EXPECT_EQ(u, 0x01020304u);
    EXPECT_EQ(i, -1);
}

TEST(IByteChunk, RefusesReadsPastTheEndAndBadArguments) {
    IByteChunk chunk;
    chunk.Put(1.0);
    double d = 7.0;
    EXPECT_EQ(chunk.Get(&d, 1), -1);  // 7 bytes left
    EXPECT_EQ(chunk.Get(&d, -1), -1);
    EXPECT_EQ(chunk.Get(&d, 8), -1);
    // A refused Get leaves the destination unchanged.
    EXPECT_EQ(d, 7.0);
    std::uint8_t byte = 0;
    EXPECT_EQ(chunk.PutBytes(&byte, -1), -1);
    EXPECT_EQ(chunk.PutBytes(nullptr, 1), -1);
    EXPECT_EQ(chunk.Size(), 8);
}
