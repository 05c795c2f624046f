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

using platform::intersect;
using platform::unite;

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
