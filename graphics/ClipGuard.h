#pragma once

#include "graphics/Canvas.h"

namespace parlex {

// Narrows a canvas to a rectangle for as long as the guard lives, and puts
// the canvas back as it was afterwards. A canvas's origin is its view's
// corner, so a rectangle whose corner falls outside the current view moves
// the origin too: `shift` is what to add to positions meant for the
// unnarrowed canvas.
class ClipGuard {
public:
    // `rect` is in the canvas's own coordinates.
    ClipGuard(Canvas& canvas, const Rect& rect) : m_canvas(canvas), m_saved(canvas) {
        Rect wanted{canvas.x + rect.x, canvas.y + rect.y, rect.width, rect.height};
        Rect view = intersect(Rect{canvas.x, canvas.y, canvas.width, canvas.height}, wanted);
        m_shift = Point{canvas.x - view.x, canvas.y - view.y};
        canvas.x = view.x;
        canvas.y = view.y;
        canvas.width = view.width;
        canvas.height = view.height;
        canvas.clipped = true;
    }
    ~ClipGuard() { m_canvas = m_saved; }
    ClipGuard(const ClipGuard&) = delete;
    ClipGuard& operator=(const ClipGuard&) = delete;

    Point shift() const { return m_shift; }
    // True when nothing of the canvas is left to draw on.
    bool empty() const { return m_canvas.width <= 0 || m_canvas.height <= 0; }

private:
    Canvas& m_canvas;
    Canvas m_saved;
    Point m_shift;
};

}  // namespace parlex
