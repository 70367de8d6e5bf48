#pragma once

#include "iplug/IByteChunk.h"
#include "iplug/IByteStream.h"
#include "iplug/IPlugAPIBase.h"
#include <optional>

namespace iplug {

// The component state as the host stores it: the parameter part that the
// plug-in writes (SerializeState), then the host-bypass flag as a
// little-endian 32-bit value (1 bypassed, 0 not).
struct IPlugVST3State {
    // Bytes asked of the host's stream per read.
    static constexpr int kReadBytes = 128;

    // The component state's size: 8 bytes per parameter and the 4-byte flag.
    static int StateSize(const IPlugAPIBase& plug) { return plug.NParams() * 8 + 4; }

    // [main thread] may allocate. Writes the plug-in's parameter part in one
    // write and the flag `bypassed` in a second, always both. Each write's
    // count is preset to the bytes given. false when the state cannot be
    // assembled, or when a write reports failure or explicitly fewer bytes than
    // it was given.
    static bool Save(const IPlugAPIBase& plug, bool bypassed, IByteStream& stream);

    // [main thread] may allocate. Reads the stream (ReadStream), then restores
    // the plug-in's parameter part and returns the bypass flag the state holds.
    // With a plug-in that restores transactionally everything is validated
    // first: the parameter values (ValidateState), exactly 4 bytes after them,
    // a flag of 0 or 1; only then are the values applied (UnserializeState).
    // Nothing, with nothing changed, on any failure. The caller completes the
    // restore: it sets the bypass flag, updates the host-facing values and
    // refreshes the editor (OnRestoreState), in that order.
    static std::optional<bool> SetState(IPlugAPIBase& plug, IByteStream& stream);

    // Gathers the stream's bytes into chunk, kReadBytes per read, until a read
    // delivers nothing. A read reporting failure ends the reading and its bytes
    // are dropped, except with WaveLab, whose reads may report failure while
    // delivering the last bytes. Returns false (refused) as soon as more than
    // maxBytes have been gathered, when the stream reports more bytes than were
    // asked for, or when the chunk cannot grow; so the reading is bounded in
    // time and memory whatever the stream does.
    static bool ReadStream(IByteStream& stream, EHost host, int maxBytes, IByteChunk& chunk);
};

}  // namespace iplug
