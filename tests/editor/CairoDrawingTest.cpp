#include <gtest/gtest.h>

#include <cairo.h>

#include <cmath>
#include <cstdint>
#include <filesystem>

#include "igraphics/IControls.h"
#include "ToolkitTestSupport.h"

namespace {

using namespace iplug::igraphics;
using namespace toolkit_test;

constexpr int kFrameUnits = 16;  // 32 px frames at image scale 2

class FrameControl : public IControl {
public:
    FrameControl(const IRECT& r, IBitmap bitmap, int frame) : IControl(r), mBitmap(std::move(bitmap)), mFrame(frame) {}
    void Draw(IGraphics& g) override {
        g.DrawBitmap(mBitmap, mRECT, (mFrame / 11) * kFrameUnits, (mFrame % 11) * kFrameUnits);
    }

private:
    IBitmap mBitmap;
    int mFrame;
};

struct FrameCase {
    float scale;
    int frame;
    float left, top;  // where the frame is drawn, design units
};

class FilmstripFrame : public testing::TestWithParam<FrameCase> {};

// Every drawn pixel must be the frame's colour at some coverage: a pixel that
// mixes in a neighbouring frame (11 apart across columns, 1 apart across rows)
// fails. Fully covered pixels must match exactly, and the frame's area must be
// covered.
TEST_P(FilmstripFrame, ShowsOnlyThatFrame) {
    const FrameCase c = GetParam();
    static TempFolder tmp;
    static const std::string name = UniqueName("Strip");
    // Stored under its scale-2 name, so it is used as it is.
    static const bool written =
        (WriteFilmstrip(tmp / (name.substr(0, name.size() - 4) + "@2x.png"), kFrameUnits, 2), true);
    ASSERT_TRUE(written);

    TestDelegate dlg;
    IGraphicsHeadless g(dlg, 64, 64, 60, c.scale);
    g.SetResourceFolders(tmp.Path().string(), "");
    const IBitmap strip = g.LoadBitmap(name, 1, false, 2);
    ASSERT_TRUE(strip.IsValid());
    ASSERT_EQ(strip.GetImage()->PixelWidth(), 10 * 2 * kFrameUnits);
    const IRECT dest(c.left, c.top, c.left + kFrameUnits, c.top + kFrameUnits);
    g.AttachControl(new FrameControl(dest, strip, c.frame));
    ASSERT_TRUE(g.RenderFrame());

    const IColor want = FrameColor(c.frame);
    int full = 0;
    for (int y = 0; y < g.WindowHeight(); ++y) {
        for (int x = 0; x < g.WindowWidth(); ++x) {
            const IColor p = g.GetPixel(x, y);
            if (p.A == 0)
                continue;
            SCOPED_TRACE(testing::Message() << "pixel " << x << ", " << y << " alpha " << p.A);
            if (p.A == 255) {
                ++full;
                ASSERT_EQ(p, want);
            } else {
                // Un-premultiplying a partly covered pixel rounds: allow what one
                // premultiplied step is worth at this alpha.
                const int tolerance = 255 / p.A + 1;
                ASSERT_NEAR(p.R, want.R, tolerance);
                ASSERT_NEAR(p.G, want.G, tolerance);
                ASSERT_NEAR(p.B, want.B, tolerance);
            }
        }
    }
    const double side = kFrameUnits * c.scale;
    EXPECT_GE(full, int(std::floor(side - 2)) * int(std::floor(side - 2)));
    EXPECT_LE(full, int(std::ceil(side)) * int(std::ceil(side)));
}

INSTANTIATE_TEST_SUITE_P(Scales, FilmstripFrame,
                         testing::Values(FrameCase{0.5f, 12, 8, 8}, FrameCase{1.f, 12, 8, 8}, FrameCase{1.5f, 12, 8, 8},
                                         FrameCase{3.f, 12, 8, 8},
                                         // Off the pixel grid at fractional scales.
                                         FrameCase{0.5f, 56, 5, 7}, FrameCase{1.5f, 56, 5, 7},
                                         FrameCase{3.f, 56, 5.5f, 7.25f},
                                         // Frames at the strip's edges: 0 (top left) and 100 (last column, second row).
                                         FrameCase{1.5f, 0, 5, 7}, FrameCase{1.5f, 100, 5, 7},
                                         FrameCase{0.5f, 100, 5, 7}),
                         [](const testing::TestParamInfo<FrameCase>& row) {
                             const FrameCase& c = row.param;
                             return "scale" + std::to_string(int(c.scale * 100)) + "_frame" + std::to_string(c.frame) +
                                 "_at" + std::to_string(int(c.left * 100)) + "_" + std::to_string(int(c.top * 100));
                         });

TEST(DrawBitmap, ImageControlSpansTheImageInDesignUnitsAndDrawsNothingBeyondIt) {
    TempFolder tmp;
    const std::string name = UniqueName("Solid");
    WriteSolidPNG(tmp / (name.substr(0, name.size() - 4) + "@2x.png"), 40, 20, COLOR_WHITE);
    TestDelegate dlg;
    IGraphicsHeadless g(dlg, 64, 64, 60, 1.5f);
    g.SetResourceFolders(tmp.Path().string(), "");
    const IBitmap image = g.LoadBitmap(name, 1, false, 2);
    auto* panel = new IBitmapControl(4, 6, image);
    EXPECT_EQ(panel->GetRECT(), IRECT(4, 6, 24, 16));
    g.AttachControl(panel);
    // Asked for more than the image holds: the rest stays empty.
    g.AttachControl(new FrameControl(IRECT(30, 30, 60, 60), image, 0));
    ASSERT_TRUE(g.RenderFrame());
    EXPECT_EQ(g.GetPixel(int(5 * 1.5), int(7 * 1.5)), COLOR_WHITE);
    EXPECT_EQ(g.GetPixel(int(25 * 1.5), int(7 * 1.5)).A, 0);
    EXPECT_EQ(g.GetPixel(int(45 * 1.5), int(35 * 1.5)), COLOR_WHITE);  // inside the 20 x 10 image
    EXPECT_EQ(g.GetPixel(int(45 * 1.5), int(45 * 1.5)).A, 0);          // below it
    EXPECT_EQ(g.GetPixel(int(55 * 1.5), int(35 * 1.5)).A, 0);          // right of it
}

class TextControl : public IControl {
public:
    TextControl(const IRECT& r, IText text) : IControl(r), mStyle(std::move(text)) {}
    void Draw(IGraphics& g) override { g.DrawText(mStyle, "Decay 2.00 s", mRECT); }

private:
    IText mStyle;
};

int InkedPixels(const IGraphicsHeadless& g) {
    int n = 0;
    for (int y = 0; y < g.WindowHeight(); ++y)
        for (int x = 0; x < g.WindowWidth(); ++x)
            n += g.GetPixel(x, y).A != 0;
    return n;
}

// A 40 x 24-pixel image at scale 2 whose pixels alternate between two colours
// in both directions: every 2 x 2 block averages to their mean, channel by
// channel.
const IColor kCheckerA(255, 200, 100, 40), kCheckerB(255, 20, 60, 220), kCheckerMean(255, 110, 80, 130);
std::string WriteCheckerAt2x(const TempFolder& tmp) {
    const std::string name = UniqueName("Checker");
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 40, 24);
    unsigned char* data = cairo_image_surface_get_data(s);
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 40; ++x)
            reinterpret_cast<std::uint32_t*>(data + std::ptrdiff_t(y) * cairo_image_surface_get_stride(s))[x] =
                (x + y) % 2 ? 0xFF143CDCu : 0xFFC86428u;
    cairo_surface_mark_dirty(s);
    cairo_surface_write_to_png(s, (tmp / (name.substr(0, name.size() - 4) + "@2x.png")).c_str());
    cairo_surface_destroy(s);
    return name;
}

