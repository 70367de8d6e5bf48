#pragma once
// What the X11 back end needs from whoever embeds it (the plug-in's view, in
// a host): the host window to live in, the host's run loop for the X
// connection's events and the redraw timer, and a way to ask the host for a
// new view size. Kept free of any plug-in interface types, so the toolkit
// does not depend on them.

#include <functional>

namespace iplug::igraphics {

class X11Embedder {
public:
    virtual ~X11Embedder() = default;

    // [UI thread] Calls onReadable whenever fd has data, until unregistered.
    // False: the host refused (the editor then cannot work).
    virtual bool RegisterFd(int fd, std::function<void()> onReadable) = 0;
    virtual void UnregisterFd() = 0;
    // [UI thread] Calls onTimer every `milliseconds`, until unregistered.
    virtual bool RegisterTimer(unsigned milliseconds, std::function<void()> onTimer) = 0;
    virtual void UnregisterTimer() = 0;
    // [UI thread] Asks the host to give the view width x height pixels. The host
    // may answer at once (re-entrantly) or later, or not at all.
    virtual void RequestViewResize(int width, int height) = 0;
};

// The argument of OpenWindow for the X11 back end.
struct X11EmbedParent {
    unsigned long window = 0;         // the host's X window (an XID)
    X11Embedder* embedder = nullptr;  // must outlive the open editor
};

}  // namespace iplug::igraphics
