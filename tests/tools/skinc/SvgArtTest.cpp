// SVG art is drawn by rsvg-convert: whatever the art files are called, and
// whenever the compiler is stopped, it draws only the art and leaves no
// file behind. Art larger than any screen is refused, an SVG before it is
// drawn.

#include <gtest/gtest.h>

#include <array>
#include <csignal>
#include <filesystem>
#include <memory>
#include <string>

#include "graphics/Load565.h"
#include "tests/support/TestDevice.h"
#include "tests/tools/skinc/SkincTestFiles.h"
#include "tools/skinc/SvgSize.h"

namespace parlex {
namespace {

using testing::ProgramRun;
using testing::TemporaryFolder;
using testing::run_skinc;

// A minimal SVG of the given size in user units, filled red; at --scale 2 a 3x2 SVG compiles to a
// 6x4 bitmap.
std::string svg(int width, int height) {
    return "<svg xmlns='http://www.w3.org/2000/svg' width='" + std::to_string(width) + "' height='" +
           std::to_string(height) + "'><rect width='100%' height='100%' fill='#ff0000'/></svg>";
}

// Decodes a compiled bitmap file and keeps only its size.
Size bitmap_size(const std::filesystem::path& path) {
    std::string text = testing::read_file(path);
    std::shared_ptr<Bitmap> bitmap;
    return decode_565(std::vector<std::uint8_t>(text.begin(), text.end()), u"art", bitmap).size;
}

// Names that rsvg-convert would read as its options if they reached it as
// they are: "-i" would make it read the compiler's standard input.
TEST(SvgArt, ArtNamedLikeAnOptionIsDrawnAsArt) {
    TemporaryFolder folder;
    folder.write("--help.svg", svg(3, 2));
    folder.write("-i.svg", svg(4, 1));
    // The bitmaps are named after the pictures (help, input), not after the art files, so the
    // expected outputs are help.bmp and input.bmp.
    folder.write("a.src", "picture help = \"--help.svg\"\npicture input = \"-i.svg\"\n");
    ProgramRun run = run_skinc(folder, {"compile", "a.src", "-o", "a.skin", "--scale", "2"});
    ASSERT_EQ(run.status, 0) << run.errors;
    // 3x2 at scale 2 is 6x4, and the 4x1 art below becomes 8x2.
    EXPECT_EQ(bitmap_size(folder / "help.bmp"), (Size{6, 4}));
    EXPECT_EQ(bitmap_size(folder / "input.bmp"), (Size{8, 2}));
}

// A stand-in for rsvg-convert stops the compiler while it draws, as a
// person pressing Ctrl-C or a build being cancelled would.
TEST(SvgArt, ACompilerStoppedWhileArtIsDrawnLeavesNoFileBehind) {
    // Each signal gets a fresh folder, so a file left by one run cannot show up in the next.
    for (int signal : {SIGINT, SIGTERM}) {
        SCOPED_TRACE(signal);
        TemporaryFolder folder;
        std::filesystem::create_directories(folder / "bin");
        std::filesystem::create_directories(folder / "tmp");
        // The script is put first on PATH and sends the signal to $PPID, the process that started
        // it.
        std::filesystem::path fake = folder.write("bin/rsvg-convert", "#!/bin/sh\nkill -" + std::to_string(signal) +
                                                                          " $PPID\n");
        std::filesystem::permissions(fake, std::filesystem::perms::owner_all);
        folder.write("art.svg", svg(3, 2));
        folder.write("a.src", "picture art = \"art.svg\"\n");
        ProgramRun run = run_skinc(folder, {"compile", "a.src", "-o", "a.skin"},
                                   {"PATH=" + (folder / "bin").string() + ":/usr/bin:/bin",
                                    "TMPDIR=" + (folder / "tmp").string()});
        // run_skinc gives -1 only when the run ended without an exit status, here by the signal.
        EXPECT_EQ(run.status, -1) << "ended by the signal: " << run.errors;
        EXPECT_TRUE(std::filesystem::is_empty(folder / "tmp"));
        EXPECT_FALSE(std::filesystem::exists(folder / "a.skin"));
    }
}

TEST(SvgArt, TheSizeIsReadAsRsvgConvertTakesIt) {
    struct Case {
        const char* root;  // the attributes of the svg element
        double width, height;
        const char* refusal;  // a part of the reason, empty when the size is read
    };
    // Expected sizes at 96 per inch: 10mm is 10/25.4 in, so 96/2.54; 30pt is 30*96/72 = 40; 3pc is
    // 48; em is 12 and ex is 6. With one side given, the viewBox aspect gives the other: a height
    // of 20 with a 30x10 box makes a width of 60. A percentage side is taken from the box instead:
    // width 20 with a 30x10 box gives a height of 20/3, and a width of 100% alone gives 30x10.
    // Spaces around a value are accepted; no size, an unknown unit, a negative value or a zero box
    // are refused.
    const Case cases[] = {
        {"width='7.2' height='3.1'", 7.2, 3.1, ""},
        {"width='10mm' height='1in'", 96 / 2.54, 96, ""},
        {"width='2ex' height=' 3pc '", 12, 48, ""},
        {"width='1em' height='30pt'", 12, 40, ""},
        {"height='20' viewBox='0 0 30 10'", 60, 20, ""},
        {"width='20' height='50%' viewBox='5 5 30 10'", 20, 20.0 / 3, ""},
        {"width='100%' viewBox='0,0,30,10'", 30, 10, ""},
        {"", 0, 0, "tells no size"},
        {"width='3Q' height='1'", 0, 0, "tells no size"},
        {"width='-3' height='1'", 0, 0, "tells no size"},
        {"width='3' viewBox='0 0 0 10'", 0, 0, "tells no size"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.root);
        auto size = skinc::svg_size(std::string("<?xml version='1.0'?>\n<svg xmlns='http://www.w3.org/2000/svg' ") +
                                    c.root + "><rect width='1' height='1'/></svg>");
        if (*c.refusal) {
            ASSERT_FALSE(size);
            EXPECT_NE(size.error().find(c.refusal), std::string::npos) << size.error();
            continue;
        }
        ASSERT_TRUE(size) << size.error();
        EXPECT_DOUBLE_EQ(size->width, c.width);
        EXPECT_DOUBLE_EQ(size->height, c.height);
    }
    // A root that is not svg, and an svg element that is never closed, are refused.
    EXPECT_FALSE(skinc::svg_size("<html width='1' height='1'/>"));
    EXPECT_FALSE(skinc::svg_size("<svg width='1' height='1'>"));
}

// A stand-in for rsvg-convert leaves a mark when it is asked to draw, and
// fails.
TEST(SvgArt, ArtLargerThanTheLargestScreenIsRefusedBeforeItIsDrawn) {
    struct Case {
        const char* root;
        int scale;
        const char* refusal;  // empty when the art is drawn
    };
    // The limit is 4096 on each side after scaling: 2048.5*2 = 4097 and 16000*2 = 32000 are
    // refused, and 50in is 50*96 = 4800. A box alone gives 5000x10. Exactly 4096 (4096x2048, or
    // 2048*2) is drawn.
    const Case cases[] = {
        {"width='16000' height='16000'", 2, "would be 32000x32000 pixels at scale 2"},
        {"width='4097' height='1'", 1, "would be 4097x1 pixels"},
        {"width='1' height='2048.5'", 2, "would be 2x4097 pixels at scale 2"},
        {"width='50in' height='1in'", 1, "would be 4800x96 pixels"},
        {"viewBox='0 0 5000 10'", 1, "would be 5000x10 pixels"},
        {"width='4096' height='2048'", 1, ""},
        {"width='2048' height='1'", 2, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.root + std::string(" at scale ") + std::to_string(c.scale));
        TemporaryFolder folder;
        std::filesystem::create_directories(folder / "bin");
        // The script runs in the folder, so "drawn" lands there; it exits 1, so even accepted art
        // fails the run with status 1, and only the mark tells whether drawing was tried.
        std::filesystem::path fake = folder.write("bin/rsvg-convert", "#!/bin/sh\ntouch drawn\nexit 1\n");
        std::filesystem::permissions(fake, std::filesystem::perms::owner_all);
        folder.write("art.svg", std::string("<svg xmlns='http://www.w3.org/2000/svg' ") + c.root + "/>");
        folder.write("a.src", "picture art = \"art.svg\"\n");
        ProgramRun run = run_skinc(folder, {"compile", "a.src", "-o", "a.skin", "--scale", std::to_string(c.scale)},
                                   {"PATH=" + (folder / "bin").string() + ":/usr/bin:/bin"});
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(std::filesystem::exists(folder / "drawn"), !*c.refusal);
        std::string reason = *c.refusal ? std::string("the art art.svg ") + c.refusal +
                                              ", larger than the largest screen (4096x4096)"
                                        : "rsvg-convert could not render art.svg";
        // Column 9 of "picture art = ..." is where the name art starts, so the error points at the
        // picture's name.
        EXPECT_EQ(run.errors, "a.src:1:9: " + reason + "\n");
    }
}

TEST(SvgArt, PngArtLargerThanTheLargestScreenIsRefused) {
    TemporaryFolder folder;
    auto red = [](int, int) { return std::array<std::uint8_t, 4>{255, 0, 0, 255}; };
    // 4097x1 is too wide at scale 1, and 1x2049 becomes 2x4098 at scale 2; the same high PNG
    // passes at scale 1, so the limit is checked on the scaled size.
    ASSERT_TRUE(skinc::write_png(testing::make_rgba(4097, 1, red), folder / "wide.png"));
    ASSERT_TRUE(skinc::write_png(testing::make_rgba(1, 2049, red), folder / "high.png"));
    auto wide = skinc::load_art(folder / "wide.png", 1);
    ASSERT_FALSE(wide);
    EXPECT_EQ(wide.error(), "the art " + (folder / "wide.png").string() +
                                " would be 4097x1 pixels, larger than the largest screen (4096x4096)");
    auto doubled = skinc::load_art(folder / "high.png", 2);
    ASSERT_FALSE(doubled);
    EXPECT_EQ(doubled.error(), "the art " + (folder / "high.png").string() +
                                   " would be 2x4098 pixels at scale 2, larger than the largest screen (4096x4096)");
    EXPECT_TRUE(skinc::load_art(folder / "high.png", 1));
}

}  // namespace
}  // namespace parlex
