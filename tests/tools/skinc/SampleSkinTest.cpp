// The build compiles skins with parlex_compile_skin: one skin file for
// every density, with the bitmaps of each density beside it.

#include <gtest/gtest.h>

#include <memory>

#include "graphics/Load565.h"
#include "skin/file/SkinFile.h"
#include "tests/support/TestDevice.h"

namespace parlex {
namespace {

// The sample's build output folder, given by the build as a macro; the test reads what the build
// left under bin and bin192.
const std::filesystem::path sample = PARLEX_SKINC_SAMPLE;

// Reads the whole file and decodes it as a 565 bitmap under the name "ring"; the returned picture
// gives the size, and the out-parameter receives the bitmap so the caller can check its density
// shift.
Picture read_bitmap(const std::filesystem::path& path, std::shared_ptr<Bitmap>& bitmap) {
    std::string text = testing::read_file(path);
    return decode_565(std::vector<std::uint8_t>(text.begin(), text.end()), u"ring", bitmap);
}

TEST(SampleSkin, BuildMakesOneSkinAndBitmapsForEachDensity) {
    std::string skin = testing::read_file(sample / "bin" / "sample.skin");
    // Both density folders hold the same skin byte for byte: one skin serves every density, and
    // only the bitmaps differ.
    EXPECT_EQ(testing::read_file(sample / "bin192" / "sample.skin"), skin);
    SkinFile file(std::vector<std::uint8_t>(skin.begin(), skin.end()));
    ASSERT_TRUE(file.valid()) << file.problem();
    EXPECT_TRUE(file.find_element(u"FormSample"));
    EXPECT_EQ(file.picture_name(0), u"ring");

    std::shared_ptr<Bitmap> bitmap;
    EXPECT_EQ(read_bitmap(sample / "bin" / "ring.bmp", bitmap).size, (Size{40, 40}));
    EXPECT_EQ(bitmap->density_shift(), 0);
    // The same art at shift 1 is twice as wide and high: 40x40 at shift 0 becomes 80x80.
    EXPECT_EQ(read_bitmap(sample / "bin192" / "ring.bmp", bitmap).size, (Size{80, 80}));
    EXPECT_EQ(bitmap->density_shift(), 1) << "the bitmap says it was made for 192-dpi screens";
}

}  // namespace
}  // namespace parlex
