// The editor render tool as a user runs it: named options, each bad one
// refused with its reason, a folder without the art refused instead of a
// blank panel, and the built bundle's resources when no folder is named.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "ToolRun.h"

namespace tooltest {
namespace {

namespace fs = std::filesystem;

// The resources inside the built bundle. The tests pass it with `--resources`, copy art out of it,
// and compare renders against it.
const std::string kResources = std::string(CORVALE_BUNDLE_PATH) + "/Contents/Resources";

// Reads the whole file as raw bytes. A file that cannot be opened gives an empty vector.
std::vector<char> ReadBytes(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// Width and height from a PNG's header chunk; 0 x 0 when it is no PNG.
std::pair<std::uint32_t, std::uint32_t> PngSize(const std::vector<char>& png) {
    // In a PNG the 8-byte signature and the 4-byte chunk length come first, so the first chunk's
    // type sits at byte 12, followed by the width at 16 and the height at 20. Only the "IHDR" type
    // is checked, not the signature.
    if (png.size() < 24 || std::string(png.data() + 12, 4) != "IHDR")
        return {0, 0};
    // Reads 4 big-endian bytes. The uint8 cast keeps a negative char from sign-extending. For
    // example, bytes 00 00 04 38 give 0x438 = 1080.
    const auto at = [&](std::size_t i) {
        std::uint32_t v = 0;
        for (std::size_t k = 0; k < 4; ++k)
            v = (v << 8) | std::uint8_t(png[i + k]);
        return v;
    };
    return {at(16), at(20)};
}

// If there is no newline, find gives npos and substr returns the whole text.
std::string FirstLine(const std::string& text) { return text.substr(0, text.find('\n')); }

// A rejected option exits with 2, names its reason on the first stderr line, prints the usage
// after it, and writes no PNG.
TEST(RenderEditor, RefusesBadOptionsWithTheirReason) {
    const std::string folder = FreshFolder("render-editor-options");
    const std::string png = folder + "/editor.png";
    const struct {
        std::vector<std::string> args;
        std::string message;
    } cases[] = {
        {{"--out", png, "--scale", "nan"}, "--scale nan: not a finite number"},
        {{"--out", png, "--scale", "inf"}, "--scale inf: not a finite number"},
        {{"--out", png, "--scale", "2x"}, "--scale 2x: not a number"},
        {{"--out", png, "--scale", "0.4"}, "--scale 0.4: not in 0.5..4"},
        {{"--out", png, "--scale", "4.5"}, "--scale 4.5: not in 0.5..4"},
        {{"--out", png, "--preset", "6"}, "--preset 6: not a factory preset index (0..5)"},
        {{"--out", png, "--preset", "-1"}, "--preset -1: not a factory preset index (0..5)"},
        {{"--out", png, "--preset", "Hall"}, "--preset Hall: not a factory preset index (0..5)"},
        {{"--out", png, "--size", "2"}, "unknown option --size"},
        {{"--out", png, "--scale"}, "--scale needs a value"},
        {{"--scale", "2"}, "--out is required"},
        // The former positional form.
        {{kResources, "1", png}, "unknown option " + kResources},
    };
    for (const auto& c : cases) {
        std::vector<std::string> argv = {RENDER_EDITOR};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        const ToolRun run = RunTool(argv);
        EXPECT_EQ(run.exitCode, 2) << c.message;
        EXPECT_EQ(FirstLine(run.err), "corvale-render-editor: " + c.message);
        EXPECT_NE(run.err.find("usage: corvale-render-editor --out FILE.png"), std::string::npos) << run.err;
        EXPECT_FALSE(fs::exists(png)) << c.message;
    }
    fs::remove_all(folder);
}

// A folder that is missing, holds only the fonts, or lacks one of the images.
TEST(RenderEditor, RefusesAFolderWithoutTheArt) {
    const std::string root = FreshFolder("render-editor-art");
    const std::string png = root + "/editor.png";
    // `fontsOnly` gets every file that is not a PNG. `oneShort` gets every file except the first
    // PNG the iteration meets. Which PNG that is depends on directory order.
    const std::string fontsOnly = root + "/fonts-only", oneShort = root + "/one-image-short";
    fs::create_directories(fontsOnly);
    fs::create_directories(oneShort);
    bool skipped = false;
    for (const auto& entry : fs::directory_iterator(kResources)) {
        const bool image = entry.path().extension() == ".png";
        if (!image)
            fs::copy(entry.path(), fontsOnly);
        if (image && !skipped)
            skipped = true;
        else
            fs::copy(entry.path(), oneShort);
    }
    // Without any image in the bundle, `oneShort` would be complete and its case would test
    // nothing.
    ASSERT_TRUE(skipped) << "no image in " << kResources;

    const struct {
        std::string folder, message;
    } cases[] = {
        {root + "/absent", root + "/absent is not a folder"},
        {fontsOnly, fontsOnly + " lacks the editor's art: 0 of 9 images loaded"},
        {oneShort, oneShort + " lacks the editor's art"},
    };
    // Art problems exit with 1, not the 2 used for bad options.
    for (const auto& c : cases) {
        const ToolRun run = RunTool({RENDER_EDITOR, "--resources", c.folder, "--out", png});
        EXPECT_EQ(run.exitCode, 1) << c.folder;
        // `rfind(..., 0) == 0` is a prefix test, so the `oneShort` case does not pin down what
        // follows its message.
        EXPECT_EQ(FirstLine(run.err).rfind("corvale-render-editor: " + c.message, 0), 0u) << run.err;
        EXPECT_FALSE(fs::exists(png)) << c.folder;
    }
    fs::remove_all(root);
}

TEST(RenderEditor, DefaultsToTheBuiltBundlesResources) {
    const std::string folder = FreshFolder("render-editor-default");
    const std::string byDefault = folder + "/default.png", named = folder + "/named.png";
    // The same options are given in a different order, once without `--resources` and once naming
    // the bundle folder. The two PNG files must match byte for byte.
    const ToolRun first = RunTool({RENDER_EDITOR, "--scale", "1.5", "--preset", "4", "--out", byDefault});
    EXPECT_EQ(first.exitCode, 0) << first.err;
    const ToolRun second =
        RunTool({RENDER_EDITOR, "--resources", kResources, "--out", named, "--preset", "4", "--scale", "1.5"});
    EXPECT_EQ(second.exitCode, 0) << second.err;
    const std::vector<char> a = ReadBytes(byDefault), b = ReadBytes(named);
    // At scale 1.5 the panel is 1080 x 696, which is 720 x 464 times 1.5.
    EXPECT_EQ(PngSize(a), std::make_pair(std::uint32_t{1080}, std::uint32_t{696}));
    EXPECT_TRUE(a == b) << "the default folder renders differently from " << kResources;
    fs::remove_all(folder);
}

}  // namespace
}  // namespace tooltest