// An editor holds its images at the resolution its draw scale needs: at 100 %
// only the half-resolution copy, so that once the file is gone the full
// pixels cannot be had (they were not kept); at 200 % the full pixels, from
// which a copy for 100 % is made without the file. Either way the image is
// decoded once: loading it again by name needs no file.
TEST(DrawBitmap, ImagesAreHeldAtTheResolutionTheDrawScaleNeeds) {
    TempFolder tmp;
    for (const float openScale : {1.f, 2.f}) {
        SCOPED_TRACE(openScale);
        const std::string name = WriteCheckerAt2x(tmp);
        TestDelegate dlg;
        IGraphicsHeadless g(dlg, 20, 12, 60, openScale);
        g.SetResourceFolders(tmp.Path().string(), "");
        const IBitmap image = g.LoadBitmap(name, 1, false, 2);
        ASSERT_TRUE(image.IsValid());
        EXPECT_FLOAT_EQ(image.W(), 20.f);
        g.AttachControl(new IBitmapControl(0, 0, image));
        g.RenderFrame();
        if (openScale == 1.f) {
            EXPECT_EQ(g.GetPixel(3, 5), kCheckerMean);
        } else {
            EXPECT_EQ(g.GetPixel(3, 5), kCheckerA);
            EXPECT_EQ(g.GetPixel(4, 5), kCheckerB);
        }
        std::filesystem::remove_all(tmp.Path());
        std::filesystem::create_directories(tmp.Path());

        EXPECT_EQ(image.GetImage()->Pixels(2) != nullptr, openScale == 2.f);
        TestDelegate other;
        IGraphicsHeadless again(other, 20, 12, 60, openScale);
        again.SetResourceFolders(tmp.Path().string(), "");
        EXPECT_EQ(again.LoadBitmap(name, 1, false, 2).GetImage(), image.GetImage());

        g.Resize(20, 12, 1.f, false);
        g.RenderFrame();
        EXPECT_EQ(g.GetPixel(3, 5), kCheckerMean);
    }
}

