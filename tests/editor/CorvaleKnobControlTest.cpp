// The filmstrip knob inside the editor: frames, geometry, mouse behaviour,
// typed entry and the hover outline. The editor runs on the headless back end
// with test filmstrips whose frame f is coloured RGB(f, 255 - f, 128).
#include <cmath>
#include <cstdint>
#include <gtest/gtest.h>

#include "editor/CorvaleEditor.h"
#include "CorvaleEditorTestHost.h"
#include "editor/CorvaleKnobControl.h"
#include "plugin/CorvaleProduct.h"
#include "iplug/IParam.h"
#include "support/TypedEntryPixels.h"

namespace corvale_test {
namespace {

using ig::CorvaleKnobControl;
using ig::IColor;
using ig::IMouseMod;
using ig::IRECT;

constexpr int kFirstKnob = 2;  // after the background and the panel

class CorvaleKnob : public ::testing::Test {
protected:
    CorvaleKnobControl& Knob(int paramIdx) {
        return dynamic_cast<CorvaleKnobControl&>(*ui.GetControl(kFirstKnob + paramIdx));
    }
    // Moves the knob as a host edit would.
    void HostSets(int paramIdx, double value) {
        host.GetParam(paramIdx)->Set(value);
        host.SendParameterValueFromDelegate(paramIdx, host.GetParam(paramIdx)->GetNormalized(), true);
    }
    double Value(int paramIdx) const { return host.GetParam(paramIdx)->Value(); }
    IColor PixelAt(float x, float y) const {
        const float s = ui.GetDrawScale();
        return ui.GetPixel(int(x * s), int(y * s));
    }

