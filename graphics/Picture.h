#pragma once

#include <memory>

#include "graphics/Bitmap.h"

namespace parlex {

// A rectangle of a shared bitmap with its guides, as a skin's picture node
// yields it. The guides are in bitmap coordinates shifted left by the
// skin's scale shift, and the size is the distance from the first guide
// point to the last.
struct Picture {
    std::shared_ptr<Bitmap> bitmap;
    GuidePoints guides{};
    int scale_shift = 0;
    Size size;
    // A byte a skin's picture value carries along; drawing does not read it.
    int flag = 0;

    bool empty() const { return !bitmap || size.width <= 0 || size.height <= 0; }
    // Fills the rectangle of the position and size with the picture.
    void draw(Canvas& target, Point position, Size extent, const DrawMode& mode) const {
        if (bitmap)
            bitmap->draw(target, position, extent, guides, scale_shift, mode);
    }
};

}  // namespace parlex
