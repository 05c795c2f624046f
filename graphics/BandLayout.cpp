/*
 * Lays out one axis of a guided picture as at most three clipped destination runs: split_bands
 * shares the extent between the bands, and layout_axis places them end to end, drops runs outside
 * the clip and advances each kept run's source by what clipping cut.
 */
#include "graphics/BandLayout.h"

#include <algorithm>

namespace parlex {

BandLengths split_bands(int extent, int start, int end) {
    BandLengths bands;
    // A zero or negative extent returns all bands at zero, so layout_axis draws nothing.
    if (extent <= 0)
        return bands;
    if (start + end < extent) {
        bands.start = start;
        bands.end = end;
        bands.middle = extent - start - end;
        return bands;
    }
    // The borders don't fit. For example, extent 10 with start 8 and end 8 gives half 5 and end
    // budget 4, so end is 4, start is 5 and middle is 1.
    int half = extent / 2;
    int end_budget = (extent - 1) / 2 + (start < half ? half - start : 0);
    bands.end = std::min(end, end_budget);
    bands.start = std::min(start, half) + (end < end_budget ? end_budget - end : 0);
    bands.middle = extent - bands.start - bands.end;
    return bands;
}

AxisRuns layout_axis(int position, int extent, const std::array<int, 4>& guides, int clip_begin, int clip_end) {
    AxisRuns result;
    BandLengths bands = split_bands(extent, guides[1] - guides[0], guides[3] - guides[2]);
    int period = guides[2] - guides[1];
    BandRun all[3] = {
        {position, bands.start, guides[0], false, 0, 0},
        {position + bands.start, bands.middle, guides[1], true, guides[1], guides[2]},
        {position + bands.start + bands.middle, bands.end, guides[3] - bands.end, false, 0, 0},
    };
    for (BandRun run : all) {
        // A middle band without source pixels has nothing to repeat.
        if (run.wrapped && period <= 0)
            continue;
        int begin = std::max(run.destination, clip_begin);
        int finish = std::min(run.destination + run.length, clip_end);
        if (finish <= begin)
            continue;
        int cut = begin - run.destination;
        // A wrapped run's source stays within its period: cutting 7 pixels off a period of 3
        // advances it by 1.
        run.source += run.wrapped ? cut % period : cut;
        run.destination = begin;
        run.length = finish - begin;
        result.runs[static_cast<std::size_t>(result.count++)] = run;
    }
    return result;
}

}  // namespace parlex
