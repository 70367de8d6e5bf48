#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <thread>

#include "igraphics/ResourceLookup.h"
#include "ToolkitTestSupport.h"
#include "igraphics/draw/CairoResources.h"

namespace {

using namespace iplug::igraphics;
using toolkit_test::TempFolder;

TEST(MusicFolder, FollowsUserDirsRules) {
    struct Case {
        const char* file;
        const char* home;
        const char* music;
    };
    const Case cases[] = {
        {"", "/home/ann", "/home/ann/Music"},  // no file: default
        {"XDG_MUSIC_DIR=\"$HOME/Musik\"\n", "/home/ann", "/home/ann/Musik"},
        {"# XDG_MUSIC_DIR=\"/x\"\nXDG_MUSIC_DIR=\"/srv/audio\"\n", "/home/ann", "/srv/audio"},
        {"XDG_MUSIC_DIR=\"relative/dir\"\n", "/home/ann", "/home/ann/Music"},     // not allowed: ignored
        {"XDG_DESKTOP_DIR=\"$HOME/Desktop\"\n", "/home/ann", "/home/ann/Music"},  // other keys only
        {"XDG_MUSIC_DIR=\"$HOME\"\n", "/home/ann", "/home/ann"},
        {"XDG_MUSIC_DIR=\"$HOME/M\"\n", "", ""},  // no home at all
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        EXPECT_EQ(MusicFolderFromUserDirs(c.file, c.home), c.music);
    }
}

TEST(ResourceLookup, TriesBundleThenSharedMusicFolderThenPath) {
    TempFolder tmp;
    const auto bundle = tmp.Path() / "Bundle.vst3/Contents/Resources";
    const auto shared = tmp.Path() / "Music/corvale/Resources";
    std::filesystem::create_directories(bundle);
    std::filesystem::create_directories(shared);
    const auto touch = [](const std::filesystem::path& p) { std::ofstream(p) << "x"; };
    touch(bundle / "both.png");
    touch(shared / "both.png");
    touch(shared / "shared-only.png");
    touch(tmp.Path() / "loose.png");

    ResourceFolders folders{bundle.string(), (tmp.Path() / "Music").string(), "corvale"};
    EXPECT_EQ(LocateResource("both.png", folders), (bundle / "both.png").string());
    EXPECT_EQ(LocateResource("shared-only.png", folders), (shared / "shared-only.png").string());
    EXPECT_EQ(LocateResource(tmp / "loose.png", folders), tmp / "loose.png");
    EXPECT_EQ(LocateResource("missing.png", folders), "");
    // A folder is not a resource.
    EXPECT_EQ(LocateResource(tmp.Path().string(), folders), "");
}

TEST(ResourceLookup, TestExecutableIsNotInABundle) { EXPECT_EQ(BundleResourcesFolder(), ""); }

TEST(ImageNames, ScaleTwoTriesTwoThenThreeThenPlain) {
    using Names = std::vector<std::pair<std::string, int>>;
    EXPECT_EQ(draw::ScaledImageNames("CorvalePanel.png", 2),
              (Names{{"CorvalePanel@2x.png", 2}, {"CorvalePanel@3x.png", 3}, {"CorvalePanel.png", 1}}));
    EXPECT_EQ(draw::ScaledImageNames("dir.v2/knob", 3), (Names{{"dir.v2/knob@3x", 3}, {"dir.v2/knob", 1}}));
    EXPECT_EQ(draw::ScaledImageNames("a.png", 1), (Names{{"a@3x.png", 3}, {"a.png", 1}}));
}

// Each found file is told apart by its size; all end at target scale 2.
TEST(LoadBitmap, PrefersTargetScaleThenThreeThenPlainAndResamples) {
    TempFolder tmp;
    struct Case {
        bool at2, at3, plain;
        int expectedWidth;
    };
    const Case cases[] = {
        {true, true, true, 40},    // @2x as it is: 40 px = 20 units
        {false, true, true, 20},   // @3x (30 px) resampled by 2/3
        {false, false, true, 40},  // plain (20 px) resampled by 2
    };
    for (const Case& c : cases) {
        const std::string name = toolkit_test::UniqueName("Panel");
        const auto names = draw::ScaledImageNames(name, 2);
        if (c.at2)
            toolkit_test::WriteSolidPNG(tmp / names[0].first, 40, 24, COLOR_WHITE);
        if (c.at3)
            toolkit_test::WriteSolidPNG(tmp / names[1].first, 30, 18, COLOR_WHITE);
        if (c.plain)
            toolkit_test::WriteSolidPNG(tmp / names[2].first, 20, 12, COLOR_WHITE);
        const IBitmap b = draw::LoadBitmap(name, 1, false, 2, ResourceFolders{tmp.Path().string(), "", ""});
        ASSERT_TRUE(b.IsValid());
        EXPECT_EQ(b.GetImage()->PixelWidth(), c.expectedWidth);
        EXPECT_EQ(b.GetScale(), 2);
        EXPECT_FLOAT_EQ(b.W(), c.expectedWidth / 2.f);
    }
}

TEST(LoadBitmap, MissingOrUndecodableImageIsEmptyAndNotCached) {
    TempFolder tmp;
    const std::string name = toolkit_test::UniqueName("Broken");
    std::ofstream(tmp / name) << "not a png";
    const ResourceFolders folders{tmp.Path().string(), "", ""};
    const std::size_t before = draw::CachedBitmapCount();
    EXPECT_FALSE(draw::LoadBitmap(name, 1, false, 2, folders).IsValid());
    EXPECT_FALSE(draw::LoadBitmap(toolkit_test::UniqueName("Absent"), 1, false, 2, folders).IsValid());
    EXPECT_EQ(draw::CachedBitmapCount(), before);
    // Installed later, it is found.
    toolkit_test::WriteSolidPNG(tmp / name, 4, 4, COLOR_WHITE);
    EXPECT_TRUE(draw::LoadBitmap(name, 1, false, 2, folders).IsValid());
}

TEST(LoadFont, MissingFileFailsAndKnownIdIsKept) {
    const ResourceFolders none{};
    EXPECT_FALSE(draw::LoadFont("NoSuchFont", "/nonexistent/NoSuch.ttf", none));
    draw::FontInfo info;
    EXPECT_FALSE(draw::FindFont("NoSuchFont", info));
    ASSERT_TRUE(draw::LoadFont("Roboto-Regular", toolkit_test::kRobotoRegular, none));
    ASSERT_TRUE(draw::FindFont("Roboto-Regular", info));
    // Roboto: 2048 units per em, hhea 1900 / -500, so a text is as tall as its size.
    EXPECT_DOUBLE_EQ(info.CairoSize(15.0), 15.0 * 2048.0 / 2400.0);
    // The same id again keeps the font, whatever the file.
    EXPECT_TRUE(draw::LoadFont("Roboto-Regular", "/nonexistent/Other.ttf", none));
}

}  // namespace

