/*
 * Implements one reference-counted object that answers as component, audio processor, edit
 * controller and unit info, so a host gets all four faces from a single createInstance. initialize
 * runs OnInitialize once and, on success, keeps a reference to the host context. terminate runs
 * OnTerminate and drops that reference along with the component handler's. The destructor drops
 * both as well when terminate was never called.
 */
#include "vst3/SingleComponentEffect.h"

namespace Steinberg::Vst {

SingleComponentEffect::~SingleComponentEffect() { DropHostObjects(); }

tresult SingleComponentEffect::queryInterface(const TUID queriedIid, void** obj) {
    if (obj == nullptr)
        return kInvalidArgument;
    *obj = nullptr;
    if (queriedIid == nullptr)
        return kInvalidArgument;
    // FUnknown and IPluginBase resolve to the component face, as the host
    // created us as a component.
    if (FUnknown::iid.matches(queriedIid) || IPluginBase::iid.matches(queriedIid) ||
        IComponent::iid.matches(queriedIid))
        *obj = static_cast<IComponent*>(this);
    else if (IAudioProcessor::iid.matches(queriedIid))
        *obj = static_cast<IAudioProcessor*>(this);
    else if (IEditController::iid.matches(queriedIid))
        *obj = static_cast<IEditController*>(this);
    else if (IUnitInfo::iid.matches(queriedIid))
        *obj = static_cast<IUnitInfo*>(this);
    else
        return kNoInterface;
    // One reference per successful query, whichever face was handed out, since all faces share one
    // count.
    addRef();
    return kResultOk;
}

uint32 SingleComponentEffect::addRef() { return mReferences.fetch_add(1, std::memory_order_relaxed) + 1; }

uint32 SingleComponentEffect::release() {
    // acq_rel: the thread that deletes must see every other thread's last use.
    const uint32 remaining = mReferences.fetch_sub(1, std::memory_order_acq_rel) - 1;
    if (remaining == 0)
        delete this;  // the destructor is noexcept
    return remaining;
}

tresult SingleComponentEffect::initialize(FUnknown* context) {
    // A repeated initialize succeeds without calling OnInitialize again.
    if (mInitialized)
        return kResultOk;
    try {
        const tresult result = OnInitialize(context);
        if (result != kResultOk)
            return result;
    } catch (const std::bad_alloc&) {
        return kOutOfMemory;
    } catch (...) {
        return kInternalError;
    }
    // The context is kept only after OnInitialize succeeded, so a failed initialize holds no host
    // reference and can be tried again.
    if (context != nullptr)
        context->addRef();
    mHostContext = context;
    mInitialized = true;
    return kResultOk;
}

tresult SingleComponentEffect::terminate() {
    if (!mInitialized)
        return kResultOk;
    // Cleared before OnTerminate, so even if that throws, a later terminate returns at once.
    mInitialized = false;
    try {
        OnTerminate();
    } catch (...) {
        // nothing to report: the host is tearing us down
    }
    DropHostObjects();
    return kResultOk;
}

void SingleComponentEffect::DropHostObjects() {
    if (mComponentHandler != nullptr) {
        mComponentHandler->release();
        // Nulled after each release, so the destructor's later DropHostObjects releases nothing
        // twice.
        mComponentHandler = nullptr;
    }
    if (mHostContext != nullptr) {
        mHostContext->release();
        mHostContext = nullptr;
    }
}

tresult SingleComponentEffect::getControllerClassId(TUID) { return kNotImplemented; }

tresult SingleComponentEffect::setIoMode(IoMode) { return kResultOk; }

tresult SingleComponentEffect::getRoutingInfo(RoutingInfo&, RoutingInfo&) { return kNotImplemented; }

tresult SingleComponentEffect::activateBus(MediaType, BusDirection, int32, TBool) { return kResultOk; }

tresult SingleComponentEffect::setComponentHandler(IComponentHandler* handler) {
    // Setting the same handler again returns early with its count unchanged; passing null drops
    // the held reference.
    if (handler == mComponentHandler)
        return kResultOk;
    if (handler != nullptr)
        handler->addRef();
    if (mComponentHandler != nullptr)
        mComponentHandler->release();
    mComponentHandler = handler;
    return kResultOk;
}

}  // namespace Steinberg::Vst
