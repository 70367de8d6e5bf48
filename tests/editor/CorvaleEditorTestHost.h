#pragma once
// A plug-in instance as the editor sees it: the eight Corvale parameters, the
// editor's size limits, the graphics factory and layout, and a log of what
// the editor tells the host (edit gestures, values) and the plug-in
// (OnParamChange). The editor opens on the headless back end with its fonts
// from Debian's Roboto package and, by default, none of the art.

#include <cairo.h>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

#include "plugin/CorvaleParams.h"
#include "igraphics/IGEditorDelegate.h"
#include "igraphics/headless/IGraphicsHeadless.h"

namespace corvale_test {

namespace ig = iplug::igraphics;

struct HostEvent {
    enum Kind { Begin, Perform, End, Change } kind;
    int paramIdx;
    double value;  // Perform: the normalized value sent; Change: the parameter's value after it
    bool operator==(const HostEvent&) const = default;
};

class CorvaleEditorTestHost : public ig::IGEditorDelegate {
public:
    // resourceFolder: where the editor looks for its files.
    explicit CorvaleEditorTestHost(std::string resourceFolder = FontsOnlyFolder());

    // Opens the editor (like a host attaching the view) and returns its context.
    ig::IGraphicsHeadless& Open();
    ig::IGraphicsHeadless& UI() const;

    void BeginInformHostOfParamChangeFromUI(int paramIdx) override;
    void SendParameterValueFromUI(int paramIdx, double normalizedValue) override;
    void EndInformHostOfParamChangeFromUI(int paramIdx) override;
    void OnParamChange(int paramIdx) override;
    using ig::IGEditorDelegate::OnParamChange;

    std::vector<HostEvent> events;

    // A folder holding only the two fonts, under the names the editor asks for.
    static std::string FontsOnlyFolder();

private:
    std::string mResourceFolder;
    int mOpenGestures = 0;
};

// Test filmstrips fill frame f with RGB(f, 255 - f, 128), so a pixel tells
// the frame.
ig::IColor TestFrameColour(int frame);

// A folder with the fonts and both test filmstrips as "CorvaleSmall@2x.png"
// and "CorvaleLarge@2x.png" (made once per process: about a second).
const std::string& TestFilmstripFolder();

// A fresh folder, with the two fonts unless withFonts is false; the caller
// may add files to it. Removed when the test program ends.
std::string MakeResourceFolder(const std::string& tag, bool withFonts = true);

// The toolkit caches fonts and images for the whole process, so an editor
// that must not find them runs in a fresh child process (a re-executed test).
// check returns "" when all is well, else what went wrong.
#define EXPECT_IN_FRESH_PROCESS(...)                                                                                   \
    do {                                                                                                               \
        GTEST_FLAG_SET(death_test_style, "threadsafe");                                                                \
        EXPECT_EXIT(::corvale_test::ExitWithCheck(__VA_ARGS__), ::testing::ExitedWithCode(0), "");                     \
    } while (false)
[[noreturn]] void ExitWithCheck(const std::function<std::string()>& check);

// Pixel colours within tolerance (per channel).
bool NearColour(const ig::IColor& a, const ig::IColor& b, int tolerance = 2);

}  // namespace corvale_test
