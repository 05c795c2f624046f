// parlex-skinc render shows an element of a compiled skin with the real
// framework and writes the frame, or says why it cannot.

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "platform/PngReader.h"
#include "tests/tools/skinc/SkincTestFiles.h"

namespace parlex {
namespace {

using testing::TemporaryFolder;

// The build supplies this folder; it holds sample skins compiled for 96 dpi under `bin` and for
// 192 dpi under `bin192`.
const std::filesystem::path sample = PARLEX_SKINC_SAMPLE;

// The profile is WIDTHxHEIGHT@DPI. With `--landscape` the frame's sides swap, so 240x320 gives a
// 320x240 frame.
TEST(RenderCommand, WritesTheFrameOfAnElementAtEachProfile) {
    struct Case {
        const char* density;  // the folder of the skin with its bitmaps
        std::vector<std::string> screen;
        int width, height;
    };
    const Case cases[] = {
        {"bin", {"--screen", "240x320@96"}, 240, 320},
        {"bin192", {"--screen", "480x800@192"}, 480, 800},
        {"bin", {"--screen", "240x320@96", "--landscape"}, 320, 240},
    };
    for (const Case& c : cases) {
        TemporaryFolder folder;
        std::vector<std::string> words{"render", (sample / c.density / "sample.skin").string(), "FormSample", "-o",
                                       (folder / "frame.png").string()};
        // The screen words go after `-o`, so option order on the command line is part of what is
        // checked.
        words.insert(words.end(), c.screen.begin(), c.screen.end());
        testing::ProgramRun run = testing::run_skinc(folder, words);
        ASSERT_EQ(run.status, 0) << c.density << ": " << run.errors;
        auto frame = platform::read_png(folder / "frame.png");
        ASSERT_TRUE(frame) << frame.error();
        EXPECT_EQ(frame->width, c.width);
        EXPECT_EQ(frame->height, c.height);
        // Each pixel is packed as red << 16 | green << 8 | blue, so red 1, green 2, blue 3 counts
        // as 0x010203.
        std::set<std::uint32_t> colours;
        for (int y = 0; y < frame->height; ++y)
            for (int x = 0; x < frame->width; ++x)
                colours.insert(frame->at(x, y)[0] << 16 | frame->at(x, y)[1] << 8 | frame->at(x, y)[2]);
        // More than 10 distinct colours shows that more than a flat background was drawn.
        EXPECT_GT(colours.size(), 10u) << c.density << ": the ring and caption are drawn, not only the background";
    }
}

TEST(RenderCommand, FailsWithAReasonAndWritesNothing) {
    struct Case {
        std::vector<std::string> words;
        int status;
        const char* says;
    };
    const std::string skin = (sample / "bin" / "sample.skin").string();
    const std::string skin_192 = (sample / "bin192" / "sample.skin").string();
    // A missing element, density or file gives status 1. A missing `--screen` or a malformed
    // profile such as "wide@96" gives status 2.
    const Case cases[] = {
        {{"render", skin, "FormMissing", "--screen", "240x320@96"}, 1, "no element \"FormMissing\""},
        {{"render", skin_192, "FormSample", "--screen", "240x320@96"}, 1, "another screen density"},
        {{"render", (sample / "none.skin").string(), "FormSample", "--screen", "240x320@96"}, 1, "cannot be read"},
        {{"render", skin, "FormSample"}, 2, "--screen"},
        {{"render", skin, "FormSample", "--screen", "wide@96"}, 2, "profile"},
    };
    for (const Case& c : cases) {
        TemporaryFolder folder;
        std::vector<std::string> words = c.words;
        // `-o` is added to every case, so each case also proves that no frame file is left after
        // the failure.
        words.insert(words.end(), {"-o", (folder / "frame.png").string()});
        testing::ProgramRun run = testing::run_skinc(folder, words);
        EXPECT_EQ(run.status, c.status) << c.says;
        EXPECT_NE(run.errors.find(c.says), std::string::npos) << run.errors;
        EXPECT_FALSE(std::filesystem::exists(folder / "frame.png")) << c.says;
    }
}

}  // namespace
}  // namespace parlex
