// The corner scale control: its snap rule, geometry, drag, release, double-
// click and label, inside the whole editor on the headless back end.
#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>

#include "CorvaleEditorTestHost.h"
#include "editor/CorvaleResizerControl.h"

namespace corvale_test {
namespace {

using ig::CorvaleResizerControl;
using ig::IColor;
using ig::IMouseMod;
using ig::IRECT;

constexpr int kResizer = 10;  // attached last

IMouseMod Shift() {
    IMouseMod m;
    m.S = true;
    return m;
}

TEST(CorvaleResizerSnap, NearestListedScaleSmallerOnTies) {
    const CorvaleResizerControl corner(IRECT(0, 0, 720, 464), 20.f, {2.f, 1.f, 1.75f, 1.25f, 1.5f}, {}, {}, {}, {});
    EXPECT_EQ(corner.GetScales(), (std::vector<float>{1.f, 1.25f, 1.5f, 1.75f, 2.f}));
    const struct {
        float b, snapped;
    } cases[] = {{1.374f, 1.25f}, {1.375f, 1.25f}, {1.3764205f, 1.5f}, {1.376f, 1.5f}, {3.f, 2.f},
                 {0.6f, 1.f},     {1.13f, 1.25f},  {1.12f, 1.f},       {0.5f, 1.f},    {4.f, 2.f}};
    for (const auto& c : cases)
        EXPECT_EQ(corner.NearestScale(c.b), c.snapped) << c.b;
    EXPECT_TRUE(std::isnan(corner.NearestScale(NAN)));

    const CorvaleResizerControl unlisted(IRECT(0, 0, 720, 464), 20.f, {}, {}, {}, {}, {});
    EXPECT_EQ(unlisted.NearestScale(1.37f), 1.37f);
}

class CorvaleResizer : public ::testing::Test {
protected:
    CorvaleResizerControl& Corner() { return dynamic_cast<CorvaleResizerControl&>(*ui.GetControl(kResizer)); }

    // A press at design point (x, y) of the current scale, then a move of
    // (dx, dy) screen pixels from it.
    void PressAndMove(float x, float y, double dx, double dy, const IMouseMod& mod = {}) {
        const float s = ui.GetDrawScale();
        ui.MouseDown(x * s, y * s);
        ui.MouseDragScreen(kOriginX + x * s + dx, kOriginY + y * s + dy, mod);
    }
    void Release(const IMouseMod& mod = {}) { ui.MouseUp(1.f, 1.f, mod); }
    ig::IGraphicsHeadless::HostResizeRequest LastRequest() const { return ui.GetHostResizeRequests().back(); }

