#pragma once

#include <cstdint>

#include "platform/Surface.h"
#include "platform/WindowTypes.h"

namespace parlex {

using Pixel = std::uint16_t;
using Rect = platform::Rect;
using Point = platform::Point;

struct Size {
    int width = 0;
    int height = 0;
    bool operator==(const Size&) const = default;
};

// The intersection of two rectangles; an empty rectangle has width or height 0.
inline Rect intersect(const Rect& a, const Rect& b) {
    int x0 = a.x > b.x ? a.x : b.x;
    int y0 = a.y > b.y ? a.y : b.y;
    int x1 = a.right() < b.right() ? a.right() : b.right();
    int y1 = a.bottom() < b.bottom() ? a.bottom() : b.bottom();
    if (x1 <= x0 || y1 <= y0)
        return Rect{x0, y0, 0, 0};
    return Rect{x0, y0, x1 - x0, y1 - y0};
}

// A view onto a surface. Widgets draw through a canvas so that they never
// need to know where their area sits in the surface, and a clipping widget
// can narrow the view for the time it draws its children.
struct Canvas {
    int x = 0;            // origin of the view in the surface
    int y = 0;
    int width = 0;        // extent of the view
    int height = 0;
    bool clipped = false; // set while a clipping widget restricts the view
    platform::Surface* surface = nullptr;  // the pixels; not owned

    // A canvas covering the whole surface.
    static Canvas over(platform::Surface& target) {
        return Canvas{0, 0, target.width(), target.height(), false, &target};
    }
    // The view in surface coordinates, cut to the surface itself.
    Rect area() const {
        if (!surface)
            return Rect{};
        return intersect(Rect{x, y, width, height}, Rect{0, 0, surface->width(), surface->height()});
    }
};

}  // namespace parlex
