#include "graphics/Bitmap.h"

#include <cstring>

#include "graphics/BandLayout.h"
#include "graphics/OpaqueCopyMode.h"

namespace parlex {

namespace {

// The guides must rise along each axis and stay inside the bitmap once
// shifted back to bitmap pixels; anything else would read outside it.
bool guides_fit(const std::array<int, 4>& g, int shift, int limit) {
    return g[0] >= 0 && g[0] <= g[1] && g[1] <= g[2] && g[2] <= g[3] && (g[3] == 0 || ((g[3] - 1) >> shift) < limit);
}

}  // namespace

Bitmap::Bitmap(std::u16string name, platform::Surface surface, int density_shift)
    : m_name(std::move(name)), m_surface(std::move(surface)), m_density_shift(density_shift) {}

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

    // Under the opaque copy a drawn row depends on its source row alone, and
    // the rows of the middle band repeat with its period. So only the first
    // period of that band is drawn from the bitmap; the later rows copy rows
    // already drawn, which are still in the cache. When the runs cover whole
    // surface rows, the drawn rows form one block that is copied in doubling
    // steps, a few block moves for a full-screen background.
    bool replicate = dynamic_cast<const OpaqueCopyMode*>(&mode) != nullptr && surface.pixels() != m_surface.pixels();
    bool whole_rows = false;
    if (replicate && columns.count > 0) {
        int end = columns.runs[0].destination;
        bool adjacent = true;
        for (int c = 0; c < columns.count; ++c) {
            const BandRun& run = columns.runs[static_cast<std::size_t>(c)];
            adjacent = adjacent && run.destination == end;
            end = run.destination + run.length;
        }
        whole_rows = adjacent && columns.runs[0].destination == 0 && static_cast<long long>(end) * 2 == surface.pitch();
    }
    for (int r = 0; r < rows.count; ++r) {
        const BandRun& band_row = rows.runs[static_cast<std::size_t>(r)];
        int period = band_row.wrap_end - band_row.wrap_start;
        int source_y = band_row.source;
        if (replicate && band_row.wrapped && period > 0 && band_row.length > period) {
            int first = band_row.destination;
            draw_rows(surface, first, period, source_y, band_row, columns, scale_shift, mode);
            if (whole_rows) {
                repeat_in_doubling_blocks(surface.row(first), static_cast<std::size_t>(surface.pitch()), period,
                                          band_row.length);
            } else {
                for (int done = period; done < band_row.length; ++done) {
                    Pixel* destination_row = surface.row(first + done);
                    const Pixel* earlier = surface.row(first + done - period);
                    for (int c = 0; c < columns.count; ++c) {
                        const BandRun& run = columns.runs[static_cast<std::size_t>(c)];
                        std::memcpy(destination_row + run.destination, earlier + run.destination,
                                    static_cast<std::size_t>(run.length) * sizeof(Pixel));
                    }
                }
            }
            continue;
        }
        draw_rows(surface, band_row.destination, band_row.length, source_y, band_row, columns, scale_shift, mode);
    }
}

void Bitmap::draw_rows(platform::Surface& surface, int first, int count, int source_y, const BandRun& band_row,
                       const AxisRuns& columns, int scale_shift, const DrawMode& mode) const {
    int period = band_row.wrap_end - band_row.wrap_start;
    for (int i = 0; i < count; ++i) {
        const Pixel* source_row = m_surface.row(source_y >> scale_shift);
        Pixel* destination_row = surface.row(first + i);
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

}  // namespace parlex
