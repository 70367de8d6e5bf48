/*
 * Drives one Corvale instance the way a host would: hand-built ProcessData blocks for audio and
 * parameter changes, and an in-memory byte stream for saving and restoring state. The constructor
 * prepares the instance. After that, process, process32, sendChanges and setBypass all end in
 * ProcessHostBlock, while saveState and restoreState hand a MemoryStream to SaveState and
 * RestoreState. observe collects parameter values, published values, host-normalised values and
 * the bypass flag, so two states compare with one equality check.
 */
#include "CorvaleTestHost.h"

#include "iplug/IByteChunk.h"
#include "iplug/IPlugConstants.h"

#include <algorithm>
#include <cstring>
#include <type_traits>

namespace corvale_test {

bool MemoryStream::Read(void* buffer, std::int32_t numBytes, std::int32_t* numBytesRead) {
    // Every call, failing or not, takes the next 0-based index, so failingRead selects one call by
    // its position.
    const int index = reads++;
    std::size_t n = 0;
    if (endless) {
        n = static_cast<std::size_t>(std::min(numBytes, bytesPerRead));
        std::memset(buffer, 0, n);
    } else {
        // The count is clamped to the bytes left: with 10 bytes, readPos 8 and a request for 4, n
        // is 2 and readPos becomes 10, and later reads deliver 0.
        n = std::min(
            {static_cast<std::size_t>(numBytes), static_cast<std::size_t>(bytesPerRead), data.size() - readPos});
        if (n > 0)
            std::memcpy(buffer, data.data() + readPos, n);
        readPos += n;
    }
    *numBytesRead = static_cast<std::int32_t>(n) + (n > 0 ? extraReportedBytes : 0);
    return index != failingRead;
}

bool MemoryStream::Write(const void* buffer, std::int32_t numBytes, std::int32_t* numBytesWritten) {
    const int index = writes++;
    // A failing write appends nothing to data.
    if (index == failingWrite) {
        *numBytesWritten = 0;
        return false;
    }
    const auto* bytes = static_cast<const std::uint8_t*>(buffer);
    data.insert(data.end(), bytes, bytes + numBytes);
    *numBytesWritten = index == shortWrite ? numBytes - 1 : numBytes;
    return true;
}

CorvaleTestHost::CorvaleTestHost(double sampleRate, int maxBlock, const char* hostName, bool activate)
    : mPlug(std::make_unique<Corvale>(iplug::InstanceInfo{})) {
    mPlug->InitializeForHost(hostName);
    mPlug->ApplyProcessSetup(sampleRate, maxBlock, true);
    // Without activation the instance stops after the process setup.
    if (!activate)
        return;
    mPlug->SetActivated(true);
    mPlug->SetProcessingOn(true);
}

namespace {

// Fills the block's channel lists for samples of type Sample (float or double).
template <typename Sample>
void processBlock(Corvale& plug, std::vector<std::vector<Sample>>& inputs, std::vector<std::vector<Sample>>& outputs,
                  int nFrames, std::span<const iplug::ParamChangePoint> changes) {
    // Only the first two channels get buffer pointers, while numChannels reports the full list
    // sizes.
    Sample* in[2] = {};
    Sample* out[2] = {};
    for (std::size_t c = 0; c < inputs.size() && c < 2; ++c)
        in[c] = inputs[c].data();
    for (std::size_t c = 0; c < outputs.size() && c < 2; ++c)
        out[c] = outputs[c].data();
    iplug::ProcessData data;
    data.numSamples = nFrames;
    // use64Bit and the constexpr branch pick channels64 or channels32 to match Sample; an empty
    // list passes a null channel array.
    data.use64Bit = std::is_same_v<Sample, double>;
    data.inputs.numChannels = static_cast<int>(inputs.size());
    data.outputs.numChannels = static_cast<int>(outputs.size());
    if constexpr (std::is_same_v<Sample, double>) {
        data.inputs.channels64 = inputs.empty() ? nullptr : in;
        data.outputs.channels64 = outputs.empty() ? nullptr : out;
    } else {
        data.inputs.channels32 = inputs.empty() ? nullptr : in;
        data.outputs.channels32 = outputs.empty() ? nullptr : out;
    }
    data.paramChanges = changes;
    plug.ProcessHostBlock(data);
}

}  // namespace

void CorvaleTestHost::process(std::vector<std::vector<double>>& inputs, std::vector<std::vector<double>>& outputs,
                              int nFrames, std::span<const iplug::ParamChangePoint> changes) {
    processBlock(*mPlug, inputs, outputs, nFrames, changes);
}

void CorvaleTestHost::process32(std::vector<std::vector<float>>& inputs, std::vector<std::vector<float>>& outputs,
                                int nFrames, std::span<const iplug::ParamChangePoint> changes) {
    processBlock(*mPlug, inputs, outputs, nFrames, changes);
}

void CorvaleTestHost::sendChanges(std::span<const iplug::ParamChangePoint> changes) {
    // No buffers are attached, so the block carries only the parameter points.
    iplug::ProcessData data;
    data.use64Bit = true;
    data.paramChanges = changes;
    mPlug->ProcessHostBlock(data);
}

void CorvaleTestHost::setBypass(bool bypassed) {
    // One point at sample offset 0, with 1.0 for bypassed and 0.0 otherwise.
    const iplug::ParamChangePoint point{iplug::kBypassParamId, 0, bypassed ? 1.0 : 0.0};
    sendChanges({&point, 1});
}

std::vector<std::uint8_t> CorvaleTestHost::saveState() {
    MemoryStream stream;
    // A failed save yields an empty vector.
    if (!mPlug->SaveState(stream))
        return {};
    return stream.data;
}

bool CorvaleTestHost::restoreState(const std::vector<std::uint8_t>& bytes) {
    // The stream starts at position 0 with none of its misbehaviours switched on.
    MemoryStream stream(bytes);
    return mPlug->RestoreState(stream);
}

CorvaleTestHost::Observed CorvaleTestHost::observe() {
    Observed o;
    const corvale::CorvaleParameters published = mPlug->GetPublishedParameters();
    // hostNormalized gets one entry per parameter and then one for the Bypass id, so it ends one
    // longer than params.
    for (int i = 0; i < kNumParams; ++i) {
        o.params.push_back(mPlug->GetParam(i)->Value());
        // Each index selects a pointer to a member of CorvaleParameters, which is read from the
        // published copy.
        o.published.push_back(published.*corvale::kCorvaleParameterFields[static_cast<std::size_t>(i)]);
        o.hostNormalized.push_back(mPlug->CurrentNormalizedValue(static_cast<std::uint32_t>(i)));
    }
    o.hostNormalized.push_back(mPlug->CurrentNormalizedValue(iplug::kBypassParamId));
    o.bypassed = mPlug->GetBypassed();
    return o;
}

void PrintTo(const CorvaleTestHost::Observed& o, std::ostream* os) {
    auto list = [os](const char* name, const std::vector<double>& values) {
        *os << name << " {";
        for (double v : values)
            *os << ' ' << v;
        *os << " } ";
    };
    list("params", o.params);
    list("published", o.published);
    list("host", o.hostNormalized);
    *os << "bypassed " << o.bypassed;
}

// The values are written in order and then the flag. With eight doubles and a 32-bit flag stored
// as raw bytes, that is 8 × 8 + 4 = 68 bytes.
std::vector<std::uint8_t> makeState(std::span<const double> values, std::uint32_t flag) {
    iplug::IByteChunk chunk;
    for (double v : values)
        chunk.Put(v);
    chunk.Put(flag);
    return {chunk.GetData(), chunk.GetData() + chunk.Size()};
}

}  // namespace corvale_test
