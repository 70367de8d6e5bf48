#pragma once
// Shared fixtures of the toolkit tests: a delegate that records what the
// toolkit tells the host, probe controls that record what they receive, and
// temporary resource folders with in-memory images written as PNG.

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "igraphics/IGEditorDelegate.h"
#include "igraphics/IGraphics.h"
#include "igraphics/headless/IGraphicsHeadless.h"

namespace toolkit_test {

using namespace iplug::igraphics;

inline constexpr const char* kRobotoRegular = "/usr/share/fonts/truetype/roboto/unhinted/RobotoTTF/Roboto-Regular.ttf";

// A plug-in side with nParams linear parameters 0..100 (default 25), the
// 720 x 464 editor and its size limits 240..2160 x 154..1392.
class TestDelegate : public IGEditorDelegate {
public:
    explicit TestDelegate(int nParams = 2);

    void BeginInformHostOfParamChangeFromUI(int paramIdx) override;
    void SendParameterValueFromUI(int paramIdx, double normalized) override;
    void EndInformHostOfParamChangeFromUI(int paramIdx) override;
    bool EditorResizeFromUI(int w, int h, bool needsPlatformResize) override;
    bool PopupHostContextMenuForParam(int paramIdx, float x, float y) override;

    IGraphicsHeadless* UI() const { return static_cast<IGraphicsHeadless*>(GetUI()); }
    // Open gestures: begins minus ends, per parameter 0 and 1.
    int OpenGestures(int paramIdx) const;

    std::vector<std::string> hostLog;        // "begin 0", "send 0", "end 0", "menu 0"
    std::function<void(IGraphics*)> layout;  // run by the layout function
    std::string resourceFolder, musicFolder;
    int layouts = 0;
};

// Records every call it receives in a shared log as "<name> <event>".
class ProbeControl : public IControl {
public:
    ProbeControl(const IRECT& r, std::string name, std::vector<std::string>* log, int paramIdx = kNoParameter,
                 IColor fill = COLOR_TRANSPARENT);
    void OnMouseDown(float x, float y, const IMouseMod& mod) override;
    void OnMouseUp(float x, float y, const IMouseMod& mod) override;
    void OnMouseDrag(float x, float y, float dX, float dY, const IMouseMod& mod) override;
    void OnMouseDblClick(float x, float y, const IMouseMod& mod) override;
    void OnMouseOver(float x, float y, const IMouseMod& mod) override;
    void OnMouseOut() override;
    void OnRescale() override;
    void Draw(IGraphics& g) override;

    float lastX = -1.f, lastY = -1.f;
    int rescales = 0;
    // Starts a drag-resize on a press, leaves this scale pending on release (0: none).
    bool startsDragResize = false;
    float pendingOnRelease = 0.f;

private:
    void Log(const std::string& event);
    std::string mName;
    std::vector<std::string>* mLog;
    IColor mFill;
};

// A fresh folder under the system's temporary folder, removed with the object.
class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    const std::filesystem::path& Path() const { return mPath; }
    std::string operator/(const std::string& name) const { return (mPath / name).string(); }

private:
    std::filesystem::path mPath;
};

// The colour of filmstrip frame f: RGB(f, 255 - f, 128).
IColor FrameColor(int f);
// Writes a filmstrip of 101 frames, frameUnits design units square at the
// given image scale, 11 rows by 10 columns filled column by column.
void WriteFilmstrip(const std::string& path, int frameUnits, int imageScale);
// Writes a w x h image filled with one opaque colour.
void WriteSolidPNG(const std::string& path, int w, int h, const IColor& color);
// A name no other test in this process uses (the image cache is process-wide).
std::string UniqueName(const std::string& stem, const std::string& ext = ".png");

}  // namespace toolkit_test
