#pragma once

namespace parlex {

// What a widget asks of its parent along one axis: the extent it would like
// and the extent it cannot do with less of. A cache whose preferred value is
// -1 has not been measured since something under it changed.
struct MeasurePair {
    int preferred = -1;
    int minimum = 0;

    bool stale() const { return preferred == -1; }
    bool operator==(const MeasurePair&) const = default;
};

}  // namespace parlex
