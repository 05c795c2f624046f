/*
 * Checks how the image and colour widgets size themselves and paint into a 16-bit 5-6-5 memory
 * surface. Each test builds a widget tree from a named element of the test skin and fetches
 * widgets by name. Painted pixels are read back and sorted into the art's colour bands, or
 * compared with a packed colour.
 */
#include <gtest/gtest.h>

#include "graphics/Blit.h"
#include "skin/widgets/ColorWidget.h"
#include "skin/widgets/ImageWidget.h"
#include "tests/skin/WidgetsSkin.h"

namespace parlex {
namespace {

// The art is 12 x 12 in three bands a side: red corners, green edges and a
// blue middle.
enum class Band { Corner, Edge, Middle };

// Sorts a 5-6-5 pixel into its art band by 5-bit channel levels (0 to 31), with wide thresholds so
// scaling or rounding cannot blur the answer; for example 0xF800 gives red 31, green 0, blue 0, a
// corner.
Band band_of(Pixel pixel) {
    // Green keeps only the top five of its six bits, so all three channels share the 0 to 31
    // range.
    int red = pixel >> 11, green = (pixel >> 6) & 0x1F, blue = pixel & 0x1F;
    if (red > 24 && green < 4 && blue < 4)
        return Band::Corner;
    if (green > 24 && red < 4 && blue < 4)
        return Band::Edge;
    // A pixel that is neither red nor green must be clearly blue, or the test fails and prints it
    // in hex.
    EXPECT_TRUE(blue > 24 && red < 4 && green < 4) << std::hex << pixel;
    return Band::Middle;
}

TEST(ImageWidget, MeasuresItsPictureOnlyWhenGrowing) {
    struct Case {
        std::u16string_view element;
        int extent;
    };
    // The fixed element reports 5 by 5 whatever its picture, while the growing one reports the 12
    // by 12 art.
    for (const Case& c : {Case{u"ImageFixed", 5}, Case{u"ImageGrowing", 12}}) {
        test::BoundRoot tree(c.element, 100, 100);
        auto& image = tree.get<ImageWidget>(u"pic");
        EXPECT_EQ(image.cached_measure_horizontal(), (MeasurePair{c.extent, c.extent}));
        EXPECT_EQ(image.cached_measure_vertical(), (MeasurePair{c.extent, c.extent}));
    }
}

TEST(ImageWidget, DrawsCornersAtTheirSizeAndStretchesTheMiddleBands) {
    test::BoundRoot tree(u"ImageFixed", 30, 30);
    auto& image = tree.get<ImageWidget>(u"pic");
    test::place(image, 0, 0, 30, 20);
    platform::Surface surface = platform::Surface::create_memory(30, 20);
    Canvas canvas = Canvas::over(surface);
    image.draw(canvas, Point{0, 0});
    struct Case {
        int x, y;
        Band band;
    };
    // Corners stay 4 pixels square: (3,3) and (26,16) are corner, and (4,0) is already edge, so on
    // a 30 by 20 area the middle band stretches from 4 to 26 across and from 4 to 16 down.
    const Case cases[] = {{0, 0, Band::Corner},   {3, 3, Band::Corner},  {29, 19, Band::Corner},
                          {26, 16, Band::Corner}, {0, 19, Band::Corner}, {4, 0, Band::Edge},
                          {27, 10, Band::Edge},   {15, 2, Band::Edge},   {4, 4, Band::Middle},
                          {25, 15, Band::Middle}, {15, 10, Band::Middle}};
    for (const Case& c : cases)
        EXPECT_EQ(band_of(surface.row(c.y)[c.x]), c.band) << c.x << "," << c.y;
}

TEST(ColorWidget, FillsWithItsColourInFiveSixFive) {
    test::BoundRoot tree(u"Color", 4, 2);
    platform::Surface surface = platform::Surface::create_memory(4, 2);
    Canvas canvas = Canvas::over(surface);
    auto& plain = tree.get<ColorWidget>(u"plain");
    auto& set = tree.get<ColorWidget>(u"set");
    plain.draw(canvas, Point{0, 0});
    // Masking bit 5, the lowest green bit, keeps the check independent of how green is widened to
    // six bits; 0xF81F is full red and blue with no green.
    EXPECT_EQ(surface.row(0)[0] & ~0x20, 0xF81F);  // magenta when the skin gives none
    set.draw(canvas, Point{0, 0});
    // Expects 8-bit channels 0x10, 0x20, 0x30 cut to 5, 6 and 5 bits: 2 << 11 | 8 << 5 | 6, which
    // is 0x1106, read at the corner opposite the first check.
    EXPECT_EQ(surface.row(1)[3] & ~0x20, (0x10 >> 3) << 11 | (0x20 >> 2) << 5 | (0x30 >> 3));
}

}  // namespace
}  // namespace parlex