    static constexpr double kOriginX = 300, kOriginY = 200;
    CorvaleEditorTestHost host;
    ig::IGraphicsHeadless& ui = [this]() -> ig::IGraphicsHeadless& {
        ig::IGraphicsHeadless& g = host.Open();
        g.SetViewScreenOrigin(kOriginX, kOriginY);
        return g;
    }();
};

TEST_F(CorvaleResizer, GeometryKeepsItsSizeOnScreen) {
    const struct {
        float scale;
        IRECT grip, hit, area;
    } cases[] = {{1.f, {701, 445, 719, 463}, {681, 425, 719, 463}, {609, 353, 719, 463}},
                 {2.f, {711, 455, 719, 463}, {701, 445, 719, 463}, {665, 409, 719, 463}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.scale);
        ui.Resize(720, 464, c.scale, false);
        EXPECT_EQ(Corner().GetGripRect(), c.grip);
        EXPECT_EQ(Corner().GetHitRect(), c.hit);
        EXPECT_EQ(Corner().GetRECT(), c.area);
        EXPECT_EQ(Corner().GetTargetRECT(), c.area);
        EXPECT_TRUE(Corner().IsHit(c.hit.L, c.hit.T));
        EXPECT_FALSE(Corner().IsHit(c.hit.L - 0.01f, c.hit.T));  // the label area takes no mouse
    }
}

// What looks pressable is what takes the press: at every draw scale, a press
// on any pixel the drawn tile fully covers starts a drag-resize, and a press
// on any pixel of bare panel around it does not. The tile is found from the
// pixels alone (its own colour, in an editor without art); its anti-aliased
// edge pixels and the grip strokes on it are not judged.
TEST_F(CorvaleResizer, DrawnTileIsExactlyWhereThePressHitsTheGrip) {
    const IColor background(255, 29, 30, 27);
    for (const float s : {0.5f, 0.75f, 1.f, 1.25f, 1.5f, 2.f, 4.f}) {
        SCOPED_TRACE(s);
        ui.Resize(720, 464, s, false);
        ui.RenderFrame();
        const int w = ui.WindowWidth(), h = ui.WindowHeight();
        int left = w, top = h, right = -1, bottom = -1, tilePixels = 0;
        for (int y = h / 2; y < h; ++y)
            for (int x = w / 2; x < w; ++x)
                if (ui.GetPixel(x, y) == CorvaleResizerControl::kTileColor) {
                    left = std::min(left, x), top = std::min(top, y);
                    right = std::max(right, x), bottom = std::max(bottom, y);
                    ++tilePixels;
                }
        ASSERT_GT(tilePixels, 0) << "no tile drawn";
        EXPECT_NEAR(right - left, bottom - top, 1) << "not square";

        int pressesOnTile = 0, pressesBeside = 0;
        for (int y = std::max(0, top - 12); y < std::min(h, bottom + 13); ++y) {
            for (int x = std::max(0, left - 12); x < std::min(w, right + 13); ++x) {
                const IColor p = ui.GetPixel(x, y);
                const bool inBox = x >= left && x <= right && y >= top && y <= bottom;
                const bool onTile = p == CorvaleResizerControl::kTileColor || (inBox && p != background);
                if (!onTile && p != background)
                    continue;  // an edge pixel or something else drawn
                ui.MouseDown(x + 0.5, y + 0.5);
                const bool hit = ui.mDragResizeInProgress;
                ui.MouseUp(x + 0.5, y + 0.5);
                if (onTile) {
                    ++pressesOnTile;
                    EXPECT_TRUE(hit) << "tile pixel " << x << ", " << y << " does not take the press";
                } else {
                    ++pressesBeside;
                    EXPECT_FALSE(hit) << "panel pixel " << x << ", " << y << " starts a drag-resize";
                }
                if (::testing::Test::HasFailure())
                    return;
            }
        }
        EXPECT_GT(pressesBeside, 0);
        EXPECT_GE(pressesOnTile, tilePixels);
        EXPECT_EQ(ui.GetDrawScale(), s);  // presses without motion scale nothing
    }
}

TEST_F(CorvaleResizer, DragScalesFromTheScreenAndReleaseSnaps) {
    PressAndMove(700, 450, 100, 100);
    EXPECT_TRUE(ui.mDragResizeInProgress);
    EXPECT_EQ(ui.GetDrawScale(), 1.14285719f);  // 1 + 100/700 beats 1 + 100/450
    EXPECT_EQ(LastRequest().width, 822);
    EXPECT_EQ(LastRequest().height, 530);
    Release();
    EXPECT_EQ(ui.GetDrawScale(), 1.25f);
    EXPECT_EQ(LastRequest().width, 900);
    EXPECT_EQ(LastRequest().height, 580);
    EXPECT_FALSE(ui.mDragResizeInProgress);
    EXPECT_EQ(ui.mPendingDrawScale, 0.f);
}

struct ReleaseCase {
    double dx, dy;  // from a press on the grip at (700, 450)
    bool shift;
    float expected;
};

class CorvaleResizerRelease : public CorvaleResizer, public ::testing::WithParamInterface<ReleaseCase> {};

TEST_P(CorvaleResizerRelease, SnapsUnlessShiftHeld) {
    const ReleaseCase c = GetParam();
    PressAndMove(700, 450, c.dx, c.dy);
    Release(c.shift ? Shift() : IMouseMod{});
    EXPECT_EQ(ui.GetDrawScale(), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Table, CorvaleResizerRelease,
                         ::testing::Values(ReleaseCase{262.5, 200, false, 1.25f},  // 1.375: a tie, the smaller wins
                                           ReleaseCase{262.5, 200, true, 1.375f},  // Shift keeps it
                                           ReleaseCase{263.6, 200, false, 1.5f},   // 1.37657
                                           ReleaseCase{1400, 1400, false, 2.f},    // 3.0
                                           ReleaseCase{9000, 9000, true, 4.f},     // held at the top
                                           ReleaseCase{-690, -440, true, 0.5f},    // and at the bottom
                                           ReleaseCase{-280, -180, false, 1.f},    // 0.6 snaps up
                                           ReleaseCase{0, 0, false, 1.f}));        // no move: nothing

TEST_F(CorvaleResizer, PressWithoutMoveRequestsNothing) {
    PressAndMove(700, 450, 0, 0);
    Release();
    EXPECT_EQ(ui.GetDrawScale(), 1.f);
    EXPECT_TRUE(ui.GetHostResizeRequests().empty());
    EXPECT_FALSE(ui.mDragResizeInProgress);
}

// After a Shift release off the list, the release of a right press on the
// grip must leave that scale alone.
TEST_F(CorvaleResizer, RightPressReleaseDoesNotSnapAnOffListScale) {
    PressAndMove(700, 450, 262.5, 200);
    Release(Shift());
    ASSERT_EQ(ui.GetDrawScale(), 1.375f);
    ui.ClearHostResizeRequests();
    const float s = ui.GetDrawScale();
    ig::ViewMouseEvent onGrip;
    onGrip.windowX = 715 * s;
    onGrip.windowY = 460 * s;
    onGrip.screenX = kOriginX + onGrip.windowX;
    onGrip.screenY = kOriginY + onGrip.windowY;
    ui.GetView()->RightMouseDown(onGrip);
    EXPECT_FALSE(ui.mDragResizeInProgress);
    ui.GetView()->RightMouseUp(onGrip);
    EXPECT_EQ(ui.GetDrawScale(), 1.375f);
    EXPECT_TRUE(ui.GetHostResizeRequests().empty());
}

TEST_F(CorvaleResizer, DoubleClickReturnsToOneHundredPercent) {
    ui.Resize(720, 464, 1.5f, false);
    ui.MouseDown(715 * 1.5f, 460 * 1.5f, Shift(), 2);
    EXPECT_EQ(ui.GetDrawScale(), 1.f);
    EXPECT_EQ(LastRequest().width, 720);
    EXPECT_EQ(LastRequest().height, 464);
    EXPECT_FALSE(ui.mDragResizeInProgress);
}

// The label is white text on a dark box, drawn while a drag has moved the
// scale, hidden after a step with Shift held.
TEST_F(CorvaleResizer, LabelShowsWhileScalingUnlessShiftHeld) {
    const auto whitePixelsInLabel = [&] {
        ui.RenderFrame();
        const float s = ui.GetDrawScale();
        const IRECT& grip = Corner().GetGripRect();
        int n = 0;
        for (int y = int((grip.T - 28.f / s) * s); y < int((grip.T - 8.f / s) * s); ++y)
            for (int x = int((grip.L - 66.f / s) * s); x < int((grip.L - 8.f / s) * s); ++x)
                n += ui.GetPixel(x, y).R > 200;
        return n;
    };
    EXPECT_EQ(whitePixelsInLabel(), 0);
    PressAndMove(700, 450, 100, 100);
    EXPECT_GT(whitePixelsInLabel(), 0);
    ui.MouseDragScreen(kOriginX + 700 + 120, kOriginY + 450 + 120, Shift());
    EXPECT_EQ(whitePixelsInLabel(), 0);
    ui.MouseDragScreen(kOriginX + 700 + 110, kOriginY + 450 + 110);
    EXPECT_GT(whitePixelsInLabel(), 0);
    Release();
    EXPECT_EQ(whitePixelsInLabel(), 0);
}

TEST_F(CorvaleResizer, HoverSetsTheResizeCursorOncePerVisit) {
    ui.MouseMove(700, 450);
    ui.MouseMove(705, 455);
    EXPECT_EQ(ui.SetMouseCursor(ig::ECursor::ARROW), ig::ECursor::SIZENWSE);
    ui.SetMouseCursor(ig::ECursor::SIZENWSE);
    ui.MouseMove(300, 30);
    EXPECT_EQ(ui.SetMouseCursor(ig::ECursor::ARROW), ig::ECursor::ARROW);
}

}  // namespace
}  // namespace corvale_test