namespace {

// The caches are shared by every editor of the process and guarded by locks:
// concurrent loads of one image or font must end with one cached entry and
// the same image for everyone, whose pixels any thread may ask for at either
// resolution.
TEST(ThreadedResourceCaches, ConcurrentLoadsShareOneEntry) {
    using namespace iplug::igraphics;
    toolkit_test::TempFolder tmp;
    const std::string name = toolkit_test::UniqueName("Shared");
    toolkit_test::WriteSolidPNG(tmp / name, 16, 16, COLOR_WHITE);
    const ResourceFolders folders{tmp.Path().string(), "", ""};
    const std::size_t before = draw::CachedBitmapCount();
    std::vector<const BitmapImage*> seen(8, nullptr);
    std::atomic<int> wrongPixels{0};  // a 16-pixel plain image: 16 per unit of resolution
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < seen.size(); ++i) {
        threads.emplace_back([&, i] {
            draw::LoadFont("Threaded-Roboto", toolkit_test::kRobotoRegular, ResourceFolders{});
            for (int n = 0; n < 20; ++n) {
                const IBitmap b = draw::LoadBitmap(name, 1, false, 2, folders);
                seen[i] = b.GetImage().get();
                // Editors at different scales want the pixels at either resolution.
                const int resolution = 1 + (n + int(i)) % 2;
                const auto pixels = b.GetImage()->Pixels(resolution);
                if (!pixels || pixels->PixelWidth() != 16 * resolution)
                    ++wrongPixels;
            }
        });
    }
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(draw::CachedBitmapCount(), before + 1);
    ASSERT_NE(seen[0], nullptr);
    for (const BitmapImage* b : seen)
        EXPECT_EQ(b, seen[0]);
    EXPECT_EQ(wrongPixels, 0);
    draw::FontInfo info;
    EXPECT_TRUE(draw::FindFont("Threaded-Roboto", info));
}

}  // namespace
