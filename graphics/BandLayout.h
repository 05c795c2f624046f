#pragma once

#include <array>

namespace parlex {

// How many destination pixels each band of one axis gets.
struct BandLengths {
    int start = 0;
    int middle = 0;
    int end = 0;
    bool operator==(const BandLengths&) const = default;
};

// One run of destination pixels of an axis and where its source starts.
// A wrapped run repeats the source between wrap_start and wrap_end.
struct BandRun {
    int destination = 0;   // first destination coordinate
    int length = 0;
    int source = 0;        // scaled source coordinate of the first pixel
    bool wrapped = false;
    int wrap_start = 0;
    int wrap_end = 0;
};

struct AxisRuns {
    std::array<BandRun, 3> runs{};
    int count = 0;
};

// Shares a destination extent between bands of source lengths start,
// middle and end. When both borders fit, the middle takes the rest; when
// they do not, the borders share the extent and the middle keeps a pixel.
BandLengths split_bands(int extent, int start, int end);

// The runs of one axis after clipping to [clip_begin, clip_end): the guides
// g0-g3 are scaled source coordinates. Pixels cut off the front advance the
// source of the runs they belong to, so the middle band starts at the
// phase of the cut, and the end band shows the last pixels of its source.
AxisRuns layout_axis(int position, int extent, const std::array<int, 4>& guides, int clip_begin, int clip_end);

}  // namespace parlex
