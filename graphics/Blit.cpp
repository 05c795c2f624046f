#include "graphics/Blit.h"

#include "graphics/ColourFillMode.h"
#include "graphics/FadeMode.h"

namespace parlex {

namespace {

Rect surface_rect(const platform::Surface& surface) { return Rect{0, 0, surface.width(), surface.height()}; }

bool inside(const Rect& inner, const Rect& outer) {
    return inner.x >= outer.x && inner.y >= outer.y && inner.right() <= outer.right() &&
           inner.bottom() <= outer.bottom();
}

// True when the rows of the rectangle follow each other without padding in
// the surface, so the whole rectangle is one run of pixels.
bool rows_contiguous(const platform::Surface& surface, const Rect& rect) {
    return rect.height > 1 && static_cast<long long>(rect.width) * 2 == surface.pitch();
}

bool overlapping(const Pixel* a, const Pixel* b, std::ptrdiff_t count) { return a < b + count && b < a + count; }

}  // namespace

void blit(platform::Surface& destination, int x, int y, int width, int height, const platform::Surface& source,
          int source_x, int source_y, const Rect& clip, const DrawMode& mode) {
    if (width < 1 || height < 1 || source_x < 0 || source_y < 0)
        return;
    if (destination.empty() || source.empty() || !inside(Rect{source_x, source_y, width, height}, surface_rect(source)))
        return;
    Rect drawn = intersect(intersect(Rect{x, y, width, height}, clip), surface_rect(destination));
    if (drawn.empty())
        return;
    source_x += drawn.x - x;
    source_y += drawn.y - y;
    // Every row form works pixel by pixel, so rectangles whose rows are
    // back to back in both surfaces (whole frames, full-width caches) take
    // one call over all their pixels: no per-row call, no per-row loop
    // start-up and, for the copy, one block move the C library streams.
    if (rows_contiguous(destination, drawn) && rows_contiguous(source, Rect{source_x, source_y, drawn.width, drawn.height})) {
        Pixel* begin = destination.row(drawn.y) + drawn.x;
        const Pixel* from = source.row(source_y) + source_x;
        std::ptrdiff_t count = static_cast<std::ptrdiff_t>(drawn.width) * drawn.height;
        if (!overlapping(begin, from, count)) {
            mode.row(begin, begin + count, from);
            return;
        }
    }
    for (int row = 0; row < drawn.height; ++row) {
        Pixel* begin = destination.row(drawn.y + row) + drawn.x;
        mode.row(begin, begin + drawn.width, source.row(source_y + row) + source_x);
    }
}

void scaled_blit(platform::Surface& destination, const Rect& destination_rect, const platform::Surface& source,
                 const Rect& source_rect, const Rect& clip, const DrawMode& mode) {
    if (destination_rect.empty() || source_rect.empty() || source_rect.x < 0 || source_rect.y < 0)
        return;
    // The steps keep every source position inside the source rectangle, so
    // the rectangle itself must lie inside the source surface.
    if (destination.empty() || source.empty() || !inside(source_rect, surface_rect(source)))
        return;
    Rect drawn = intersect(intersect(destination_rect, clip), surface_rect(destination));
    if (drawn.empty())
        return;
    int step_x = static_cast<int>((static_cast<long long>(source_rect.width) * 1024) / destination_rect.width);
    int step_y = static_cast<int>((static_cast<long long>(source_rect.height) * 1024) / destination_rect.height);
    int start_x = (source_rect.x << 10) + (drawn.x - destination_rect.x) * step_x;
    int position_y = (source_rect.y << 10) + (drawn.y - destination_rect.y) * step_y;
    for (int row = 0; row < drawn.height; ++row) {
        Pixel* begin = destination.row(drawn.y + row) + drawn.x;
        mode.stretched_row(begin, begin + drawn.width, source.row(position_y >> 10), start_x, step_x);
        position_y += step_y;
    }
}

void fill(platform::Surface& surface, const Rect& rect, const Rect& clip, const DrawMode& mode) {
    if (surface.empty())
        return;
    Rect drawn = intersect(intersect(rect, clip), surface_rect(surface));
    if (drawn.empty())
        return;
    if (rows_contiguous(surface, drawn)) {
        Pixel* begin = surface.row(drawn.y) + drawn.x;
        mode.row(begin, begin + static_cast<std::ptrdiff_t>(drawn.width) * drawn.height, begin);
        return;
    }
    for (int row = 0; row < drawn.height; ++row) {
        Pixel* begin = surface.row(drawn.y + row) + drawn.x;
        mode.row(begin, begin + drawn.width, begin);
    }
}

void fill_canvas_with_colour(Canvas& canvas, const Rect& rect, std::uint8_t red, std::uint8_t green,
                             std::uint8_t blue) {
    if (!canvas.surface)
        return;
    ColourFillMode mode(platform::rgb565(red, green, blue));
    fill(*canvas.surface, Rect{canvas.x + rect.x, canvas.y + rect.y, rect.width, rect.height}, canvas.area(), mode);
}

void fill_canvas_with_fade(Canvas& canvas, int level) {
    if (!canvas.surface)
        return;
    FadeMode mode(level);
    fill(*canvas.surface, canvas.area(), canvas.area(), mode);
}

}  // namespace parlex
