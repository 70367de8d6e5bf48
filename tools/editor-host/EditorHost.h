#pragma once
// A small VST3 editor host for X11: a top-level window of its own, a run loop
// (file descriptors and timers, polled on the calling thread) that it lends
// to the plug-in's view through IPlugFrame, and the view's attachment,
// resizing and removal as a host performs them. For tests and screenshots.

#include "vst3/VST3Abi.h"
#include "vst3host/HostObjects.h"

#include <string>
#include <vector>

typedef struct _XDisplay Display;

namespace editorhost {

using namespace Steinberg;

using RunLoop = vst3host::RunLoop;

// A top-level window holding one plug-in view: the frame the view asks for
// resizes (it answers with onSize from inside resizeView, as hosts do) and
// the run loop it queries from the frame.
class EditorWindow final : public IPlugFrame {
public:
    // Opens the host's own display connection and a top-level window; throws
    // std::runtime_error when there is no display.
    EditorWindow();
    ~EditorWindow();
    EditorWindow(const EditorWindow&) = delete;
    EditorWindow& operator=(const EditorWindow&) = delete;

    // IPlugFrame; queryInterface also answers IRunLoop.
    tresult queryInterface(const TUID queriedIid, void** obj) override;
    uint32 addRef() override { return 2; }
    uint32 release() override { return 1; }
    tresult resizeView(IPlugView* view, ViewRect* newSize) override;

    // setFrame, getSize, size the window, attached. Keeps a reference to view.
    // Returns attached's result.
    tresult Open(IPlugView* view);
    // removed, setFrame(null), releases the view. Harmless when nothing is open.
    void Close();
    IPlugView* View() const { return mView; }

    // A resize by the user of the host window: checkSizeConstraint, then the
    // window and onSize. Returns the size given to the view.
    ViewRect HostResize(int width, int height);

    RunLoop& Loop() { return mLoop; }
    // A round trip to the X server: what other clients sent before (input
    // injected by a test tool) has been processed once it returns.
    void Sync() const;
    Display* GetDisplay() const { return mDisplay; }
    unsigned long Window() const { return mWindow; }
    // The plug-in's child window (the first child of ours), or 0.
    unsigned long ChildWindow() const;
    // The size of a window as the X server has it, after a round trip.
    bool WindowSize(unsigned long window, int& width, int& height) const;
    // The window that has the keyboard focus.
    unsigned long FocusWindow() const;
    // The window's _XEMBED_INFO property (version, flags); false when absent.
    bool XEmbedInfo(unsigned long window, long& version, long& flags) const;
    // The window's pixels as packed 0xRRGGBB, row by row; empty on failure.
    std::vector<std::uint32_t> Capture(unsigned long window, int& width, int& height) const;
    // Writes the capture as a PNG file.
    bool CapturePNG(unsigned long window, const std::string& path) const;

    struct Resize {
        int width, height;
    };
    std::vector<Resize> resizeRequests;  // every resizeView the view made
    bool answerResizes = true;           // call onSize from inside resizeView

private:
    RunLoop mLoop;
    Display* mDisplay = nullptr;
    unsigned long mWindow = 0;
    IPlugView* mView = nullptr;
};

}  // namespace editorhost
