#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "ToolkitTestSupport.h"

namespace {

using namespace iplug::igraphics;
using namespace toolkit_test;
using Requests = std::vector<std::pair<int, int>>;

// An open 720 x 464 editor with a grip in the bottom-right corner that starts
// a drag-resize on press (as the corner control does) and a probe behind it.
class DragResize : public testing::Test {
protected:
    void SetUp() override {
        dlg.layout = [this](IGraphics* g) {
            back = new ProbeControl(IRECT(0, 0, 720, 464), "back", &log);
            grip = new ProbeControl(IRECT(680, 424, 720, 464), "grip", &log);
            grip->startsDragResize = true;
            g->AttachControl(back);
            g->AttachControl(grip);
        };
        dlg.OpenWindow(nullptr);
        ui = dlg.UI();
        ui->SetViewScreenOrigin(100, 200);
    }
    Requests HostRequests() const {
        Requests r;
        for (const auto& q : ui->GetHostResizeRequests())
            r.emplace_back(q.width, q.height);
        return r;
    }

    std::vector<std::string> log;  // outlives the editor, which may log while closing
    TestDelegate dlg;
    IGraphicsHeadless* ui = nullptr;
    ProbeControl *back = nullptr, *grip = nullptr;
};

TEST_F(DragResize, ScreenMotionScalesByTheLimitingAxisThenThePendingScaleIsApplied) {
    ui->MouseDown(700, 450);
    ASSERT_TRUE(ui->mDragResizeInProgress);
    const auto* view = ui->GetView();
    EXPECT_TRUE(view->mScaleResizeDrag);
    EXPECT_EQ(view->mScaleResizeScreenStart.x, 800.0);
    EXPECT_EQ(view->mScaleResizeScreenStart.y, 650.0);

    // +100/+100 on screen: x ratio 800/700, y ratio 550/450; x limits.
    ui->MouseDragScreen(900, 750);
    EXPECT_EQ(ui->GetDrawScale(), 1.14285719f);
    EXPECT_EQ(HostRequests(), (Requests{{822, 530}}));
    // The same pointer position again (the view has grown under it) keeps the
    // scale, up to single-precision rounding.
    ui->MouseDragScreen(900, 750);
    EXPECT_NEAR(ui->GetDrawScale(), 1.14285719f, 2e-7f);
    EXPECT_EQ(HostRequests().back(), std::make_pair(822, 530));

    // The grip leaves 1.25 pending on release; the release applies it and asks
    // the host to follow.
    grip->pendingOnRelease = 1.25f;
    const int rescalesBefore = back->rescales;
    ui->MouseUp(900 - 100, 750 - 200);
    EXPECT_EQ(ui->GetDrawScale(), 1.25f);
    EXPECT_EQ(ui->mPendingDrawScale, 0.f);
    EXPECT_FALSE(ui->mDragResizeInProgress);
    EXPECT_FALSE(ui->GetView()->mScaleResizeDrag);
    EXPECT_EQ(HostRequests().back(), std::make_pair(900, 580));
    EXPECT_EQ(back->rescales, rescalesBefore + 2);  // the drag's end, then the snap's
    EXPECT_EQ(ui->Width(), 720);
    EXPECT_EQ(ui->Height(), 464);
    EXPECT_EQ(ui->ViewWidth(), 900);
}

TEST_F(DragResize, MovingTheViewOnScreenDuringTheDragChangesNothing) {
    ui->MouseDown(700, 450);
    ui->SetViewScreenOrigin(-340, 35);  // the host re-centred our window
    ui->MouseDragScreen(900, 750);
    EXPECT_EQ(ui->GetDrawScale(), 1.14285719f);
}

TEST_F(DragResize, UpAndLeftShrinksAndTheScaleHoldsAtItsLimits) {
    ui->MouseDown(700, 450);
    ui->MouseDragScreen(800 - 70, 650);  // x ratio 630/700
    EXPECT_EQ(ui->GetDrawScale(), 0.9f);
    ui->MouseDragScreen(800 - 2000, 650 - 2000);
    EXPECT_EQ(ui->GetDrawScale(), 0.5f);
    ui->MouseDragScreen(800 + 5000, 650 + 5000);
    EXPECT_EQ(ui->GetDrawScale(), 4.f);
    EXPECT_EQ(HostRequests().back(), std::make_pair(2880, 1856));
}

TEST_F(DragResize, ShiftFlagFollowsEachStep) {
    ui->MouseDown(700, 450);
    IMouseMod shift;
    shift.S = true;
    ui->MouseDragScreen(850, 700, shift);
    EXPECT_TRUE(ui->mDragResizeShiftHeld);
    ui->MouseDragScreen(860, 710);
    EXPECT_FALSE(ui->mDragResizeShiftHeld);
    ui->MouseDragScreen(870, 720, shift);
    ui->MouseUp(770, 520, shift);
    EXPECT_FALSE(ui->mDragResizeShiftHeld);  // cleared at release
}

TEST_F(DragResize, PressAndReleaseWithoutMotionRescalesButDoesNotResize) {
    const int before = back->rescales;
    ui->MouseDown(700, 450);
    ui->MouseUp(700, 450);
    EXPECT_FALSE(ui->mDragResizeInProgress);
    EXPECT_EQ(back->rescales, before + 1);
    EXPECT_EQ(ui->GetDrawScale(), 1.f);
    EXPECT_TRUE(ui->GetHostResizeRequests().empty());
}

TEST_F(DragResize, PendingScaleThatIsNotPositiveOrNotANumberIsNeverApplied) {
    for (const float pending : {0.f, -1.f, std::numeric_limits<float>::quiet_NaN()}) {
        SCOPED_TRACE(pending);
        ui->MouseDown(700, 450);
        ui->mPendingDrawScale = pending;
        ui->MouseUp(700, 450);
        EXPECT_EQ(ui->GetDrawScale(), 1.f);
    }
}

TEST_F(DragResize, DoubleClickStartsNoScreenTracking) {
    ui->MouseDown(700, 450, {}, 2);
    EXPECT_EQ(log.back(), "grip dblclick");
    EXPECT_FALSE(ui->GetView()->mScaleResizeDrag);
}

struct HostSizeCase {
    int width, height;
    float scale;
    int designW, designH;
};

class HostSetSize : public testing::TestWithParam<HostSizeCase> {};

// A size some draw scale reproduces to the pixel is met by that scale at the
// unchanged design size; any other is taken at scale 1, within the limits.
TEST_P(HostSetSize, ChoosesAScaleThatReproducesItOrFallsBack) {
    const HostSizeCase c = GetParam();
    TestDelegate dlg;
    dlg.OpenWindow(nullptr);
    IGraphicsHeadless* ui = dlg.UI();
    dlg.OnParentWindowResize(c.width, c.height);
    EXPECT_EQ(ui->GetDrawScale(), c.scale);
    EXPECT_EQ(ui->Width(), c.designW);
    EXPECT_EQ(ui->Height(), c.designH);
    EXPECT_TRUE(ui->GetHostResizeRequests().empty());  // the host already has its size
    if (c.designW == 720) {
        EXPECT_EQ(ui->ViewWidth(), c.width);
        EXPECT_EQ(ui->ViewHeight(), c.height);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, HostSetSize,
    testing::Values(HostSizeCase{1080, 696, 1.5f, 720, 464}, HostSizeCase{1440, 928, 2.f, 720, 464},
                    HostSizeCase{2880, 1856, 4.f, 720, 464}, HostSizeCase{901, 580, 901.f / 720.f, 720, 464},
                    HostSizeCase{724, 466, std::nextafterf(724.f / 720.f, 2.f), 720, 464},  // m itself truncates to 723
                    HostSizeCase{360, 232, 0.5f, 720, 464}, HostSizeCase{1000, 700, 1.f, 1000, 700},
                    HostSizeCase{3600, 2320, 1.f, 2160, 1392},  // clamped to the size limits
                    HostSizeCase{100, 50, 1.f, 240, 154},
                    HostSizeCase{std::numeric_limits<int>::max(), -7, 1.f, 2160, 154}));

TEST(HostSetSizeState, ConfirmingTheCurrentSizeChangesNothingAndClosedEditorIgnores) {
    TestDelegate dlg;
    dlg.OnParentWindowResize(1080, 696);  // no editor: ignored, nothing crashes
    dlg.OpenWindow(nullptr);
    IGraphicsHeadless* ui = dlg.UI();
    ui->Resize(720, 464, 1.5f, true);
    ui->RenderFrame();
    EXPECT_FALSE(ui->RenderFrame());
    dlg.OnParentWindowResize(1080, 696);
    EXPECT_FALSE(ui->RenderFrame());  // nothing was resized or redrawn
    EXPECT_EQ(ui->GetDrawScale(), 1.5f);
}

TEST(Resize, ClampsScaleAndDesignSizeAndSkipsNoChange) {
    TestDelegate dlg;
    dlg.OpenWindow(nullptr);
    IGraphicsHeadless* ui = dlg.UI();
    ui->Resize(720, 464, 9.f, true);
    EXPECT_EQ(ui->GetDrawScale(), 4.f);
    ui->Resize(720, 464, 0.1f, true);
    EXPECT_EQ(ui->GetDrawScale(), 0.5f);
    ui->Resize(9000, 10, 0.5f, true);
    EXPECT_EQ(ui->Width(), 2160);
    EXPECT_EQ(ui->Height(), 154);
    const auto requests = ui->GetHostResizeRequests().size();
    ui->Resize(2160, 154, 0.5f, true);  // unchanged: nothing happens
    EXPECT_EQ(ui->GetHostResizeRequests().size(), requests);
    EXPECT_EQ(ui->GetHostResizeRequests().back().width, 1080);
}

}  // namespace
