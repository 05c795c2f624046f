#pragma once

#include <string_view>

namespace parlex {

// How a widget sits in its parent along one axis; the values are the
// indexes of the anchor words of the property table.
enum class AnchorMode : int {
    MinSide = 0,         // keep the preferred extent at the min margin
    BothSide = 1,        // stretch between the two margins
    MaxSide = 2,         // keep the preferred extent at the max margin
    Ratio = 3,           // keep the preferred extent at the min margin, both margins count
    Center = 4,          // keep the preferred extent, centred between the margins
    MinSideNoSize = 5,   // as MinSide, but never grows the parent nor is shrunk to fit
    MaxSideNoSize = 6,   // as MaxSide, with the same two exceptions
};

// The mode an anchor word names exactly; BothSide for anything else, the
// empty text included.
AnchorMode parse_anchor_mode(std::u16string_view text);
// "MIN_SIDE", "BOTH_SIDE", ...
std::u16string_view anchor_mode_name(AnchorMode mode);

// The per-axis placing rules, with a the margin toward the min edge and k
// the one toward the max edge. Tables share them with the plain layout.

// The parent extent a child of preferred extent `preferred` needs.
int required_extent(AnchorMode mode, int a, int preferred, int k);
// The extent a child of preferred extent `preferred` gets in a parent of
// extent `parent`; never negative.
int child_extent(AnchorMode mode, int a, int preferred, int k, int parent);
// The distance of a child of extent `extent` from the parent's min edge.
int child_offset(AnchorMode mode, int a, int extent, int k, int parent);

}  // namespace parlex
