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
