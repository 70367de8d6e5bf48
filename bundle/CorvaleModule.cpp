// The Corvale Reverb module: its load hooks, which give instances their editor
// when the module has one, its factory with the one effect class, and the
// creation of instances. The module entry points themselves are in
// ModuleEntry.cpp.

#include "plugin/Corvale.h"
#include "plugin/CorvaleProduct.h"
#include "vst3/ModuleEntry.h"
#include "vst3/PluginFactory.h"

#include <mutex>

#if CORVALE_WITH_EDITOR
#include "editor/CorvaleEditor.h"
#include "igraphics/draw/CairoResources.h"
#include "vst3view/PlugView.h"
#endif

using namespace Steinberg;
namespace product = corvale_product;

namespace {

PFactoryInfo makeFactoryInfo() {
    PFactoryInfo info{};
    copyCString(info.vendor, product::kVendorName);
    copyCString(info.url, product::kVendorUrl);
    copyCString(info.email, product::kVendorEmail);
    info.flags = PFactoryInfo::kUnicode;
    return info;
}

const PFactoryInfo factoryInfo = makeFactoryInfo();

PClassInfo2 makeComponentClass(const FUID& classId) {
    PClassInfo2 info{};
    classId.toTUID(info.cid);
    info.cardinality = PClassInfo::kManyInstances;
    copyCString(info.category, "Audio Module Class");
    copyCString(info.name, product::kProductName);
    info.classFlags = 2;  // simple mode supported
    copyCString(info.subCategories, product::kSubCategories);
    copyCString(info.vendor, "");
    copyCString(info.version, product::kVersion);
    copyCString(info.sdkVersion, "VST 3.8.0");
    return info;
}

}  // namespace

// The first load: before any instance exists.
bool InitModule() {
#if CORVALE_WITH_EDITOR
    Corvale::SetEditorFactory(&iplug::igraphics::MakeCorvaleEditor);
    iplug::IPlugVST3::SetViewFactory(&iplug::PlugView::Make);
#endif
    return true;
}

// The last unload: the editor's decoded images go (no editor can be open
// without an instance).
bool DeinitModule() {
#if CORVALE_WITH_EDITOR
    iplug::igraphics::draw::ReleaseCachedBitmaps();
#endif
    return true;
}

// The only place where instances are constructed; one construction at a time.
// If the allocation or the constructor throws, the lock guard unlocks, `new`
// frees the storage, and the exception travels on to the factory, which
// reports it to the host as an error code.
Corvale* MakePlug(const iplug::InstanceInfo& info) {
    static std::recursive_mutex sMutex;
    std::lock_guard lock(sMutex);
    return new Corvale(info);
}

// The creation function registered with the class: returns the instance's
// audio-processor face with the creation reference.
static FUnknown* createInstance(void*) {
    Corvale* plug = MakePlug(iplug::InstanceInfo{});
    return static_cast<Vst::IAudioProcessor*>(plug);
}

// catches everything. The lock covers check, create and addRef; the factory's
// last release clears gPluginFactory under the same lock.
CORVALE_VST3_EXPORT IPluginFactory* GetPluginFactory() {
    try {
        std::unique_lock lock(pluginFactoryMutex());
        if (gPluginFactory != nullptr) {
            gPluginFactory->addRef();
            return gPluginFactory;
        }
        static const PClassInfo2 componentClass =
            makeComponentClass(FUID(product::kClassIdWord1, product::kClassIdWord2, fourCharCode(product::kVendorCode),
                                    fourCharCode(product::kProductCode)));
        auto* factory = new CPluginFactory(factoryInfo);
        bool registered = false;
        try {
            factory->registerClass(componentClass, createInstance);
            registered = true;
        } catch (...) {}
        if (!registered) {
            // Out of memory while registering: a factory without its class is
            // of no use, so report no factory (the host then skips the module).
            lock.unlock();  // release() takes the lock
            factory->release();
            return nullptr;
        }
        gPluginFactory = factory;
        return factory;
    } catch (...) {
        return nullptr;
    }
}
