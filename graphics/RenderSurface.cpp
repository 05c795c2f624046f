/*
 * Owns a memory surface and a canvas over it, and keeps a process-wide atomic total of all render
 * surfaces' pixel areas. Recreating a surface and destroying one each take the old area off the
 * total, and recreating adds the new area. A swap leaves the total alone but remakes both canvases
 * so each covers its own surface again. Copies out go through blit or scaled_blit, clipped to the
 * target canvas.
 */
#include "graphics/RenderSurface.h"

#include <atomic>
#include <utility>

#include "graphics/Blit.h"
#include "runtime/Log.h"

namespace parlex {

namespace {

std::atomic<std::int64_t> g_pixel_count{0};

std::int64_t area(const platform::Surface& surface) {
    return static_cast<std::int64_t>(surface.width()) * surface.height();
}

}  // namespace

RenderSurface::RenderSurface(int width, int height) { recreate(width, height); }

RenderSurface::~RenderSurface() { g_pixel_count -= area(m_surface); }

bool RenderSurface::recreate(int width, int height) {
    // A surface with no pixels is (0, 0), whichever extent was not positive.
    if (width <= 0 || height <= 0)
        width = height = 0;
    Size current = size();
    if (width == current.width && height == current.height)
        return false;
    // This is checked before anything changes, so a fatal resize never leaves the total or the
    // canvas half updated.
    if (m_canvas.clipped)
        fatal_error("RenderSurface::recreate", "Clip is in effect, cannot resize");
    g_pixel_count -= area(m_surface);
    m_surface = platform::Surface::create_memory(width, height);
    m_canvas = Canvas::over(m_surface);
    g_pixel_count += area(m_surface);
    return true;
}

void RenderSurface::swap(RenderSurface& other) {
    if (m_canvas.clipped || other.m_canvas.clipped)
        fatal_error("RenderSurface::swap", "Clip is in effect, cannot swap");
    std::swap(m_surface, other.m_surface);
    // Each canvas refers to a surface, so after the trade each must be remade over its own
    // surface.
    m_canvas = Canvas::over(m_surface);
    other.m_canvas = Canvas::over(other.m_surface);
}

void RenderSurface::draw_onto(Canvas& target, Point position, const DrawMode& mode) const {
    if (!target.surface || m_surface.empty())
        return;
    // The position is relative to the canvas, so the canvas origin is added before clipping to its
    // area.
    blit(*target.surface, target.x + position.x, target.y + position.y, m_surface.width(), m_surface.height(),
         m_surface, 0, 0, target.area(), mode);
}

void RenderSurface::draw_scaled_onto(Canvas& target, const Rect& destination, const Rect& source,
                                     const DrawMode& mode) const {
    if (!target.surface || m_surface.empty())
        return;
    Rect placed{target.x + destination.x, target.y + destination.y, destination.width, destination.height};
    scaled_blit(*target.surface, placed, m_surface, source, target.area(), mode);
}

std::int64_t RenderSurface::pixel_count() { return g_pixel_count.load(); }

}  // namespace parlex
