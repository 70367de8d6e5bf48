#pragma once
// A private X server for one test: Xvfb on a display number the server picks
// itself (-displayfd, so parallel tests never collide), DISPLAY pointing at
// it, and an X error handler that counts errors instead of exiting.

#include <string>
#include <sys/types.h>

namespace x11test {

class XvfbSession {
public:
    // Starts the server; Ok() is false when Xvfb is not installed or did not start.
    XvfbSession();
    ~XvfbSession();
    XvfbSession(const XvfbSession&) = delete;
    XvfbSession& operator=(const XvfbSession&) = delete;

    bool Ok() const { return mPid > 0 && !mDisplay.empty(); }
    const std::string& Display() const { return mDisplay; }

    // X protocol errors seen by any connection of this process since the start.
    static int ErrorCount();

private:
    pid_t mPid = -1;
    std::string mDisplay;
};

// True when Xvfb is on the PATH.
bool XvfbInstalled();

// Runs xdotool with the arguments against the session's display; true on exit 0.
bool Xdotool(const std::string& arguments);

}  // namespace x11test
