// Art becomes RGB565 bitmaps the skin loader reads, with the transparency
// conventions of the draw modes: the key for what is not there, the solid
// bit for what covers, and pre-multiplied translucent values that the
// translucent modes blend without carrying between channels.

#include <gtest/gtest.h>

#include <array>
#include <memory>

#include "graphics/Load565.h"
#include "graphics/PixelRules.h"
#include "platform/PngWriter.h"
#include "tests/support/TestDevice.h"
#include "tests/tools/skinc/SkincTestFiles.h"
#include "tools/skinc/PixelConversion.h"
#include "tools/skinc/SkinCompiler.h"

namespace parlex {
namespace {

using Rgba = std::array<std::uint8_t, 4>;
using skinc::convert_pixel;
using testing::TemporaryFolder;

constexpr Rgba transparent{0, 0, 0, 0};
constexpr Rgba opaque_red{255, 0, 0, 255};
constexpr Rgba half_white{255, 255, 255, 128};
constexpr Rgba opaque_magenta{255, 0, 255, 255};
constexpr Rgba faint_black{0, 0, 0, 26};
constexpr Rgba nearly_blue{0, 0, 255, 230};

std::vector<std::uint8_t> file_bytes(const std::filesystem::path& path) {
    std::string text = testing::read_file(path);
    return std::vector<std::uint8_t>(text.begin(), text.end());
}

// Compiles a one-image skin whose image draws `art` with the alpha value,
// and returns the bitmap as the skin loader reads it.
Picture compile_art(const TemporaryFolder& folder, const std::string& art, const std::string& alpha, int scale,
                    std::shared_ptr<Bitmap>& bitmap) {
    std::filesystem::path source = folder.write(
        "a.src", "picture art = \"" + art + "\"\nA: image { src = art (0 0) (0 0) (3 2) (3 2) " + alpha + " }\n");
    auto result = skinc::compile_skin_file({source, folder / "a.skin", scale});
    EXPECT_TRUE(result.ok()) << (result.ok() ? "" : result.error().text());
    return decode_565(file_bytes(folder / "art.bmp"), u"art", bitmap);
}

TEST(PictureConversion, GeneratedPngBecomesTheBitmapPixelByPixel) {
    TemporaryFolder folder;
    const Rgba pixels[2][3] = {{transparent, opaque_red, half_white}, {opaque_magenta, faint_black, nearly_blue}};
    platform::write_png(testing::make_rgba(3, 2, [&](int x, int y) { return pixels[y][x]; }), folder / "art.png");
    std::shared_ptr<Bitmap> bitmap;
    Picture picture = compile_art(folder, "art.png", "alpha = 128", 1, bitmap);
    ASSERT_EQ(picture.size, (Size{3, 2}));
    const platform::Surface& surface = bitmap->surface();
    // Drawn at level 2, which keeps half of the background.
    const std::uint16_t expected[2][3] = {{0xF81F, 0xF820, 0x8410}, {0xF83F, 0xF81F, 0x003F}};
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(surface.row(y)[x], expected[y][x]) << x << "," << y;
    // Half-transparent white over white stays white, over black is half grey.
    EXPECT_EQ(TranslucentRule<2>{}(0x8410, 0xFFFF), 0xFFFF);
    EXPECT_EQ(TranslucentRule<2>{}(0x8410, 0x0000), 0x8410);
}

TEST(PictureConversion, EachLevelGetsItsOwnPixels) {
    struct Case {
        Rgba pixel;
        int level;
        std::uint16_t expected;
    };
    const Case cases[] = {
        {half_white, skinc::opaque_copy_level, 0xFFFF},  // no translucency: at least half opaque is solid
        {half_white, 0, 0xFFFF},
        {half_white, 4, 0xFFFF},
        {Rgba{255, 255, 255, 127}, 0, transparent_key},  // less than half opaque is the key
        {half_white, 1, 0x8410},                         // keeps 1/4: the pre-multiplied colour fits
        {half_white, 3, 0x4A09},                         // keeps 3/4: capped so no channel carries
        {Rgba{0, 0, 0, 64}, 3, 0x0000},                  // a soft shadow at its own level
        {Rgba{0, 0, 0, 20}, 1, transparent_key},         // nearer the key's share than the level's
        {Rgba{40, 80, 120, 250}, 1, 0x2AAF},             // nearer solid's share than the level's
        {opaque_magenta, 2, 0xF83F},                     // solid magenta is not the key
    };
    for (const auto& c : cases)
        EXPECT_EQ(convert_pixel(c.pixel.data(), c.level), c.expected)
            << "rgba " << int(c.pixel[0]) << " " << int(c.pixel[1]) << " " << int(c.pixel[2]) << " "
            << int(c.pixel[3]) << " level " << c.level;
}

// Every translucent value plus the most a mode keeps of the background
// stays inside each channel, so the translucent modes never carry.
TEST(PictureConversion, TranslucentPixelsNeverCarryIntoTheNextChannel) {
    for (int level = 1; level <= 3; ++level) {
        Pixel kept = level == 1 ? TranslucentRule<1>{}(0, 0xFFFF)
                                : level == 2 ? TranslucentRule<2>{}(0, 0xFFFF) : TranslucentRule<3>{}(0, 0xFFFF);
        for (int alpha = 1; alpha < 255; alpha += 3)
            for (int value = 0; value < 256; value += 15) {
                Rgba pixel{static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(255 - value), 255,
                           static_cast<std::uint8_t>(alpha)};
                std::uint16_t s = convert_pixel(pixel.data(), level);
                if (s == transparent_key || (s & solid_bit))
                    continue;
                EXPECT_LE((s >> 11) + (kept >> 11), 31);
                EXPECT_LE(((s >> 5) & 0x3F) + ((kept >> 5) & 0x3F), 63);
                EXPECT_LE((s & 0x1F) + (kept & 0x1F), 31);
            }
    }
}

// A pixel whose coverage is what the level keeps blends exactly as the
// art asked: its colour over any background.
TEST(PictureConversion, MatchingCoverageBlendsLikeTheArt) {
    const int alphas[] = {0, 191, 128, 64};  // coverage 1 - level / 4
    const Pixel backgrounds[] = {0x0000, 0xFFFF, 0x7BEF, 0x1234, 0xA5A5};
    for (int level = 1; level <= 3; ++level) {
        Rgba pixel{200, 100, 50, static_cast<std::uint8_t>(alphas[level])};
        std::uint16_t s = convert_pixel(pixel.data(), level);
        for (Pixel d : backgrounds) {
            Pixel drawn = level == 1 ? TranslucentRule<1>{}(s, d) : level == 2 ? TranslucentRule<2>{}(s, d) : TranslucentRule<3>{}(s, d);
            double a = alphas[level] / 255.0;
            double red = a * 200 / 255 * 31 + (1 - a) * (d >> 11);
            double green = a * 100 / 255 * 63 + (1 - a) * ((d >> 5) & 0x3F);
            double blue = a * 50 / 255 * 31 + (1 - a) * (d & 0x1F);
            EXPECT_NEAR(drawn >> 11, red, 2.0) << level << " " << d;
            EXPECT_NEAR((drawn >> 5) & 0x3F, green, 3.0) << level << " " << d;
            EXPECT_NEAR(drawn & 0x1F, blue, 2.0) << level << " " << d;
        }
    }
}

TEST(PictureConversion, ScaleTwoDoublesPngsAndKeepsTheSkin) {
    TemporaryFolder folder;
    platform::write_png(testing::make_rgba(3, 2, [](int x, int y) { return Rgba{std::uint8_t(x * 100), std::uint8_t(y * 200), 0, 255}; }),
                     folder / "art.png");
    std::shared_ptr<Bitmap> bitmap;
    compile_art(folder, "art.png", "", 1, bitmap);
    std::string skin_at_1x = testing::read_file(folder / "a.skin");
    std::shared_ptr<Bitmap> small = bitmap;
    Picture large = compile_art(folder, "art.png", "", 2, bitmap);
    EXPECT_EQ(testing::read_file(folder / "a.skin"), skin_at_1x);
    ASSERT_EQ(large.size, (Size{6, 4}));
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x)
            EXPECT_EQ(bitmap->surface().row(y)[x], small->surface().row(y / 2)[x / 2]);
}

TEST(PictureConversion, SvgIsRenderedAtEachScale) {
    TemporaryFolder folder;
    folder.write("art.svg",
                 "<svg xmlns='http://www.w3.org/2000/svg' width='3' height='2'>"
                 "<rect width='3' height='2' fill='#ff0000'/></svg>");
    std::shared_ptr<Bitmap> bitmap;
    EXPECT_EQ(compile_art(folder, "art.svg", "", 1, bitmap).size, (Size{3, 2}));
    EXPECT_EQ(bitmap->surface().row(1)[2], 0xF820);
    EXPECT_EQ(compile_art(folder, "art.svg", "", 2, bitmap).size, (Size{6, 4}));
    EXPECT_EQ(bitmap->surface().row(3)[5], 0xF820);
}

TEST(PictureConversion, ArtMistakesAreReportedAtTheirPlace) {
    struct Case {
        const char* name;
        std::string source;
        const char* expected;
    };
    const Case cases[] = {
        {"guides beyond the art", "picture art = \"art.png\"\nA { src = art (0 0) (1 1) (2 2) (4 2) }",
         "a.src:2:11: the guide points reach (4 2) but the art is 3x2"},
        {"two levels", "picture art = \"art.png\"\nA { src = art (0 0) (0 0) (1 1) (1 1) alpha = 64 }\n"
                       "B { src = art (0 0) (0 0) (1 1) (1 1) alpha = 128 }",
         "a.src:3:11: picture 'art' is drawn here at translucency level 2 but at level 1 at 2:11"},
        {"missing art", "picture art = \"none.png\"\n", "a.src:1:9: cannot read the PNG"},
        {"art of another kind", "picture art = \"art.gif\"\n", "a.src:1:9: art must be a .png or .svg file"},
        {"a path for a name", "picture \"../art\" = \"art.png\"\n", "a.src:1:9: a picture needs a plain file name"},
    };
    TemporaryFolder folder;
    platform::write_png(testing::make_rgba(3, 2, [](int, int) { return opaque_red; }), folder / "art.png");
    for (const auto& c : cases) {
        std::filesystem::path source = folder.write("a.src", c.source);
        auto result = skinc::compile_skin_file({source, folder / "a.skin", 1});
        ASSERT_FALSE(result.ok()) << c.name;
        std::string text = result.error().text();
        EXPECT_EQ(text.rfind((folder / c.expected).string(), 0), 0u) << c.name << ": " << text;
    }
    EXPECT_FALSE(std::filesystem::exists(folder / "a.skin"));
}

}  // namespace
}  // namespace parlex
