#include "graphics/Bitmap.h"

#include "graphics/BandLayout.h"

namespace parlex {

namespace {

// The guides must rise along each axis and stay inside the bitmap once
// shifted back to bitmap pixels; anything else would read outside it.
bool guides_fit(const std::array<int, 4>& g, int shift, int limit) {
    return g[0] >= 0 && g[0] <= g[1] && g[1] <= g[2] && g[2] <= g[3] && (g[3] == 0 || ((g[3] - 1) >> shift) < limit);
}

}  // namespace

Bitmap::Bitmap(std::u16string name, platform::Surface surface)
    : m_name(std::move(name)), m_surface(std::move(surface)) {}

Bitmap::~Bitmap() = default;

Size Bitmap::size() const { return Size{m_surface.width(), m_surface.height()}; }

const std::u16string& Bitmap::name() const { return m_name; }

const platform::Surface& Bitmap::surface() const { return m_surface; }

void Bitmap::draw(Canvas& target, Point position, Size size, const GuidePoints& guides, int scale_shift,
                  const DrawMode& mode) const {
    if (!target.surface || m_surface.empty() || size.width <= 0 || size.height <= 0 || scale_shift < 0 ||
        scale_shift > 8)
        return;
    std::array<int, 4> gx = {guides[0].x, guides[1].x, guides[2].x, guides[3].x};
    std::array<int, 4> gy = {guides[0].y, guides[1].y, guides[2].y, guides[3].y};
    if (!guides_fit(gx, scale_shift, m_surface.width()) || !guides_fit(gy, scale_shift, m_surface.height()))
        return;
    Rect clip = target.area();
    if (clip.empty())
        return;
    AxisRuns columns = layout_axis(target.x + position.x, size.width, gx, clip.x, clip.right());
    AxisRuns rows = layout_axis(target.y + position.y, size.height, gy, clip.y, clip.bottom());
    platform::Surface& surface = *target.surface;
    for (int r = 0; r < rows.count; ++r) {
        const BandRun& band_row = rows.runs[static_cast<std::size_t>(r)];
        int period = band_row.wrap_end - band_row.wrap_start;
        int source_y = band_row.source;
        for (int i = 0; i < band_row.length; ++i) {
            const Pixel* source_row = m_surface.row(source_y >> scale_shift);
            Pixel* destination_row = surface.row(band_row.destination + i);
            for (int c = 0; c < columns.count; ++c) {
                const BandRun& run = columns.runs[static_cast<std::size_t>(c)];
                Pixel* destination = destination_row + run.destination;
                if (run.wrapped)
                    mode.wrapped_row(destination, source_row, run.source, run.length, scale_shift, run.wrap_start,
                                     run.wrap_end);
                else
                    mode.shifted_row(destination, source_row, run.source, run.length, scale_shift);
            }
            ++source_y;
            if (band_row.wrapped && source_y >= band_row.wrap_end)
                source_y -= period;
        }
    }
}

}  // namespace parlex
