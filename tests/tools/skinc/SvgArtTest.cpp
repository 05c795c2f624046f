// SVG art is drawn by rsvg-convert: whatever the art files are called, and
// whenever the compiler is stopped, it draws only the art and leaves no
// file behind.

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <memory>
#include <string>

#include "graphics/Load565.h"
#include "tests/support/TestDevice.h"
#include "tests/tools/skinc/SkincTestFiles.h"

namespace parlex {
namespace {

using testing::ProgramRun;
using testing::TemporaryFolder;
using testing::run_skinc;

std::string svg(int width, int height) {
    return "<svg xmlns='http://www.w3.org/2000/svg' width='" + std::to_string(width) + "' height='" +
           std::to_string(height) + "'><rect width='100%' height='100%' fill='#ff0000'/></svg>";
}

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
    folder.write("a.src", "picture help = \"--help.svg\"\npicture input = \"-i.svg\"\n");
    ProgramRun run = run_skinc(folder, {"compile", "a.src", "-o", "a.skin", "--scale", "2"});
    ASSERT_EQ(run.status, 0) << run.errors;
    EXPECT_EQ(bitmap_size(folder / "help.bmp"), (Size{6, 4}));
    EXPECT_EQ(bitmap_size(folder / "input.bmp"), (Size{8, 2}));
}

// A stand-in for rsvg-convert stops the compiler while it draws, as a
// person pressing Ctrl-C or a build being cancelled would.
TEST(SvgArt, ACompilerStoppedWhileArtIsDrawnLeavesNoFileBehind) {
    for (int signal : {SIGINT, SIGTERM}) {
        SCOPED_TRACE(signal);
        TemporaryFolder folder;
        std::filesystem::create_directories(folder / "bin");
        std::filesystem::create_directories(folder / "tmp");
        std::filesystem::path fake = folder.write("bin/rsvg-convert", "#!/bin/sh\nkill -" + std::to_string(signal) +
                                                                          " $PPID\n");
        std::filesystem::permissions(fake, std::filesystem::perms::owner_all);
        folder.write("art.svg", svg(3, 2));
        folder.write("a.src", "picture art = \"art.svg\"\n");
        ProgramRun run = run_skinc(folder, {"compile", "a.src", "-o", "a.skin"},
                                   {"PATH=" + (folder / "bin").string() + ":/usr/bin:/bin",
                                    "TMPDIR=" + (folder / "tmp").string()});
        EXPECT_EQ(run.status, -1) << "ended by the signal: " << run.errors;
        EXPECT_TRUE(std::filesystem::is_empty(folder / "tmp"));
        EXPECT_FALSE(std::filesystem::exists(folder / "a.skin"));
    }
}

}  // namespace
}  // namespace parlex
