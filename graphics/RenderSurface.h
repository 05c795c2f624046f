#pragma once

#include <cstdint>

#include "graphics/Canvas.h"
#include "graphics/DrawMode.h"

namespace parlex {

// An off-screen picture that widgets and the application keep as a cache:
// a canvas over a memory surface that it owns and covers completely. The
// sum of all render surfaces' areas is kept process-wide, so the frame-time
// display can show how much memory the caches hold.
class RenderSurface {
public:
    RenderSurface() = default;
    RenderSurface(int width, int height);
    ~RenderSurface();
    RenderSurface(const RenderSurface&) = delete;
    RenderSurface& operator=(const RenderSurface&) = delete;

    // Gives the surface a new size (its pixels are lost); false when the size
    // is unchanged. Resizing while a clip is in effect is a fatal error.
    bool recreate(int width, int height);

    // Trades pixels with the other surface. Neither may be clipped.
    void swap(RenderSurface& other);

    // Copies the whole surface to the target at the position (in the
    // target canvas's coordinates), clipped to the target canvas.
    void draw_onto(Canvas& target, Point position, const DrawMode& mode) const;
    void draw_scaled_onto(Canvas& target, const Rect& destination, const Rect& source, const DrawMode& mode) const;

    // (0, 0) when there is no surface.
    Size size() const { return Size{m_surface.width(), m_surface.height()}; }
    Canvas& canvas() { return m_canvas; }
    const Canvas& canvas() const { return m_canvas; }
    platform::Surface& surface() { return m_surface; }
    const platform::Surface& surface() const { return m_surface; }

    // The pixels held by all render surfaces of the process.
    static std::int64_t pixel_count();

private:
    platform::Surface m_surface;
    Canvas m_canvas;
};

}  // namespace parlex
