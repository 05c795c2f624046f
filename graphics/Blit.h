#pragma once

#include "graphics/Canvas.h"
#include "graphics/DrawMode.h"

namespace parlex {

// The clipped pixel primitives. Each resolves its clipping once per call
// and then runs one row operation of the mode per row.

// Copies width x height pixels from (source_x, source_y) of the source to
// (x, y) of the destination, inside the clip rectangle. A source rectangle
// that reaches outside the source surface draws nothing at all.
void blit(platform::Surface& destination, int x, int y, int width, int height, const platform::Surface& source,
          int source_x, int source_y, const Rect& clip, const DrawMode& mode);

// Scales the source rectangle onto the destination rectangle with steps of
// source extent * 1024 / destination extent per axis.
void scaled_blit(platform::Surface& destination, const Rect& destination_rect, const platform::Surface& source,
                 const Rect& source_rect, const Rect& clip, const DrawMode& mode);

// Runs the mode over the rectangle's destination pixels alone. The rows are
// passed as their own source, so a mode that reads one changes nothing.
void fill(platform::Surface& surface, const Rect& rect, const Rect& clip, const DrawMode& mode);

// The rectangle is in canvas coordinates and cut to the canvas.
void fill_canvas_with_colour(Canvas& canvas, const Rect& rect, std::uint8_t red, std::uint8_t green,
                             std::uint8_t blue);
void fill_canvas_with_fade(Canvas& canvas, int level);

}  // namespace parlex
