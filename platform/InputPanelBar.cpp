#include "platform/InputPanelBar.h"

#include <algorithm>
#include <array>

namespace parlex::platform::InputPanelBar {

namespace {

// The bar's height in units, and the pictogram's drawing in units: a
// rounded outline around two rows of keys and a bottom row of a key, the
// space bar and a key.
constexpr int bar_units = 26;
constexpr int pictogram_width = 22;
constexpr int pictogram_height = 14;
constexpr int corner_radius = 2;
constexpr std::array<Rect, 13> keys{{
    {2, 3, 2, 2}, {6, 3, 2, 2}, {10, 3, 2, 2}, {14, 3, 2, 2}, {18, 3, 2, 2},
    {2, 6, 2, 2}, {6, 6, 2, 2}, {10, 6, 2, 2}, {14, 6, 2, 2}, {18, 6, 2, 2},
    {2, 9, 2, 2}, {6, 9, 10, 2}, {18, 9, 2, 2},
}};

int scale(int dpi) { return dpi < 97 ? 1 : 2; }

// Whether the middle of the pixel (x, y) lies in a rectangle of the size
// whose corners are rounded by the radius.
bool in_rounded(int x, int y, int width, int height, int radius) {
    if (x < 0 || y < 0 || x >= width || y >= height)
        return false;
    // Twice the coordinates keep the pixel's middle in whole numbers.
    int px = 2 * x + 1;
    int py = 2 * y + 1;
    int cx = std::clamp(px, 2 * radius, 2 * (width - radius));
    int cy = std::clamp(py, 2 * radius, 2 * (height - radius));
    int dx = px - cx;
    int dy = py - cy;
    return dx * dx + dy * dy <= 4 * radius * radius;
}

void paint_outline(Surface& screen, Rect at, int unit) {
    int radius = corner_radius * unit;
    int top = std::max(0, at.y);
    int bottom = std::min(screen.height(), at.y + at.height);
    int left = std::max(0, at.x);
    int right = std::min(screen.width(), at.x + at.width);
    for (int sy = top; sy < bottom; ++sy) {
        std::uint16_t* row = screen.row(sy);
        int y = sy - at.y;
        for (int sx = left; sx < right; ++sx) {
            int x = sx - at.x;
            if (in_rounded(x, y, at.width, at.height, radius) &&
                !in_rounded(x - unit, y - unit, at.width - 2 * unit, at.height - 2 * unit, radius - unit))
                row[sx] = pictogram_colour;
        }
    }
}

}  // namespace

int height(int dpi) { return bar_units * scale(dpi); }

Rect pictogram_rect(Rect bar, int dpi) {
    int unit = scale(dpi);
    int width = pictogram_width * unit;
    int height = pictogram_height * unit;
    return Rect{bar.x + (bar.width - width) / 2, bar.y + (bar.height - height + 1) / 2, width, height};
}

namespace {

void draw_bar(Surface& screen, Rect bar, int dpi) {
    screen.fill(bar, band_colour);
    screen.fill(Rect{bar.x, bar.y, bar.width, std::min(bar.height, 1)}, hairline_colour);

    int unit = scale(dpi);
    Rect pictogram = pictogram_rect(bar, dpi);
    paint_outline(screen, pictogram, unit);
    for (const Rect& key : keys)
        screen.fill(Rect{pictogram.x + key.x * unit, pictogram.y + key.y * unit, key.width * unit, key.height * unit},
                    pictogram_colour);
}

}  // namespace

void paint(Surface& screen, Rect bar, int dpi) {
    // The bar is painted over every frame shown while the user types, and
    // looks the same each time: it is drawn once for its size and copied.
    static Surface picture;
    static int picture_dpi = 0;
    if (picture.width() != bar.width || picture.height() != bar.height || picture_dpi != dpi) {
        picture = Surface::create_memory(bar.width, bar.height);
        picture_dpi = dpi;
        draw_bar(picture, Rect{0, 0, bar.width, bar.height}, dpi);
    }
    Rect shown = intersect(bar, Rect{0, 0, screen.width(), screen.height()});
    for (int y = shown.y; y < shown.bottom(); ++y)
        std::copy_n(picture.row(y - bar.y) + (shown.x - bar.x), shown.width, screen.row(y) + shown.x);
}

}  // namespace parlex::platform::InputPanelBar
