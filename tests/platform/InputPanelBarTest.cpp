#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/InputPanelBar.h"

namespace parlex::platform {
namespace {

// The bar at 96 and 192 dpi: a band of one tone under a hairline, and the
// pictogram in sharp pixels of its one colour, centred, mirror-symmetric,
// and twice the size at twice the density.
TEST(InputPanelBarTest, TheBandHoldsACentredSharpPictogramAtTheScreensDensity) {
    for (std::uint16_t colour : {InputPanelBar::band_colour, InputPanelBar::hairline_colour,
                                 InputPanelBar::pictogram_colour}) {
        int red = colour >> 11;
        int green = (colour >> 5) & 0x3F;
        EXPECT_LE(std::abs((green << 2 | green >> 4) - (red << 3 | red >> 2)), 2) << "the screen shows no tint";
        EXPECT_EQ(colour & 0x1F, red);
    }
    struct Case {
        int dpi;
        int height;
        Rect pictogram;  // on a 240-pixel-wide bar at the top of the surface
    };
    for (const Case& c : {Case{96, 26, Rect{109, 6, 22, 14}}, Case{192, 52, Rect{98, 12, 44, 28}}}) {
        SCOPED_TRACE(c.dpi);
        ASSERT_EQ(InputPanelBar::height(c.dpi), c.height);
        Rect bar{0, 0, 240, c.height};
        ASSERT_EQ(InputPanelBar::pictogram_rect(bar, c.dpi), c.pictogram);
        Surface screen = Surface::create_memory(240, c.height + 4);
        screen.fill(Rect{0, 0, 240, c.height + 4}, 0x1234);
        InputPanelBar::paint(screen, bar, c.dpi);

        Rect found{240, c.height, 0, 0};  // the pictogram's pixels' bounds, as left, top, right, bottom
        int stray = 0;
        for (int y = 0; y < c.height; ++y) {
            for (int x = 0; x < 240; ++x) {
                std::uint16_t pixel = screen.pixel(x, y);
                if (y == 0) {
                    stray += pixel != InputPanelBar::hairline_colour;
                } else if (pixel == InputPanelBar::pictogram_colour) {
                    found = Rect{std::min(found.x, x), std::min(found.y, y), std::max(found.width, x + 1),
                                 std::max(found.height, y + 1)};
                    stray += screen.pixel(2 * c.pictogram.x + c.pictogram.width - 1 - x, y) != pixel;
                } else {
                    stray += pixel != InputPanelBar::band_colour;
                }
            }
        }
        EXPECT_EQ(stray, 0) << "the hairline, the band's tone and the pictogram's one colour, mirrored about the middle";
        EXPECT_EQ(found, (Rect{c.pictogram.x, c.pictogram.y, c.pictogram.right(), c.pictogram.bottom()}));
        EXPECT_NE(screen.pixel(c.pictogram.x, c.pictogram.y), InputPanelBar::pictogram_colour)
            << "the outline's corners are rounded";
        EXPECT_EQ(screen.pixel(0, c.height), 0x1234) << "nothing is drawn below the bar";
    }
}

}  // namespace
}  // namespace parlex::platform
