#pragma once

#include "iplug/IPluginBase.h"

namespace iplug {

// The plug-in's framework base as the host glue sees it: the decisions the
// glue asks the plug-in about.
class IPlugAPIBase : public IPluginBase {
public:
    explicit IPlugAPIBase(const Config& config) : IPluginBase(config) {}
    ~IPlugAPIBase() override = default;

    // [UI thread] The framework's idle tick: on this platform the open
    // editor's timer on the host's run loop, so only while an editor is open.
    virtual void OnIdle() {}
    // [audio thread] The host's bypass state changed (announced once per change,
    // only to plug-ins that handle host bypass themselves).
    virtual void OnHostBypassChanged(bool /*bypassed*/) {}
    // true: the glue never substitutes a pass-through while the host bypasses
    // the plug-in; the plug-in processes every block and bypasses itself.
    virtual bool HandlesHostBypassInternally() const { return false; }
};

}  // namespace iplug
