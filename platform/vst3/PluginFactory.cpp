/*
 * Keeps a list of classes, each with a class info, a creation function and a context pointer, and
 * serves them to a host through IPluginFactory2. registerClass fills the list; getClassInfo,
 * getClassInfo2 and createInstance look entries up by index or by cid. The factory is reference
 * counted. When the last reference goes, release deletes it under pluginFactoryMutex and clears
 * gPluginFactory if it still points here.
 */
#include "vst3/PluginFactory.h"

#include <cstring>
#include <new>

namespace Steinberg {

// Cleared by release when this factory dies, under pluginFactoryMutex.
CPluginFactory* gPluginFactory = nullptr;

// A function-local static, so the mutex exists on first use whatever the static initialization
// order across translation units.
std::mutex& pluginFactoryMutex() {
    static std::mutex mutex;
    return mutex;
}

CPluginFactory::CPluginFactory(const PFactoryInfo& info) : factoryInfo(info) {}

CPluginFactory::~CPluginFactory() = default;

// Rejects a null create function and any cid already registered, compared byte by byte over the
// whole TUID, returning false and leaving the list unchanged.
bool CPluginFactory::registerClass(const PClassInfo2& info, CreateFunction create, void* context) {
    if (create == nullptr)
        return false;
    for (const ClassEntry& entry : classes)
        if (std::memcmp(entry.info.cid, info.cid, sizeof(TUID)) == 0)
            return false;
    classes.push_back({info, create, context});
    return true;
}

// cannot throw
tresult CPluginFactory::queryInterface(const TUID queriedIid, void** obj) {
    if (obj == nullptr)
        return kInvalidArgument;
    *obj = nullptr;
    if (queriedIid == nullptr)
        return kInvalidArgument;
    // All three identifiers return the same IPluginFactory2 pointer, which also serves as
    // IPluginFactory and FUnknown, with one added reference for the caller.
    if (FUnknown::iid.matches(queriedIid) || IPluginFactory::iid.matches(queriedIid) ||
        IPluginFactory2::iid.matches(queriedIid)) {
        addRef();
        *obj = static_cast<IPluginFactory2*>(this);
        return kResultOk;
    }
    return kNoInterface;
}

uint32 CPluginFactory::addRef() { return ++references; }

uint32 CPluginFactory::release() {
    // catches everything: locking a std::mutex can only throw on a broken system
    try {
        // The count drops under pluginFactoryMutex, so clearing gPluginFactory and deleting happen
        // as one step for code that takes the same mutex.
        std::lock_guard lock(pluginFactoryMutex());
        const uint32 remaining = --references;
        if (remaining == 0) {
            if (gPluginFactory == this)
                gPluginFactory = nullptr;
            delete this;
        }
        return remaining;
    } catch (...) {
        // A failed lock reports a held reference and deletes nothing.
        return 1;
    }
}

tresult CPluginFactory::getFactoryInfo(PFactoryInfo* info) {
    if (info == nullptr)
        return kInvalidArgument;
    std::memcpy(info, &factoryInfo, sizeof(PFactoryInfo));
    return kResultOk;
}

int32 CPluginFactory::countClasses() { return static_cast<int32>(classes.size()); }

tresult CPluginFactory::getClassInfo(int32 index, PClassInfo* info) {
    if (info == nullptr)
        return kInvalidArgument;
    // Valid indices run from 0 to countClasses()-1; anything else, including negatives, is
    // refused.
    if (index < 0 || index >= countClasses())
        return kInvalidArgument;
    const PClassInfo2& source = classes[static_cast<std::size_t>(index)].info;
    // Zeroes the whole struct first, then copies only the fields PClassInfo shares with
    // PClassInfo2.
    std::memset(info, 0, sizeof(PClassInfo));
    std::memcpy(info->cid, source.cid, sizeof(TUID));
    info->cardinality = source.cardinality;
    std::memcpy(info->category, source.category, sizeof(info->category));
    std::memcpy(info->name, source.name, sizeof(info->name));
    return kResultOk;
}

tresult CPluginFactory::getClassInfo2(int32 index, PClassInfo2* info) {
    if (info == nullptr)
        return kInvalidArgument;
    if (index < 0 || index >= countClasses())
        return kInvalidArgument;
    std::memcpy(info, &classes[static_cast<std::size_t>(index)].info, sizeof(PClassInfo2));
    return kResultOk;
}

tresult CPluginFactory::createInstance(FIDString cid, FIDString interfaceId, void** obj) {
    if (obj == nullptr)
        return kInvalidArgument;
    *obj = nullptr;
    if (cid == nullptr || interfaceId == nullptr)
        return kInvalidArgument;
    const ClassEntry* found = nullptr;
    // An unknown cid gives kNoInterface; registerClass keeps cids unique, so at most one entry
    // matches.
    for (const ClassEntry& entry : classes)
        if (std::memcmp(entry.info.cid, cid, sizeof(TUID)) == 0)
            found = &entry;
    if (found == nullptr)
        return kNoInterface;

    FUnknown* instance = nullptr;
    // Exceptions from the creator must not cross the binary interface: bad_alloc maps to
    // kOutOfMemory and anything else to kInternalError, and a null return also counts as
    // kOutOfMemory.
    try {
        instance = found->create(found->context);
    } catch (const std::bad_alloc&) {
        return kOutOfMemory;
    } catch (...) {
        return kInternalError;
    }
    if (instance == nullptr)
        return kOutOfMemory;
    // Counts traced: the new object holds 1, a successful queryInterface makes it 2, and the
    // release below leaves 1, owned by the caller through obj.
    const tresult result = instance->queryInterface(interfaceId, obj);
    instance->release();  // the creation reference: a refused interface destroys the object here
    // Any refusal is reported as kNoInterface, whatever queryInterface returned.
    if (result != kResultOk) {
        *obj = nullptr;
        return kNoInterface;
    }
    return kResultOk;
}

}  // namespace Steinberg
