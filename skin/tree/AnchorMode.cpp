/*
 * Maps anchor words to modes and back by their position in anchor_mode_names(), and computes the
 * per-axis placing numbers: the parent extent a child needs, the extent it gets and its offset
 * from the min edge.
 */
#include "skin/tree/AnchorMode.h"

#include <algorithm>

#include "skin/file/PropertyTable.h"

namespace parlex {

AnchorMode parse_anchor_mode(std::u16string_view text) {
    auto names = anchor_mode_names();
    auto found = std::find(names.begin(), names.end(), text);
    if (found == names.end())
        return AnchorMode::BothSide;
    // The position in the name list becomes the mode, so a match at index 2 gives MaxSide.
    return static_cast<AnchorMode>(found - names.begin());
}

std::u16string_view anchor_mode_name(AnchorMode mode) {
    return anchor_mode_names()[static_cast<std::size_t>(mode)];
}

// With a=4, preferred=10, k=6: BothSide, Ratio and Center need 20, MinSide 14, MaxSide 16, and the
// NoSize modes 0.
int required_extent(AnchorMode mode, int a, int preferred, int k) {
    switch (mode) {
    case AnchorMode::MinSide: return a + preferred;
    case AnchorMode::MaxSide: return preferred + k;
    case AnchorMode::MinSideNoSize:
    case AnchorMode::MaxSideNoSize: return 0;
    case AnchorMode::BothSide:
    case AnchorMode::Ratio:
    case AnchorMode::Center: break;
    }
    return a + preferred + k;
}

int child_extent(AnchorMode mode, int a, int preferred, int k, int parent) {
    int available = parent - a - k;
    if (mode == AnchorMode::MinSide)
        available = parent - a;
    else if (mode == AnchorMode::MaxSide)
        available = parent - k;
    // With parent=100, a=10, k=20: BothSide gets 70 whatever it prefers, while MinSide preferring
    // 120 is cut to 90; NoSize modes keep their preferred extent even past the parent.
    int wanted = mode == AnchorMode::BothSide ? parent - a - k : preferred;
    bool no_size = mode == AnchorMode::MinSideNoSize || mode == AnchorMode::MaxSideNoSize;
    int extent = no_size ? wanted : std::min(wanted, available);
    return std::max(extent, 0);
}

int child_offset(AnchorMode mode, int a, int extent, int k, int parent) {
    switch (mode) {
    case AnchorMode::MaxSide:
    // With parent=100, extent=30, k=20 the offset is 50; it never goes below 0.
    case AnchorMode::MaxSideNoSize: return std::max(parent - extent - k, 0);
    case AnchorMode::Center: {
        // Both halves truncate toward zero, as C++ division does.
        int t = (parent - a - k) / 2 - extent / 2;
        return t > 0 ? a + t : a;
    }
    case AnchorMode::MinSide:
    case AnchorMode::BothSide:
    case AnchorMode::Ratio:
    case AnchorMode::MinSideNoSize: break;
    }
    return a;
}

}  // namespace parlex
