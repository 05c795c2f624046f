/*
 * Exercises ReferenceFrames in temporary folders: a missing reference, a match, a one-pixel
 * mismatch, a size mismatch and acceptance. The fixture clears PARLEX_ACCEPT_REFS in SetUp and
 * restores it in TearDown, so matches compares unless a case sets the variable itself.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "platform/PngWriter.h"
#include "tests/skin/scenario/ReferenceFrames.h"
#include "tests/support/TestDevice.h"

namespace parlex {
namespace {

// A 6x4 surface with every pixel set to value, so two calls with the same value give identical
// frames.
platform::Surface frame_of(std::uint16_t value) {
    platform::Surface surface = platform::Surface::create_memory(6, 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x)
            surface.row(y)[x] = value;
    return surface;
}

// Each case runs in fresh folders, with acceptance switched off whatever
// the person running the tests asked for.
class ReferenceFramesTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (const char* value = std::getenv("PARLEX_ACCEPT_REFS"))
            m_saved = value;
        // Cleared whether or not it was set, so accepting() reads false in every case that does
        // not set it.
        unsetenv("PARLEX_ACCEPT_REFS");
    }
    void TearDown() override {
        if (m_saved)
            setenv("PARLEX_ACCEPT_REFS", m_saved->c_str(), 1);
        std::filesystem::remove_all(root);
    }

    // Google Test builds a fixture per case, so each case gets its own root, which TearDown
    // removes.
    std::filesystem::path root = testing::make_temp_dir("parlex-refs");
    std::filesystem::path refs = root / "refs";
    std::filesystem::path out = root / "out";
    test::ReferenceFrames frames{refs, out};

private:
    std::optional<std::string> m_saved;
};

TEST_F(ReferenceFramesTest, AMissingReferenceFailsAndIsNotCreated) {
    EXPECT_FALSE(frames.matches(frame_of(0x1234), "missing"));
    // A missing reference fails without being created, while the frame is still left in the output
    // folder.
    EXPECT_FALSE(std::filesystem::exists(refs / "missing.png"));
    EXPECT_TRUE(std::filesystem::exists(out / "missing.actual.png"));
}

TEST_F(ReferenceFramesTest, AMatchPassesAndAMismatchLeavesTheFrameAndADifference) {
    std::filesystem::create_directories(refs);
    ASSERT_TRUE(platform::write_png(frame_of(0x1234), (refs / "frame.png").string()));
    EXPECT_TRUE(frames.matches(frame_of(0x1234), "frame"));
    // On a match the actual file is removed.
    EXPECT_FALSE(std::filesystem::exists(out / "frame.actual.png"));

    platform::Surface changed = frame_of(0x1234);
    // One pixel of the 24 is changed, so the message must count exactly 1.
    changed.row(2)[3] = 0xFFFF;
    ::testing::AssertionResult result = frames.matches(changed, "frame");
    EXPECT_FALSE(result);
    EXPECT_NE(std::string(result.message()).find("1 pixels differ"), std::string::npos) << result.message();
    EXPECT_TRUE(std::filesystem::exists(out / "frame.actual.png"));
    EXPECT_TRUE(std::filesystem::exists(out / "frame.diff.png"));

    // A 3x3 frame against the 6x4 reference takes the size-mismatch branch.
    EXPECT_FALSE(frames.matches(platform::Surface::create_memory(3, 3), "frame")) << "a frame of another size";
}

TEST_F(ReferenceFramesTest, AcceptingWritesTheReferenceThatThenMatches) {
    setenv("PARLEX_ACCEPT_REFS", "1", 1);
    EXPECT_TRUE(frames.matches(frame_of(0x0F0F), "new"));
    // Unset before the second call, so that call passes by comparison against the accepted file
    // rather than by accepting again.
    unsetenv("PARLEX_ACCEPT_REFS");
    EXPECT_TRUE(std::filesystem::exists(refs / "new.png"));
    EXPECT_TRUE(frames.matches(frame_of(0x0F0F), "new"));
}

}  // namespace
}  // namespace parlex
