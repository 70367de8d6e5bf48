#pragma once
// Shared pieces of the window tests: a plug-in side with toolkit controls on
// the X11 back end, and a scale grip that drag-resizes the editor the way the
// editor's corner control does.

#include <functional>
#include <string>
#include <vector>

#include "igraphics/IControls.h"
#include "igraphics/IGEditorDelegate.h"
#include "igraphics/IGraphics.h"

namespace x11test {

using namespace iplug::igraphics;

inline constexpr const char* kRobotoRegular = "/usr/share/fonts/truetype/roboto/unhinted/RobotoTTF/Roboto-Regular.ttf";

// 20 x 20 units in the bottom-right corner: a press starts a drag-resize, the
// release leaves the nearest of 1, 1.25, 1.5, 1.75 and 2 pending.
class GripControl : public IControl {
public:
    GripControl() : IControl(IRECT()) {}
    void OnResize() override;
    void OnMouseDown(float x, float y, const IMouseMod& mod) override;
    void OnMouseUp(float x, float y, const IMouseMod& mod) override;
    void Draw(IGraphics& g) override;
};

// Two parameters 0..100 (default 25), the 720 x 464 editor with host resizing
// within 240..2160 x 154..1392, laid out as a background, an editable vector
// knob for parameter 0 at (100, 100, 260, 300) and the grip.
class TestPlug : public IGEditorDelegate {
public:
    TestPlug();
    void BeginInformHostOfParamChangeFromUI(int paramIdx) override;
    void SendParameterValueFromUI(int paramIdx, double normalized) override;
    void EndInformHostOfParamChangeFromUI(int paramIdx) override;
    int OpenGestures() const { return begins - ends; }

    std::vector<std::string> hostLog;  // "begin 0", "send 0", "end 0"
    std::function<void()> onBegin;     // what the host does when told of a gesture
    int begins = 0, ends = 0;
};

inline constexpr float kKnobCentreX = 180.f, kKnobCentreY = 170.f;  // in the knob's widget area
inline constexpr float kValueBoxY = 292.f;                          // in its value box (284..300)

}  // namespace x11test
