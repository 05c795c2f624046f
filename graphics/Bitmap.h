#pragma once

#include <array>
#include <string>

#include "graphics/Canvas.h"
#include "graphics/DrawMode.h"

namespace parlex {

// The four guide points of a picture, in scaled bitmap coordinates. On each
// axis they cut the picture into a start band [g0, g1), a middle band
// [g1, g2) that repeats to fill any size, and an end band [g2, g3).
using GuidePoints = std::array<Point, 4>;

struct BandRun;
struct AxisRuns;

// The pixels of one bitmap file of a skin, shared by every picture and
// widget that uses them.
class Bitmap {
public:
    // density_shift is the scale shift the pixels were made for: 1 for art
    // drawn at twice the size for 192-dpi screens.
    Bitmap(std::u16string name, platform::Surface surface, int density_shift = 0);
    virtual ~Bitmap();
    Bitmap(const Bitmap&) = delete;
    Bitmap& operator=(const Bitmap&) = delete;

    virtual Size size() const;
    // The path the bitmap was loaded from, without ".bmp".
    virtual const std::u16string& name() const;
    virtual const platform::Surface& surface() const;
    int density_shift() const { return m_density_shift; }
    // Draws the picture given by the guides so that it fills the rectangle
    // of the position and size (in canvas coordinates), borders once and the
    // middle band repeated; with scale shift 1 every bitmap pixel covers
    // two by two screen pixels. Guides that do not lie inside the bitmap in
    // order draw nothing.
    virtual void draw(Canvas& target, Point position, Size size, const GuidePoints& guides, int scale_shift,
                      const DrawMode& mode) const;

private:
    // Draws count destination rows from the first, the first taking the
    // scaled source row source_y, with the column runs of one draw.
    void draw_rows(platform::Surface& surface, int first, int count, int source_y, const BandRun& band_row,
                   const AxisRuns& columns, int scale_shift, const DrawMode& mode) const;

    std::u16string m_name;
    platform::Surface m_surface;
    int m_density_shift = 0;
};

}  // namespace parlex
