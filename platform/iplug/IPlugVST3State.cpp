#include "iplug/IPlugVST3State.h"

#include <cstdint>

namespace iplug {

namespace {

// Some host streams report success and never touch the count: it starts at
// the bytes asked for, so only an explicitly shorter count is a failure.
bool writeAll(IByteStream& stream, const void* data, int size) {
    std::int32_t written = size;
    return stream.Write(data, size, &written) && written >= size;
}

}  // namespace

bool IPlugVST3State::Save(const IPlugAPIBase& plug, bool bypassed, IByteStream& stream) {
    IByteChunk chunk;
    if (!plug.SerializeState(chunk))
        return false;
    IByteChunk flag;
    if (flag.Put(static_cast<std::uint32_t>(bypassed ? 1 : 0)) < 0)
        return false;
    // Both parts are written whatever the first write reported: a stream may
    // misreport a write that did store its bytes, and a host that ignores the
    // result then holds the whole state rather than one cut short.
    const bool values = writeAll(stream, chunk.GetData(), chunk.Size());
    const bool bypass = writeAll(stream, flag.GetData(), flag.Size());
    return values && bypass;
}

bool IPlugVST3State::ReadStream(IByteStream& stream, EHost host, int maxBytes, IByteChunk& chunk) {
    std::uint8_t buffer[kReadBytes];
    for (;;) {
        std::int32_t count = 0;
        const bool ok = stream.Read(buffer, kReadBytes, &count);
        if (count <= 0)
            return true;
        if (count > kReadBytes)
            return false;
        if (!ok && host != kHostWaveLab)
            return true;
        if (chunk.PutBytes(buffer, count) < 0)
            return false;
        if (chunk.Size() > maxBytes)
            return false;
    }
}

std::optional<bool> IPlugVST3State::SetState(IPlugAPIBase& plug, IByteStream& stream) {
    IByteChunk chunk;
    if (!ReadStream(stream, plug.GetHost(), StateSize(plug), chunk))
        return std::nullopt;

    std::uint32_t bypass = 0;
    if (plug.RestoresStateTransactionally()) {
        const int pos = plug.ValidateState(chunk, 0);
        if (pos < 0 || chunk.Size() - pos != 4)
            return std::nullopt;
        chunk.Get(&bypass, pos);
        if (bypass > 1)
            return std::nullopt;
        if (plug.UnserializeState(chunk, 0) != pos)
            return std::nullopt;
    } else {
        const int pos = plug.UnserializeState(chunk, 0);
        if (pos < 0)
            return std::nullopt;
        if (chunk.Get(&bypass, pos) < 0)
            bypass = 0;
    }
    return bypass != 0;
}

}  // namespace iplug
