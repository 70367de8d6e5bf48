#pragma once

#include "vst3/VST3Abi.h"

#include <atomic>
#include <mutex>
#include <vector>

namespace Steinberg {

// The module's class factory. Holds one reference when made; the last release
// deletes it and clears gPluginFactory, both under pluginFactoryMutex(), so a
// concurrent GetPluginFactory either sees the live factory and adds its
// reference before the count can reach zero, or sees none and makes a new one.
class CPluginFactory final : public IPluginFactory2 {
public:
    // Makes one instance and returns it with one reference owned by the caller
    // (any face of the object). May throw; the factory catches.
    using CreateFunction = FUnknown* (*)(void* context);

    explicit CPluginFactory(const PFactoryInfo& info);
    CPluginFactory(const CPluginFactory&) = delete;
    CPluginFactory& operator=(const CPluginFactory&) = delete;

    // [main thread] may allocate (and throw std::bad_alloc). false for a null
    // create function or a class id already registered.
    bool registerClass(const PClassInfo2& info, CreateFunction create, void* context = nullptr);

    // FUnknown. None throws.
    tresult queryInterface(const TUID queriedIid, void** obj) override;
    uint32 addRef() override;
    uint32 release() override;

    // IPluginFactory, IPluginFactory2. None throws.
    tresult getFactoryInfo(PFactoryInfo* info) override;
    int32 countClasses() override;
    tresult getClassInfo(int32 index, PClassInfo* info) override;
    // The class's creation function runs, then the new object is asked for
    // interfaceId and its creation reference dropped: an object lacking that
    // interface is destroyed again. An exception from the creation function
    // gives kOutOfMemory (std::bad_alloc) or kInternalError, *obj null.
    tresult createInstance(FIDString cid, FIDString interfaceId, void** obj) override;
    tresult getClassInfo2(int32 index, PClassInfo2* info) override;

private:
    ~CPluginFactory();

    struct ClassEntry {
        PClassInfo2 info;
        CreateFunction create;
        void* context;
    };

    PFactoryInfo factoryInfo;
    std::vector<ClassEntry> classes;
    std::atomic<uint32> references{1};
};

// The module's one factory, or null; read and written under pluginFactoryMutex().
extern CPluginFactory* gPluginFactory;
std::mutex& pluginFactoryMutex();

// Copies a NUL-terminated string into a fixed char array, cut to fit.
template <std::size_t N>
void copyCString(char8 (&out)[N], const char* text) {
    std::size_t i = 0;
    for (; text != nullptr && text[i] != 0 && i + 1 < N; ++i)
        out[i] = text[i];
    out[i] = 0;
}

}  // namespace Steinberg