TEST(DrawText, MissingFontIsNeitherDrawnNorMeasured) {
    TestDelegate dlg;
    IGraphicsHeadless g(dlg, 200, 40, 60, 1.f);
    const IText missing(20.f, COLOR_WHITE, "No-Such-Font");
    g.AttachControl(new TextControl(IRECT(0, 0, 200, 40), missing));
    ASSERT_TRUE(g.RenderFrame());
    EXPECT_EQ(InkedPixels(g), 0);
    IRECT measured(1, 2, 3, 4);
    EXPECT_EQ(g.MeasureText(missing, "Decay", measured), 0.f);
    EXPECT_TRUE(measured.Empty());
}

TEST(DrawText, LoadedFontDrawsInsideItsLineBox) {
    TestDelegate dlg;
    IGraphicsHeadless g(dlg, 200, 40, 60, 2.f);
    ASSERT_TRUE(g.LoadFont("Roboto-Regular", kRobotoRegular));
    const IText style(20.f, COLOR_WHITE, "Roboto-Regular");
    const IRECT box(0, 10, 200, 30);
    IRECT measured = box;
    const float width = g.MeasureText(style, "Decay 2.00 s", measured);
    EXPECT_GT(width, 50.f);
    EXPECT_FLOAT_EQ(measured.H(), 20.f);  // as tall as its size
    EXPECT_FLOAT_EQ(measured.T, 10.f);    // centred vertically in a box of that height
    EXPECT_NEAR(measured.MW(), box.MW(), 1e-3);

    g.AttachControl(new TextControl(box, style));
    ASSERT_TRUE(g.RenderFrame());
    EXPECT_GT(InkedPixels(g), 200);
    // Nothing outside the line box (at scale 2: 20..60 px) or the advance.
    for (int y = 0; y < g.WindowHeight(); ++y)
        for (int x = 0; x < g.WindowWidth(); ++x)
            if (g.GetPixel(x, y).A != 0) {
                ASSERT_GE(y, 20);
                ASSERT_LT(y, 60);
                ASSERT_GE(x, int(measured.L * 2) - 2);
                ASSERT_LE(x, int(measured.R * 2) + 2);
            }
}

TEST(Frames, OnlyDirtyControlsAreRedrawn) {
    TestDelegate dlg;
    IGraphicsHeadless g(dlg, 100, 100, 60, 1.f);
    std::vector<std::string> log;
    auto* a = new ProbeControl(IRECT(0, 0, 50, 50), "a", &log, kNoParameter, COLOR_WHITE);
    auto* b = new ProbeControl(IRECT(50, 50, 100, 100), "b", &log, kNoParameter, COLOR_WHITE);
    g.AttachControl(a);
    g.AttachControl(b);
    ASSERT_TRUE(g.RenderFrame());
    EXPECT_FALSE(g.RenderFrame());  // nothing dirty: no frame
    IRECT area;
    b->SetDirty(false);
    ASSERT_TRUE(g.IsDirty(area));
    EXPECT_EQ(area, b->GetRECT());
}

}  // namespace
