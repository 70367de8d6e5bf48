/*
 * Starts a private Xvfb server in a child process and learns its display number through a pipe.
 * The server is given the pipe's write end by -displayfd, and the parent reads the number up to a
 * newline. On success DISPLAY is set, and an Xlib error handler counts errors in a process-wide
 * atomic instead of ending the process. The destructor terminates the child and reaps it.
 * XvfbInstalled and Xdotool run shell commands through std::system.
 */
#include "XvfbSession.h"

#include <X11/Xlib.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <string>

namespace x11test {
namespace {

// One counter for every connection, because XSetErrorHandler installs a single process-wide
// handler. It is never reset, so tests compare against a count taken at their start.
std::atomic<int> gErrors{0};

int CountError(::Display*, XErrorEvent*) {
    ++gErrors;
    return 0;
}

}  // namespace

// command -v exits 0 only when the name resolves.
bool XvfbInstalled() { return std::system("command -v Xvfb >/dev/null 2>&1") == 0; }

XvfbSession::XvfbSession() {
    if (!XvfbInstalled())
        return;
    int fds[2];
    if (::pipe(fds) != 0)
        return;
    mPid = ::fork();
    if (mPid == 0) {
        ::close(fds[0]);
        // The server ends with the test process, even one that crashes, and keeps
        // none of its output streams open.
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        const int devnull = ::open("/dev/null", O_WRONLY);
        // If /dev/null cannot be opened, the server keeps the inherited output streams.
        if (devnull >= 0)
            ::dup2(devnull, 1), ::dup2(devnull, 2);
        const std::string fd = std::to_string(fds[1]);
        // 3000 x 2000 holds the editor at scale 4 (2880 x 1856).
        ::execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "3000x2000x24", "-nolisten", "tcp",
                 "-noreset", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(fds[1]);
    // On a failed fork the write end is already closed; mPid stays negative, so Ok() is false and
    // the destructor does nothing.
    if (mPid < 0) {
        ::close(fds[0]);
        return;
    }
    std::string number;
    pollfd p{fds[0], POLLIN, 0};
    char c = 0;
    // Reading stops at a newline, end of file, a read error or 10 s without data. Example: "37\n"
    // yields "37".
    while (::poll(&p, 1, 10000) > 0 && ::read(fds[0], &c, 1) == 1 && c != '\n')
        number.push_back(c);
    ::close(fds[0]);
    // An empty number leaves mDisplay empty, so Ok() is false, yet mPid is positive and the
    // destructor still stops the child.
    if (number.empty())
        return;
    mDisplay = ":" + number;
    ::setenv("DISPLAY", mDisplay.c_str(), 1);
    XSetErrorHandler(CountError);
}

XvfbSession::~XvfbSession() {
    // Only a started child is signalled; waitpid blocks until it exits, so no zombie remains.
    if (mPid > 0) {
        ::kill(mPid, SIGTERM);
        int status = 0;
        ::waitpid(mPid, &status, 0);
    }
}

int XvfbSession::ErrorCount() { return gErrors.load(); }

bool Xdotool(const std::string& arguments) {
    // The arguments reach the shell as written, so several xdotool commands can be chained in one
    // string, as the tests do.
    return std::system(("xdotool " + arguments + " >/dev/null 2>&1").c_str()) == 0;
}

}  // namespace x11test
