/*
 * Serializes values into a growable byte vector and reads them back at given offsets. Byte-by-byte
 * shifts give little-endian order whatever the host's endianness. Put calls append and return the
 * new size, while Get calls return the position after the value, so reads can be chained.
 */
#include "iplug/IByteChunk.h"

#include <bit>
#include <climits>
#include <cstring>
#include <new>
#include <stdexcept>

namespace iplug {

namespace {

// Byte i holds bits 8i through 8i+7 of the word.
template <typename Word>
void storeLittleEndian(Word word, std::uint8_t* out) {
    for (std::size_t i = 0; i < sizeof(Word); ++i)
        out[i] = static_cast<std::uint8_t>(word >> (8 * i));
}

template <typename Word>
Word loadLittleEndian(const std::uint8_t* in) {
    Word word = 0;
    for (std::size_t i = 0; i < sizeof(Word); ++i)
        word |= static_cast<Word>(static_cast<Word>(in[i]) << (8 * i));
    return word;
}

}  // namespace

int IByteChunk::PutBytes(const void* data, int size) {
    // A null pointer is accepted only with size 0.
    if (size < 0 || (size > 0 && data == nullptr))
        return -1;
    // Summed in long long so that a sum near INT_MAX cannot overflow int.
    const long long newSize = static_cast<long long>(mBytes.size()) + size;
    if (newSize > INT_MAX)
        return -1;
    try {
        if (static_cast<std::size_t>(newSize) > mBytes.capacity()) {
            // Capacity grows to the next multiple of 4096: 5000 bytes reserve 8192.
            const long long rounded = (newSize + kGrowthBytes - 1) / kGrowthBytes * kGrowthBytes;
            mBytes.reserve(static_cast<std::size_t>(rounded > INT_MAX ? INT_MAX : rounded));
        }
        const auto* bytes = static_cast<const std::uint8_t*>(data);
        mBytes.insert(mBytes.end(), bytes, bytes + size);
    } catch (const std::bad_alloc&) {
        return -1;
    } catch (const std::length_error&) {
        return -1;
    }
    return Size();
}

int IByteChunk::Put(double value) {
    std::uint8_t bytes[8];
    storeLittleEndian(std::bit_cast<std::uint64_t>(value), bytes);
    return PutBytes(bytes, 8);
}

// The int32 is stored as its two's-complement bit pattern.
int IByteChunk::Put(std::int32_t value) { return Put(static_cast<std::uint32_t>(value)); }

int IByteChunk::Put(std::uint32_t value) {
    std::uint8_t bytes[4];
    storeLittleEndian(value, bytes);
    return PutBytes(bytes, 4);
}

int IByteChunk::GetBytes(void* data, int size, int startPos) const {
    // Summed in long long so that startPos + size cannot overflow.
    if (startPos < 0 || size < 0 || static_cast<long long>(startPos) + size > Size())
        return -1;
    if (size > 0)
        std::memcpy(data, mBytes.data() + startPos, static_cast<std::size_t>(size));
    return startPos + size;
}

int IByteChunk::Get(double* value, int startPos) const {
    std::uint8_t bytes[8];
    const int next = GetBytes(bytes, 8, startPos);
    if (next >= 0)
        *value = std::bit_cast<double>(loadLittleEndian<std::uint64_t>(bytes));
    return next;
}

// Read as a uint32, then converted back to the same bit pattern.
int IByteChunk::Get(std::int32_t* value, int startPos) const {
    std::uint32_t word = 0;
    const int next = Get(&word, startPos);
    if (next >= 0)
        *value = static_cast<std::int32_t>(word);
    return next;
}

int IByteChunk::Get(std::uint32_t* value, int startPos) const {
    std::uint8_t bytes[4];
    const int next = GetBytes(bytes, 4, startPos);
    if (next >= 0)
        *value = loadLittleEndian<std::uint32_t>(bytes);
    return next;
}

}  // namespace iplug
