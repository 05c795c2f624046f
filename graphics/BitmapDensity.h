#pragma once

#include <cstdint>

namespace parlex {

// A skin's bitmaps come in one set per screen density, made from the same
// art. Each bitmap records in its header's resolution fields the density it
// was made for, so the loader can tell art drawn at twice the size (read one
// pixel per screen pixel on a 192-dpi screen) from art that must be doubled.

// Dots per metre written for art made at scale shift 0 (96 dots per inch);
// art made for scale shift s records this shifted left by s.
inline constexpr std::uint32_t base_dots_per_metre = 3780;
// 192 dots per inch is 7559 dots per metre; a little below it still counts,
// so other tools that round the figure differently are read the same way.
inline constexpr std::uint32_t dense_dots_per_metre = 7500;

constexpr std::uint32_t dots_per_metre_for(int scale_shift) { return base_dots_per_metre << scale_shift; }

// The scale shift a bitmap's pixels were made for: 1 at 192 dpi or more,
// the same rule that gives a screen its scale shift.
constexpr int density_shift_of(std::uint32_t dots_per_metre) {
    return dots_per_metre >= dense_dots_per_metre ? 1 : 0;
}

}  // namespace parlex