    CorvaleEditorTestHost host;
    ig::IGraphicsHeadless& ui = host.Open();
};

TEST(CorvaleKnobFrame, FollowsValueWithHalvesUpAndNaNAtZero) {
    const struct {
        double value;
        int frame;
    } cases[] = {{0.0, 0},     {-0.5, 0},  {0.004, 0}, {0.005, 1}, {0.11, 11},     {0.5, 50},
                 {0.995, 100}, {1.0, 100}, {7.0, 100}, {NAN, 0},   {-INFINITY, 0}, {INFINITY, 100}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(CorvaleKnobControl::FrameForValue(c.value), c.frame);
    }
}

// Every knob draws the frame of its value from its own strip: a wrong frame
// size, strip or column/row order shows up as the wrong colour.
TEST(CorvaleKnobFilmstrip, DrawsTheFrameOfItsValueFromItsStrip) {
    CorvaleEditorTestHost host{TestFilmstripFolder()};
    ig::IGraphicsHeadless& ui = host.Open();
    const auto pixelAt = [&](float x, float y) { return ui.GetPixel(int(x), int(y)); };
    for (int i = 0; i < kNumParams; ++i) {
        const corvale_bitmap::Control& row = corvale_bitmap::kControls[std::size_t(i)];
        const auto& knob = dynamic_cast<CorvaleKnobControl&>(*ui.GetControl(kFirstKnob + i));
        EXPECT_FLOAT_EQ(knob.GetFilmstrip().W(), 10.f * float(row.frameSize));
        for (const auto& [normalized, frame] :
             {std::pair{0.0, 0}, std::pair{0.11, 11}, std::pair{0.5, 50}, std::pair{0.995, 100}, std::pair{1.0, 100}}) {
            SCOPED_TRACE(testing::Message() << "knob " << i << " value " << normalized);
            host.SendParameterValueFromDelegate(i, normalized, true);
            ui.RenderFrame();
            EXPECT_TRUE(NearColour(pixelAt(row.bitmapRect.MW(), row.bitmapRect.MH()), TestFrameColour(frame), 0));
            // The frame fills bitmapRect to its corner, and only its own frame is sampled.
            EXPECT_TRUE(NearColour(pixelAt(row.bitmapRect.L, row.bitmapRect.T), TestFrameColour(frame), 0));
            EXPECT_TRUE(NearColour(pixelAt(row.bitmapRect.R - 1.f, row.bitmapRect.T + 1.f), TestFrameColour(frame), 0));
        }
    }
    auto& mix = dynamic_cast<CorvaleKnobControl&>(*ui.GetControl(kFirstKnob + kMix));
    mix.SetValue(NAN);
    mix.SetDirty(false);
    ui.RenderFrame();
    const IRECT& mixFrame = corvale_bitmap::kControls[kMix].bitmapRect;
    EXPECT_TRUE(NearColour(pixelAt(mixFrame.MW(), mixFrame.MH()), TestFrameColour(0), 0));
}

TEST_F(CorvaleKnob, DragRectanglesAndTargetsFollowTheLayoutTable) {
    const IRECT drag[kNumParams] = {{73.25f, 297, 132.75f, 416},  {79.25f, 98, 163.75f, 267},
                                    {278.25f, 98, 362.75f, 267},  {466.25f, 128, 529.75f, 255},
                                    {604.25f, 128, 667.75f, 255}, {244.25f, 297, 303.75f, 416},
                                    {415.25f, 297, 474.75f, 416}, {586.25f, 297, 645.75f, 416}};
    for (int i = 0; i < kNumParams; ++i) {
        SCOPED_TRACE(i);
        const corvale_bitmap::Control& row = corvale_bitmap::kControls[std::size_t(i)];
        CorvaleKnobControl& knob = Knob(i);
        EXPECT_EQ(&knob.GetLayoutRecord(), &row);
        EXPECT_EQ(knob.GetParamIdx(), i);
        EXPECT_EQ(knob.GetKnobDragBounds(), drag[i]);
        EXPECT_EQ(knob.GetRECT(), row.bitmapRect.Union(row.valueRect));
        EXPECT_EQ(knob.GetTargetRECT(), row.knobRect.Union(row.valueRect));
        EXPECT_EQ(knob.GetWidgetBounds(), row.knobRect);
        EXPECT_EQ(knob.GetValueBounds(), row.valueRect);
        // A corner of the frame outside the knob and the value box is not the knob's.
        EXPECT_TRUE(knob.IsHit(row.knobRect.L, row.knobRect.T));
        EXPECT_TRUE(knob.IsHit(row.valueRect.L, row.valueRect.T));
        EXPECT_FALSE(knob.IsHit(row.bitmapRect.L + 1.f, row.bitmapRect.T + 1.f));
    }
}

// Without the label font the label strip is 0 high, which enlarges the drag
// rectangles.
TEST(CorvaleKnobWithoutFontsDeathTest, LabelStripCollapsesAndDragRectanglesGrow) {
    EXPECT_IN_FRESH_PROCESS([] {
        CorvaleEditorTestHost host{MakeResourceFolder("nofonts", false)};
        ig::IGraphicsHeadless& ui = host.Open();
        const struct {
            int paramIdx;
            float w, h;
        } cases[] = {{kPreDelay, 67, 134}, {kMotion, 67, 134}, {kWidth, 67, 134},    {kMix, 67, 134},
                     {kSize, 92, 184},     {kDecay, 92, 184},  {kLowDecay, 132, 66}, {kHighDecay, 132, 66}};
        std::string failures;
        for (const auto& c : cases) {
            const IRECT drag =
                dynamic_cast<CorvaleKnobControl&>(*ui.GetControl(kFirstKnob + c.paramIdx)).GetKnobDragBounds();
            if (drag.W() != c.w || drag.H() != c.h)
                failures += "knob " + std::to_string(c.paramIdx) + ": " + std::to_string(drag.W()) + " x " +
                    std::to_string(drag.H()) + "\n";
        }
        return failures;
    });
}

// A single click in the value box is a drag; the release sends nothing more.
TEST_F(CorvaleKnob, DragFromTheValueBoxIsOneGestureAndReleaseSendsNothing) {
    const IRECT& box = corvale_bitmap::kControls[kDecay].valueRect;
    ui.MouseDown(box.MW(), box.MH());
    ui.MouseDrag(box.MW(), box.MH() - 10.f);
    ui.MouseDrag(box.MW(), box.MH() - 20.f);
    ui.MouseUp(box.MW(), box.MH() - 20.f);
    EXPECT_FALSE(ui.TextEntryOpen());
    ASSERT_EQ(host.events.size(), 6u);
    EXPECT_EQ(host.events.front(), (HostEvent{HostEvent::Begin, kDecay, 0.0}));
    EXPECT_EQ(host.events.back(), (HostEvent{HostEvent::End, kDecay, 0.0}));
    // 20 units of travel over a 169-unit drag rectangle at gearing 4.
    EXPECT_NEAR(host.events[3].value, 0.5 + 20.0 / 169.0 / 4.0, 1e-12);
    EXPECT_EQ(host.events[4].kind, HostEvent::Change);
    EXPECT_DOUBLE_EQ(Knob(kDecay).GetValue(), host.GetParam(kDecay)->GetNormalized());
    EXPECT_GT(Value(kDecay), 2.0);
}

// Open, the field reads as an input at every scale: an outline and text in the
// entry's text colour on the entry's fill, and a crisp caret, one unit wide on
// whole pixels, a gap after the text. The read-out's unit is gone, the opening
// text is shown selected (no plain fill between its glyphs), and typing
// replaces it.
TEST_F(CorvaleKnob, DoubleClickInValueBoxOpensAVisibleEntryField) {
    const IRECT& box = corvale_bitmap::kControls[kDecay].valueRect;
    const auto packed = [](const IColor& c) { return std::uint32_t(c.R << 16 | c.G << 8 | c.B); };
    const IColor entryFill(255, 14, 18, 13), entryInk(255, 234, 231, 211);
    for (const float s : {1.f, 1.5f, 2.f}) {
        SCOPED_TRACE(s);
        ui.Resize(corvale_product::kEditorWidth, corvale_product::kEditorHeight, s, false);
        const int caretPixels = int(std::lround(s));  // one unit, on whole pixels
        const auto look = [&] {
            ui.RenderFrame();
            return typed_entry::Inspect([&](int x, int y) { return packed(ui.GetPixel(x, y)); }, int(box.L * s),
                                        int(box.T * s), int(box.R * s), int(box.B * s), int(std::ceil(3 * s)),
                                        packed(entryInk), packed(entryFill));
        };
        const typed_entry::Look readOut = look();
        EXPECT_FALSE(readOut.outline);                 // the bare panel: no art in this editor
        EXPECT_LT(readOut.caretHeight, 0.5 * 22 * s);  // the unit "s" is the rightmost glyph, no bar

        ui.MouseDown(box.MW() * s, box.MH() * s, {}, 2);
        ASSERT_TRUE(ui.TextEntryOpen());
        EXPECT_EQ(ui.GetControlInTextEntry(), &Knob(kDecay));
        EXPECT_EQ(ui.GetTextEntryString(), "2.00");
        EXPECT_EQ(ui.GetTextEntryBounds(), box);
        const typed_entry::Look opened = look();
        EXPECT_TRUE(opened.outline);
        EXPECT_TRUE(opened.filled);
        EXPECT_GT(opened.textColumns, int(20 * s));
        EXPECT_EQ(opened.caretWidth, caretPixels);
        EXPECT_GE(opened.caretHeight, int(0.6 * 22 * s));
        EXPECT_EQ(opened.fillBetweenGlyphs, 0);  // selected
        // "2.00", as the read-out showed it before its unit, which gave way to the caret.
        EXPECT_NEAR(opened.textColumns, readOut.textColumns, s + 1);

        EXPECT_TRUE(ui.OnHostKey(u'7', ig::IGraphics::kKeyNone));
        EXPECT_TRUE(ui.OnHostKey(u'.', ig::IGraphics::kKeyNone));
        EXPECT_TRUE(ui.OnHostKey(u'5', ig::IGraphics::kKeyNone));
        EXPECT_EQ(ui.GetTextEntryString(), "7.5");
        const typed_entry::Look typed = look();
        EXPECT_TRUE(typed.outline);
        EXPECT_EQ(typed.caretWidth, caretPixels);
        EXPECT_GT(typed.fillBetweenGlyphs, 0);  // no longer selected
        EXPECT_LT(typed.textColumns, opened.textColumns);

        EXPECT_TRUE(ui.OnHostKey(u'\0', ig::IGraphics::kKeyEscape));
        EXPECT_FALSE(ui.TextEntryOpen());
        EXPECT_FALSE(look().outline);
    }
    EXPECT_TRUE(host.events.empty());
}

TEST_F(CorvaleKnob, DoubleClickOnTheBodyReturnsToTheDefault) {
    HostSets(kDecay, 8.0);
    const IRECT& body = corvale_bitmap::kControls[kDecay].knobRect;
    ui.MouseDown(body.MW(), body.MH(), {}, 2);
    EXPECT_FALSE(ui.TextEntryOpen());
    EXPECT_DOUBLE_EQ(Value(kDecay), 2.0);
    EXPECT_DOUBLE_EQ(Knob(kDecay).GetValue(), 0.5);
}

struct TypedCase {
    const char* text;
    double expected;  // the parameter's value afterwards
    bool sent;
};

class CorvaleKnobTypedEntry : public CorvaleKnob, public ::testing::WithParamInterface<TypedCase> {};

// Text that parses as no number cancels; a number is clamped to the range in
// natural units before the exponential shape's inverse (which has no value
// for a negative time).
TEST_P(CorvaleKnobTypedEntry, SetsClampsOrCancels) {
    const TypedCase c = GetParam();
    const IRECT& box = corvale_bitmap::kControls[kDecay].valueRect;
    ui.MouseDown(box.MW(), box.MH(), {}, 2);
    ASSERT_TRUE(ui.TextEntryOpen());
    ui.SetControlValueAfterTextEdit(c.text);
    EXPECT_FALSE(ui.TextEntryOpen());
    EXPECT_DOUBLE_EQ(Value(kDecay), c.expected);
    EXPECT_TRUE(std::isfinite(Knob(kDecay).GetValue()));
    EXPECT_EQ(!host.events.empty(), c.sent);
    if (c.sent) {
        EXPECT_EQ(host.events.back().kind, HostEvent::Change);
        EXPECT_EQ(host.events.back().paramIdx, kDecay);
    }
}

INSTANTIATE_TEST_SUITE_P(Decay, CorvaleKnobTypedEntry,
                         ::testing::Values(TypedCase{"3.5", 3.5, true}, TypedCase{"-5", 0.2, true},
                                           TypedCase{"25", 20.0, true}, TypedCase{"", 2.0, false},
                                           TypedCase{"-", 2.0, false}, TypedCase{".", 2.0, false}));

TEST_F(CorvaleKnob, HeldKnobIgnoresTheHostAndShowsTheParameterAtRelease) {
    const IRECT& body = corvale_bitmap::kControls[kMix].knobRect;
    ui.MouseDown(body.MW(), body.MH());
    const double held = Knob(kMix).GetValue();
    HostSets(kMix, 80.0);
    EXPECT_DOUBLE_EQ(Knob(kMix).GetValue(), held);
    host.events.clear();
    ui.MouseUp(body.MW(), body.MH());
    EXPECT_DOUBLE_EQ(Knob(kMix).GetValue(), 0.8);
    EXPECT_DOUBLE_EQ(Value(kMix), 80.0);
    ASSERT_EQ(host.events.size(), 1u);
    EXPECT_EQ(host.events[0], (HostEvent{HostEvent::End, kMix, 0.0}));
}

TEST_F(CorvaleKnob, PressStartsFromTheParameterNotAStaleControlValue) {
    host.GetParam(kWidth)->Set(50.0);  // changed without telling the editor
    const IRECT& body = corvale_bitmap::kControls[kWidth].knobRect;
    ui.MouseDown(body.MW(), body.MH());
    ui.MouseDrag(body.MW(), body.MH() - 1.f);
    ui.MouseUp(body.MW(), body.MH() - 1.f);
    EXPECT_NEAR(Value(kWidth), 50.0 + 200.0 / 119.0 / 4.0, 1e-9);  // not 100 + ...: the press read 50
}

TEST_F(CorvaleKnob, WheelMovesByOneHundredthAndAThousandthWithShift) {
    const IRECT& body = corvale_bitmap::kControls[kMotion].knobRect;
    ui.MouseWheel(body.MW(), body.MH(), 1.f);
    EXPECT_NEAR(Value(kMotion), 26.0, 1e-9);
    IMouseMod shift;
    shift.S = true;
    ui.MouseWheel(body.MW(), body.MH(), -2.f, shift);
    EXPECT_NEAR(Value(kMotion), 25.8, 1e-9);
}

// The outline sits on valueRect inset by 1. At scale 2 the pixel row just
// above its bottom edge, below the knob's frame and the read-out's glyphs, is
// fully covered by it.
TEST_F(CorvaleKnob, OutlineShowsHoverAndPressButNotWhenDisabled) {
    ui.Resize(corvale_product::kEditorWidth, corvale_product::kEditorHeight, 2.f, false);
    const IRECT& box = corvale_bitmap::kControls[kPreDelay].valueRect;
    const IRECT& body = corvale_bitmap::kControls[kPreDelay].knobRect;
    const float s = ui.GetDrawScale();
    const auto outlinePixel = [&] {
        ui.RenderFrame();
        return ui.GetPixel(int(box.MW() * s), int((box.B - 1.f) * s) - 1);
    };
    const auto blend = [](int alpha) {
        const IColor bg(255, 29, 30, 27);
        const auto mix = [alpha](int b, int f) { return int(std::lround(b + (f - b) * alpha / 255.0)); };
        return IColor(255, mix(bg.R, 210), mix(bg.G, 203), mix(bg.B, 164));
    };
    EXPECT_TRUE(NearColour(outlinePixel(), blend(0)));
    ui.MouseMove(body.MW() * s, body.MH() * s);
    EXPECT_TRUE(NearColour(outlinePixel(), blend(100)));
    ui.MouseDown(body.MW() * s, body.MH() * s);
    EXPECT_TRUE(NearColour(outlinePixel(), blend(220)));
    ui.MouseDrag(5.f, 5.f);  // far outside the knob: still pressed
    EXPECT_TRUE(NearColour(outlinePixel(), blend(220)));
    ui.MouseUp(5.f, 5.f);
    EXPECT_TRUE(NearColour(outlinePixel(), blend(0)));
    ui.MouseMove(body.MW() * s, body.MH() * s);
    ASSERT_TRUE(Knob(kPreDelay).GetMouseIsOver());
    Knob(kPreDelay).SetDisabled(true);
    EXPECT_TRUE(NearColour(outlinePixel(), blend(0)));
}

}  // namespace
}  // namespace corvale_test
