#include "vst3host/HostObjects.h"

#include <algorithm>
#include <cstring>
#include <dlfcn.h>
#include <stdexcept>

namespace vst3host {

MemoryStream::MemoryStream(std::vector<uint8> contents, std::size_t windowOffset)
    : bytes(std::move(contents)), start(windowOffset), position(windowOffset) {
    if (bytes.size() < start)
        bytes.resize(start, 0xAB); // a header the plug-in must not touch
}

tresult MemoryStream::read(void* buffer, int32 numBytes, int32* numBytesRead) {
    ++reads;
    if (numBytes < 0 || buffer == nullptr)
        return kInvalidArgument;
    const std::size_t available = position < bytes.size() ? bytes.size() - position : 0;
    const std::size_t n = std::min({static_cast<std::size_t>(numBytes), available, maxChunk});
    if (n > 0)
        std::memcpy(buffer, bytes.data() + position, n);
    position += n;
    if (numBytesRead != nullptr)
        *numBytesRead = static_cast<int32>(n);
    return kResultOk;
}

tresult MemoryStream::write(void* buffer, int32 numBytes, int32* numBytesWritten) {
    ++writes;
    if (numBytes < 0 || (buffer == nullptr && numBytes > 0))
        return kInvalidArgument;
    const auto n = static_cast<std::size_t>(numBytes);
    if (bytes.size() < position + n)
        bytes.resize(position + n);
    if (n > 0)
        std::memcpy(bytes.data() + position, buffer, n);
    position += n;
    if (numBytesWritten != nullptr)
        *numBytesWritten = numBytes;
    return kResultOk;
}

tresult MemoryStream::seek(int64 pos, int32 mode, int64* result) {
    // Positions are relative to the window, as in a host's windowed stream.
    int64 base = 0;
    if (mode == kIBSeekCur)
        base = static_cast<int64>(position - start);
    else if (mode == kIBSeekEnd)
        base = static_cast<int64>(bytes.size() - start);
    else if (mode != kIBSeekSet)
        return kInvalidArgument;
    const int64 target = base + pos;
    if (target < 0)
        return kResultFalse;
    position = start + static_cast<std::size_t>(target);
    if (result != nullptr)
        *result = target;
    return kResultOk;
}

tresult MemoryStream::tell(int64* pos) {
    if (pos == nullptr)
        return kInvalidArgument;
    *pos = static_cast<int64>(position - start);
    return kResultOk;
}

std::vector<uint8> MemoryStream::payload() const {
    return std::vector<uint8>(bytes.begin() + static_cast<std::ptrdiff_t>(start), bytes.end());
}

ParamValueQueue::ParamValueQueue(Vst::ParamID paramId, std::size_t capacity) : id(paramId), points(capacity) {}

tresult ParamValueQueue::getPoint(int32 index, int32& sampleOffset, Vst::ParamValue& value) {
    if (index < 0 || index >= count)
        return kInvalidArgument;
    sampleOffset = points[static_cast<std::size_t>(index)].offset;
    value = points[static_cast<std::size_t>(index)].value;
    return kResultOk;
}

tresult ParamValueQueue::addPoint(int32 sampleOffset, Vst::ParamValue value, int32& index) {
    if (static_cast<std::size_t>(count) >= points.size())
        return kResultFalse;
    points[static_cast<std::size_t>(count)] = {sampleOffset, value};
    index = count++;
    return kResultOk;
}

ParameterChanges::ParameterChanges(std::size_t maxQueues, std::size_t pointsPerQueue) {
    for (std::size_t i = 0; i < maxQueues; ++i)
        queues.emplace_back(0, pointsPerQueue);
}

Vst::IParamValueQueue* ParameterChanges::getParameterData(int32 index) {
    if (index < 0 || index >= used)
        return nullptr;
    return &queues[static_cast<std::size_t>(index)];
}

Vst::IParamValueQueue* ParameterChanges::addParameterData(const Vst::ParamID& id, int32& index) {
    for (int32 i = 0; i < used; ++i)
        if (queues[static_cast<std::size_t>(i)].getParameterId() == id) {
            index = i;
            return &queues[static_cast<std::size_t>(i)];
        }
    if (static_cast<std::size_t>(used) >= queues.size())
        return nullptr;
    const auto slot = static_cast<std::size_t>(used);
    queues[slot].reuse(id);
    index = used++;
    return &queues[slot];
}

void ParameterChanges::add(Vst::ParamID id, int32 sampleOffset, Vst::ParamValue value) {
    int32 index = 0;
    if (auto* queue = addParameterData(id, index)) {
        int32 pointIndex = 0;
        queue->addPoint(sampleOffset, value, pointIndex);
    }
}

void ParameterChanges::clear() {
    used = 0;
}

tresult HostApplication::getName(Vst::String128 out) {
    ++nameQueries;
    copyUtf16(out, name);
    return kResultOk;
}

tresult HostApplication::createInstance(TUID, TUID, void** obj) {
    if (obj != nullptr)
        *obj = nullptr;
    return kNotImplemented;
}

std::filesystem::path Module::moduleFile(const std::filesystem::path& bundle) {
    const std::string name = bundle.stem().string();
    return bundle / "Contents" / "x86_64-linux" / (name + ".so");
}

Module::Module(const std::filesystem::path& bundle) {
    const auto file = moduleFile(bundle);
    handle = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr)
        throw std::runtime_error(std::string("cannot load ") + file.string() + ": " + dlerror());
    getPluginFactory = reinterpret_cast<GetFactoryProc>(dlsym(handle, "GetPluginFactory"));
    moduleEntry = reinterpret_cast<EntryProc>(dlsym(handle, "ModuleEntry"));
    moduleExit = reinterpret_cast<ExitProc>(dlsym(handle, "ModuleExit"));
    if (getPluginFactory == nullptr || moduleEntry == nullptr || moduleExit == nullptr) {
        dlclose(handle);
        throw std::runtime_error(file.string() + " lacks one of GetPluginFactory, ModuleEntry, ModuleExit");
    }
    if (!moduleEntry(handle)) {
        dlclose(handle);
        throw std::runtime_error(file.string() + ": ModuleEntry returned false");
    }
    pluginFactory = getPluginFactory();
    if (pluginFactory == nullptr) {
        moduleExit();
        dlclose(handle);
        throw std::runtime_error(file.string() + ": GetPluginFactory returned null");
    }
}

Module::~Module() {
    pluginFactory->release();
    moduleExit();
    dlclose(handle);
}

std::string toUtf8(const char16* text) {
    std::string out;
    for (; *text != 0; ++text) {
        char32_t c = *text;
        if (c >= 0xD800 && c < 0xDC00 && text[1] >= 0xDC00 && text[1] < 0xE000) {
            c = 0x10000 + ((c - 0xD800) << 10) + (static_cast<char32_t>(text[1]) - 0xDC00);
            ++text;
        }
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

void copyUtf16(Vst::String128 out, const std::u16string& text) {
    const std::size_t n = std::min<std::size_t>(text.size(), 127);
    std::copy_n(text.begin(), n, out);
    out[n] = 0;
}

} // namespace vst3host
