#pragma once

#include "vst3/VST3Abi.h"

#include <atomic>
#include <new>

namespace Steinberg::Vst {

// IComponent and IEditController both declare setState/getState with the same
// signature, so one override would fill the slots of both faces and the host
// would store (or restore) the component state twice. Each face therefore gets
// an adapter whose final override forwards to a differently named hook: the
// host's setState reads our state from its stream, its getState has us write it.
class ComponentStateAdapter : public IComponent {
public:
    tresult setState(IBStream* state) final { return ReadComponentState(state); }
    tresult getState(IBStream* state) final { return WriteComponentState(state); }

protected:
    // [main thread] the component state, as the host saves it in its project
    virtual tresult ReadComponentState(IBStream* state) = 0;
    virtual tresult WriteComponentState(IBStream* state) = 0;
};

class ControllerStateAdapter : public IEditController {
public:
    tresult setState(IBStream* state) final { return setEditorState(state); }
    tresult getState(IBStream* state) final { return getEditorState(state); }

protected:
    // [main thread] the edit controller's own state
    virtual tresult setEditorState(IBStream* state) = 0;
    virtual tresult getEditorState(IBStream* state) = 0;
};

// One object that is component, audio processor, edit controller and unit
// info. It owns the reference count shared by all faces (so the host may
// release them in any order), answers queryInterface with the pointer adjusted
// to each face, makes initialize/terminate idempotent (a host calls them once
// per face) and keeps the host's component handler. The faces' remaining
// methods are the derived class's.
class SingleComponentEffect : public ComponentStateAdapter,
                              public IAudioProcessor,
                              public ControllerStateAdapter,
                              public IUnitInfo {
public:
    SingleComponentEffect() = default;
    SingleComponentEffect(const SingleComponentEffect&) = delete;
    SingleComponentEffect& operator=(const SingleComponentEffect&) = delete;

    // FUnknown, shared by every face. Never throw.
    tresult queryInterface(const TUID queriedIid, void** obj) override;
    uint32 addRef() override;
    uint32 release() override;

    // IPluginBase, shared by the component and the controller face: the first
    // initialize keeps the context and calls OnInitialize; later calls return
    // kResultOk and change nothing. terminate calls OnTerminate once and drops
    // the context and the handler; a second terminate does nothing. Catch
    // everything.
    tresult initialize(FUnknown* context) override;
    tresult terminate() override;

    // IComponent defaults for a single component.
    tresult getControllerClassId(TUID classId) override;  // kNotImplemented: query us for IEditController
    tresult setIoMode(IoMode mode) override;
    tresult getRoutingInfo(RoutingInfo& inInfo, RoutingInfo& outInfo) override;
    tresult activateBus(MediaType type, BusDirection dir, int32 index, TBool state) override;

    // IEditController: any handler, null included; keeps a reference to it.
    tresult setComponentHandler(IComponentHandler* handler) override;

    bool IsInitialized() const { return mInitialized; }

protected:
    virtual ~SingleComponentEffect();

    // [main thread] after the host's first initialize; a failure result is
    // passed to the host and leaves the object uninitialized.
    virtual tresult OnInitialize(FUnknown* context) = 0;
    virtual void OnTerminate() {}

    FUnknown* GetHostContext() const { return mHostContext; }
    IComponentHandler* GetComponentHandler() const { return mComponentHandler; }

private:
    void DropHostObjects();

    std::atomic<uint32> mReferences{1};
    bool mInitialized = false;
    FUnknown* mHostContext = nullptr;
    IComponentHandler* mComponentHandler = nullptr;
};

}  // namespace Steinberg::Vst
