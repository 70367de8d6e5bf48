/*
 * Implements the shared test fixtures. TestDelegate appends each gesture, send and menu request to
 * hostLog, so tests can compare their order. ProbeControl appends "name event" entries to a log
 * owned by the caller, and can set drag-resize or pending-scale state on its editor. TempFolder
 * creates a folder and removes it, and the writers use Cairo to save solid-colour and filmstrip
 * PNGs. The graphics factory and layout lambdas read resourceFolder, musicFolder and layout only
 * when they are called, so set these before opening the editor.
 */
#include "ToolkitTestSupport.h"

#include <cairo.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>

#include "iplug/IParam.h"

namespace toolkit_test {

TestDelegate::TestDelegate(int nParams) {
    MakeParams(nParams);
    for (int i = 0; i < nParams; ++i)
        GetParam(i)->InitDouble("Param", 25.0, 0.0, 100.0, 0.0, "%");
    SetEditorConfig(720, 464, 240, 2160, 154, 1392, true);
    mCreateGraphicsFunc = [this]() -> IGraphics* {
        auto* g = new IGraphicsHeadless(*this, 720, 464, 60, 1.f);
        g->SetResourceFolders(resourceFolder, musicFolder);
        return g;
    };
    mLayoutUIFunc = [this](IGraphics* g) {
        ++layouts;
        if (layout)
            layout(g);
    };
}

void TestDelegate::BeginInformHostOfParamChangeFromUI(int i) { hostLog.push_back("begin " + std::to_string(i)); }

void TestDelegate::SendParameterValueFromUI(int i, double normalized) {
    // Forwards to the base delegate first, then logs "send i".
    IGEditorDelegate::SendParameterValueFromUI(i, normalized);
    hostLog.push_back("send " + std::to_string(i));
}

void TestDelegate::EndInformHostOfParamChangeFromUI(int i) { hostLog.push_back("end " + std::to_string(i)); }

// No real window exists, so the platform-resize flag is returned unchanged.
bool TestDelegate::EditorResizeFromUI(int, int, bool needsPlatformResize) { return needsPlatformResize; }

bool TestDelegate::PopupHostContextMenuForParam(int i, float, float) {
    // Returns true to report the menu as shown, so the tests see only "menu i" and no control
    // event.
    hostLog.push_back("menu " + std::to_string(i));
    return true;
}

// Scans the whole log and uses exact string matches, so "begin 1" never counts for parameter 0.
// The sequence begin 0, begin 0, end 0 gives 1.
int TestDelegate::OpenGestures(int i) const {
    int open = 0;
    for (const auto& e : hostLog) {
        if (e == "begin " + std::to_string(i))
            ++open;
        if (e == "end " + std::to_string(i))
            --open;
    }
    return open;
}

ProbeControl::ProbeControl(const IRECT& r, std::string name, std::vector<std::string>* log, int paramIdx, IColor fill)
    : IControl(r, paramIdx), mName(std::move(name)), mLog(log), mFill(fill) {}

void ProbeControl::Log(const std::string& event) {
    // A null log drops the event without recording it.
    if (mLog)
        mLog->push_back(mName + " " + event);
}

void ProbeControl::OnMouseDown(float x, float y, const IMouseMod&) {
    lastX = x, lastY = y;
    Log("down");
    // Sets the editor's drag-resize state directly, so tests can start a resize without a real
    // resize handle.
    if (startsDragResize) {
        GetUI()->mDragResizeInProgress = true;
        GetUI()->mDragResizeShiftHeld = false;
    }
}

void ProbeControl::OnMouseUp(float x, float y, const IMouseMod&) {
    lastX = x, lastY = y;
    Log("up");
    // A value of zero or less leaves the pending scale untouched.
    if (pendingOnRelease > 0.f)
        GetUI()->mPendingDrawScale = pendingOnRelease;
}

void ProbeControl::OnMouseDrag(float x, float y, float, float, const IMouseMod&) {
    lastX = x, lastY = y;
    Log("drag");
}

void ProbeControl::OnMouseDblClick(float, float, const IMouseMod&) { Log("dblclick"); }

void ProbeControl::OnMouseOver(float x, float y, const IMouseMod& mod) {
    IControl::OnMouseOver(x, y, mod);
    Log("over");
}

void ProbeControl::OnMouseOut() {
    IControl::OnMouseOut();
    Log("out");
}

void ProbeControl::OnRescale() { ++rescales; }

void ProbeControl::Draw(IGraphics& g) { g.FillRect(mFill, mRECT); }

TempFolder::TempFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "toolkit-test-XXXXXX").string();
    // mkdtemp replaces XXXXXX in place. If it fails, only a test failure is recorded and mPath
    // still holds the pattern.
    if (!::mkdtemp(pattern.data()))
        ADD_FAILURE() << "mkdtemp failed";
    mPath = pattern;
}

TempFolder::~TempFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(mPath, ignored);
}

IColor FrameColor(int f) { return IColor(255, f, 255 - f, 128); }

namespace {

void WriteSurface(cairo_surface_t* s, const std::string& path) {
    ASSERT_EQ(cairo_surface_write_to_png(s, path.c_str()), CAIRO_STATUS_SUCCESS) << path;
}

}  // namespace

void WriteFilmstrip(const std::string& path, int frameUnits, int imageScale) {
    const int fs = frameUnits * imageScale;
    // Ten columns by eleven rows. Frame f sits in column f / 11 and row f % 11, so frame 23 starts
    // at (2·fs, fs).
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, fs * 10, fs * 11);
    cairo_t* cr = cairo_create(s);
    for (int f = 0; f <= 100; ++f) {
        const IColor c = FrameColor(f);
        cairo_set_source_rgb(cr, c.R / 255.0, c.G / 255.0, c.B / 255.0);
        cairo_rectangle(cr, fs * (f / 11), fs * (f % 11), fs, fs);
        cairo_fill(cr);
    }
    cairo_destroy(cr);
    WriteSurface(s, path);
    cairo_surface_destroy(s);
}

void WriteSolidPNG(const std::string& path, int w, int h, const IColor& c) {
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    cairo_t* cr = cairo_create(s);
    cairo_set_source_rgba(cr, c.R / 255.0, c.G / 255.0, c.B / 255.0, c.A / 255.0);
    cairo_paint(cr);
    cairo_destroy(cr);
    WriteSurface(s, path);
    cairo_surface_destroy(s);
}

std::string UniqueName(const std::string& stem, const std::string& ext) {
    static std::atomic<int> counter{0};
    // The process id separates concurrent test processes, and the atomic counter separates names
    // within one process, across threads too.
    return stem + "-" + std::to_string(::getpid()) + "-" + std::to_string(counter++) + ext;
}

}  // namespace toolkit_test
