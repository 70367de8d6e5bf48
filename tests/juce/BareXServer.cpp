// JUCE's windows ask for some atoms only if they exist (a window manager
// makes them); on a bare X server, as in the tests, it then sends atom 0 and
// the X error ends the process. Making the atoms first fixes that.
#include <X11/Xlib.h>

bool MakeWindowManagerAtoms() {
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr)
        return false;
    const char* names[] = {"KWM_WIN_DECORATION",
                           "WM_CHANGE_STATE",
                           "WM_DELETE_WINDOW",
                           "WM_PROTOCOLS",
                           "WM_STATE",
                           "WM_TAKE_FOCUS",
                           "_KDE_NET_WM_WINDOW_TYPE_OVERRIDE",
                           "_MOTIF_WM_HINTS",
                           "_NET_FRAME_EXTENTS",
                           "_NET_WM_ALLOWED_ACTIONS",
                           "_NET_WM_PING",
                           "_NET_WM_STATE",
                           "_NET_WM_STATE_FULLSCREEN",
                           "_NET_WM_STATE_HIDDEN",
                           "_NET_WM_WINDOW_TYPE",
                           "_NET_WM_WINDOW_TYPE_COMBO",
                           "_NET_WM_WINDOW_TYPE_NORMAL",
                           "_NET_WORKAREA",
                           "_WIN_HINTS"};
    for (const char* name : names)
        XInternAtom(display, name, False);
    XSync(display, False);
    // Left open: a server without clients resets, and its atoms go with it.
    return true;
}
