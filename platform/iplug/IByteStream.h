#pragma once

#include <cstdint>

namespace iplug {

// A host's byte stream, as the state code needs it. Hosts' streams can fail,
// deliver fewer bytes than asked, or report counts that do not add up: the
// callers check both the result and the count.
class IByteStream {
public:
    virtual ~IByteStream() = default;
    // Reads up to numBytes into buffer; *numBytesRead receives the count the
    // stream reports (callers preset it to 0). true when the stream reports
    // success.
    virtual bool Read(void* buffer, std::int32_t numBytes, std::int32_t* numBytesRead) = 0;
    // Writes numBytes from buffer; *numBytesWritten receives the count the
    // stream reports (callers preset it to numBytes: some streams never set
    // it). true when the stream reports success.
    virtual bool Write(const void* buffer, std::int32_t numBytes, std::int32_t* numBytesWritten) = 0;
};

}  // namespace iplug
