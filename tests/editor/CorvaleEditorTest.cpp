// The editor as a whole: what the layout builds, what an instance remembers
// between openings, and an editor without its art.
#include <array>
#include <cstdint>
#include <gtest/gtest.h>
#include <typeinfo>

#include "editor/CorvaleControls.h"
#include "editor/CorvaleEditor.h"
#include "CorvaleEditorTestHost.h"
#include "editor/CorvaleKnobControl.h"
#include "editor/CorvaleResizerControl.h"
#include "iplug/IParam.h"

namespace corvale_test {
namespace {

using ig::IColor;

// What an opened editor consists of, in attach order.
struct ControlSummary {
    std::string type;
    int paramIdx;
    bool ignoresMouse;
    double value;
    // The address of the layout row the knob holds, so a match with &kControls[i] shows the knob
    // refers to the table entry itself; null for any control that is not a knob.
    const corvale_bitmap::Control* record;
    float stripWidth;
    // The defaulted comparison covers every field, value included, so two openings compare equal
    // only if each control also shows the same value.
    bool operator==(const ControlSummary&) const = default;
};

// Walks the controls by index, which is attach order, and adds the layout record and filmstrip
// width only where the dynamic_cast finds a knob.
std::vector<ControlSummary> Summarise(const ig::IGraphics& ui) {
    std::vector<ControlSummary> out;
    for (int i = 0; i < ui.NControls(); ++i) {
        ig::IControl& c = *ui.GetControl(i);
        // Non-knob entries keep nullptr and 0 so that they still compare equal between openings.
        ControlSummary s{typeid(c).name(), c.GetParamIdx(), c.GetIgnoreMouse(), c.GetValue(), nullptr, 0.f};
        if (auto* knob = dynamic_cast<ig::CorvaleKnobControl*>(&c)) {
            s.record = &knob->GetLayoutRecord();
            s.stripWidth = knob->GetFilmstrip().W();
        }
        out.push_back(s);
    }
    return out;
}

// The host is built with its default folder, which holds fonts only, so these editors open without
// art.
class CorvaleEditor : public ::testing::Test {
protected:
    CorvaleEditorTestHost host;
};

TEST(CorvaleEditorLayout, EveryOpeningBuildsTheSameElevenControlsAtTheCurrentValues) {
    CorvaleEditorTestHost host{TestFilmstripFolder()};
    // Set before the first opening so that the per-knob check below shows controls start at the
    // parameter's current value, not its default.
    host.GetParam(kDecay)->Set(8.0);
    const std::vector<ControlSummary> first = Summarise(host.Open());
    // Background at 0, panel at 1, the eight knobs at 2 to 9 and the corner resizer at 10.
    ASSERT_EQ(first.size(), 11u);
    EXPECT_TRUE(first[1].ignoresMouse);  // the panel
    EXPECT_EQ(first[1].type, typeid(ig::CorvalePanelControl).name());
    for (int i = 0; i < kNumParams; ++i) {
        SCOPED_TRACE(i);
        const ControlSummary& knob = first[std::size_t(2 + i)];
        EXPECT_EQ(knob.type, typeid(ig::CorvaleKnobControl).name());
        EXPECT_EQ(knob.paramIdx, i);
        EXPECT_EQ(knob.record, &corvale_bitmap::kControls[std::size_t(i)]);
        // Ten frame columns times the row's frameSize: 10 x 144 = 1440 for the two large knobs, 10
        // x 128 = 1280 for the rest.
        EXPECT_FLOAT_EQ(knob.stripWidth, (i == kSize || i == kDecay) ? 1440.f : 1280.f);
        EXPECT_DOUBLE_EQ(knob.value, host.GetParam(i)->GetNormalized());
    }
    EXPECT_EQ(first[10].type, typeid(ig::CorvaleResizerControl).name());
    EXPECT_EQ(first[10].paramIdx, ig::kNoParameter);

    host.CloseWindow();
    // Closing destroys the graphics context, so the next Open builds every control anew.
    EXPECT_EQ(host.GetUI(), nullptr);
    // Changed while the editor is closed; the new opening must pick it up, which the test expects
    // as a normalized 0.6.
    host.GetParam(kMix)->Set(60.0);
    std::vector<ControlSummary> second = Summarise(host.Open());
    EXPECT_DOUBLE_EQ(second[2 + kMix].value, 0.6);
    // Puts back the first opening's Mix value so the comparison below checks that everything else,
    // types, records and strips, is unchanged.
    second[2 + kMix].value = first[2 + kMix].value;
    EXPECT_EQ(second, first);
}

// The knob layout table as the panel's artwork was drawn for it, written out
// here rather than derived: a mistyped coordinate moves a knob's frame, the
// area that takes its mouse, or its read-out off the artwork.
TEST(CorvaleEditorLayout, KnobTableMatchesThePanelRowByRow) {
    using Rect = std::array<float, 4>;  // left, top, right, bottom
    // One designed row: four rectangles as left, top, right, bottom, then the frame edge and
    // whether the large strip is used.
    struct Row {
        Rect bitmap, knob, value, layout;
        std::int32_t frameSize;
        bool largeKnob;
    };
    constexpr std::array<Row, kNumParams> designed{{
        {{51, 272, 179, 400}, {68, 287, 162, 380}, {73, 382, 157, 404}, {24, 282, 182, 416}, 128, false},
        {{49, 91, 193, 235}, {58, 101, 184, 218}, {77, 220, 165, 244}, {26, 83, 217, 267}, 144, true},
        {{220, 91, 364, 235}, {229, 101, 355, 218}, {248, 220, 336, 244}, {225, 83, 416, 267}, 144, true},
        {{416, 106, 544, 234}, {432, 121, 528, 218}, {437, 220, 523, 244}, {432, 113, 564, 255}, 128, false},
        {{551, 106, 679, 234}, {567, 121, 663, 218}, {573, 220, 659, 244}, {570, 113, 702, 255}, 128, false},
        {{214, 272, 342, 400}, {231, 287, 325, 380}, {236, 382, 320, 404}, {195, 282, 353, 416}, 128, false},
        {{376, 272, 504, 400}, {393, 287, 487, 380}, {398, 382, 482, 404}, {366, 282, 524, 416}, 128, false},
        {{544, 272, 672, 400}, {561, 287, 655, 380}, {566, 382, 650, 404}, {537, 282, 695, 416}, 128, false},
    }};
    // Turns an IRECT into a plain array so a mismatch prints all four coordinates at once.
    const auto corners = [](const ig::IRECT& r) { return Rect{r.L, r.T, r.R, r.B}; };
    for (std::size_t i = 0; i < designed.size(); ++i) {
        SCOPED_TRACE(kCorvaleSpecs[i].paramName);
        const corvale_bitmap::Control& row = corvale_bitmap::kControls[i];
        EXPECT_EQ(corners(row.bitmapRect), designed[i].bitmap);
        EXPECT_EQ(corners(row.knobRect), designed[i].knob);
        EXPECT_EQ(corners(row.valueRect), designed[i].value);
        EXPECT_EQ(corners(row.layoutRect), designed[i].layout);
        EXPECT_EQ(row.frameSize, designed[i].frameSize);
        EXPECT_EQ(row.largeKnob, designed[i].largeKnob);
    }
}

// A drag on knob i moves parameter i and no other.
TEST_F(CorvaleEditor, EachKnobDrivesItsOwnParameter) {
    ig::IGraphicsHeadless& ui = host.Open();
    for (int i = 0; i < kNumParams; ++i) {
        SCOPED_TRACE(i);
        // Taken in natural units before each drag, so every knob is checked against the values the
        // earlier drags left.
        std::array<double, kNumParams> before{};
        for (int j = 0; j < kNumParams; ++j)
            before[std::size_t(j)] = host.GetParam(j)->Value();
        const ig::IRECT& body = corvale_bitmap::kControls[std::size_t(i)].knobRect;
        // Presses at the centre of the knob body and drags 10 units up; an upward drag must raise
        // only parameter i.
        ui.MouseDown(body.MW(), body.MH());
        ui.MouseDrag(body.MW(), body.MH() - 10.f);
        ui.MouseUp(body.MW(), body.MH() - 10.f);
        for (int j = 0; j < kNumParams; ++j) {
            if (j == i)
                EXPECT_GT(host.GetParam(j)->Value(), before[std::size_t(j)]);
            else
                EXPECT_EQ(host.GetParam(j)->Value(), before[std::size_t(j)]) << "parameter " << j;
        }
    }
}

TEST_F(CorvaleEditor, AnInstanceReopensAtItsLastScaleAndANewOneAtOneHundredPercent) {
    ig::IGraphicsHeadless& ui = host.Open();
    ui.MouseDown(700, 450);
    // From (700, 450) the drag reaches 1050 / 700 = 1.5 across and 750 / 450 = 1.67 down, and the
    // asserted scale is the smaller ratio.
    ui.MouseDragScreen(700 + 350, 450 + 300);  // 1.5 on x, 1.67 on y
    // The release position does not matter here; it only ends the drag.
    ui.MouseUp(1, 1);
    ASSERT_EQ(ui.GetDrawScale(), 1.5f);
    host.CloseWindow();

    ig::IGraphicsHeadless& reopened = host.Open();
    EXPECT_EQ(reopened.GetDrawScale(), 1.5f);
    // 720 x 464 at 1.5 gives 1080 x 696.
    EXPECT_EQ(reopened.WindowWidth(), 1080);
    EXPECT_EQ(reopened.WindowHeight(), 696);

    // A second instance has its own remembered scale and starts at 1.
    CorvaleEditorTestHost other;
    EXPECT_EQ(other.Open().GetDrawScale(), 1.f);
}

// Closed by the host in the middle of a corner drag, the editor remembers the
// step the release would have snapped to, not the scale the drag reached.
TEST(CorvaleEditorClose, ClosingMidCornerDragReopensAtTheSnappedStep) {
    const struct {
        double dx, dy;
        float reached, reopened;
    } cases[] = {{262, 200, 1.3742857f, 1.25f}, {270, 250, 1.3857143f, 1.5f}, {-280, -180, 0.6f, 1.f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reached);
        CorvaleEditorTestHost host;
        ig::IGraphicsHeadless& ui = host.Open();
        ui.MouseDown(700, 450);
        ui.MouseDragScreen(700 + c.dx, 450 + c.dy);
        ASSERT_EQ(ui.GetDrawScale(), c.reached);
        // No MouseUp: the host tears the editor down while the resize drag is still under way.
        host.CloseWindow();  // the button is still down
        EXPECT_EQ(host.GetEditorScale(), c.reopened);

        ig::IGraphicsHeadless& reopened = host.Open();
        EXPECT_EQ(reopened.GetDrawScale(), c.reopened);
        // 720 x 1.25 = 900, 720 x 1.5 = 1080, 720 x 1 = 720.
        EXPECT_EQ(reopened.WindowWidth(), int(720 * c.reopened));
        // The reopened context must not inherit the interrupted drag; a pending scale of 0 means
        // none is queued.
        EXPECT_FALSE(reopened.mDragResizeInProgress);
        EXPECT_EQ(reopened.mPendingDrawScale, 0.f);
        host.CloseWindow();
    }
}

// Without any art the surface is the background colour, and the knobs and the
// corner control still work.
TEST(CorvaleEditorWithoutArtDeathTest, ShowsTheBackgroundAndStillWorks) {
    // Failures are gathered into a string because the checks run in the child; ExitWithCheck
    // prints it and exits with 1, which the EXPECT_EXIT in the parent reports.
    EXPECT_IN_FRESH_PROCESS([] {
        CorvaleEditorTestHost host;  // fonts only
        ig::IGraphicsHeadless& ui = host.Open();
        ui.RenderFrame();
        std::string failures;
        const IColor background(255, 29, 30, 27);
        // Two of the points lie inside the Size frame and the fourth row's frame, so even knob
        // areas must show only the background.
        for (const auto& [x, y] : {std::pair{360, 30}, std::pair{5, 5}, std::pair{121, 160}, std::pair{480, 168}})
            if (ui.GetPixel(x, y) != background)
                failures += "not background at " + std::to_string(x) + "\n";

        const auto& size = corvale_bitmap::kControls[kSize].knobRect;
        ui.MouseDown(size.MW(), size.MH());
        ui.MouseDrag(size.MW(), size.MH() - 30.f);
        ui.MouseUp(size.MW(), size.MH() - 30.f);
        if (!(host.GetParam(kSize)->Value() > 100.0))
            failures += "the Size knob did not move\n";

        ui.MouseDown(700, 450);
        ui.MouseDragScreen(700 + 350, 450 + 300);
        ui.MouseUp(1, 1);
        if (ui.GetDrawScale() != 1.5f)
            failures += "the corner did not scale\n";
        return failures;
    });
}

// None of the points is on a knob's body or value box: (55, 276) sits in the Pre-delay frame's
// corner, (400, 440) below every row.
TEST_F(CorvaleEditor, ClicksOnBarePanelChangeNothing) {
    ig::IGraphicsHeadless& ui = host.Open();
    for (const auto& [x, y] : {std::pair{360.f, 30.f}, std::pair{55.f, 276.f}, std::pair{400.f, 440.f}}) {
        ui.MouseDown(x, y);
        ui.MouseDrag(x, y - 40.f);
        ui.MouseUp(x, y - 40.f);
        // A click count of 2 is a double click, which on a knob would reset or open entry.
        ui.MouseDown(x, y, {}, 2);
        ui.MouseUp(x, y);
        ui.MouseWheel(x, y, 3.f);
    }
    // No gesture, value or change reached the host, and the corner control was not touched either.
    EXPECT_TRUE(host.events.empty());
    EXPECT_EQ(ui.GetDrawScale(), 1.f);
}

}  // namespace
}  // namespace corvale_test
