/*
 * Slow per-pixel references for checking the fast row kernels. Each row function picks every
 * destination pixel's source index by offset, fixed-point step, shift or wrapping counter. It then
 * passes that source pixel and the old destination pixel through a PixelRule, and the rule
 * functions below are such rules.
 */
#include "tests/graphics/ReferenceRows.h"

namespace parlex::test {

void reference_row(const PixelRule& rule, std::vector<std::uint16_t>& destination,
                   const std::vector<std::uint16_t>& source, int source_offset) {
    for (std::size_t i = 0; i < destination.size(); ++i)
        destination[i] = rule(source.at(static_cast<std::size_t>(source_offset) + i), destination[i]);
}

void reference_stretched(const PixelRule& rule, std::vector<std::uint16_t>& destination,
                         const std::vector<std::uint16_t>& source, int start, int step) {
    for (std::size_t i = 0; i < destination.size(); ++i) {
        // Position is fixed-point with ten fraction bits and is computed in long long, so i*step
        // cannot overflow int; for example, start 512 and step 1536 read sources 0, 2 and 3.
        long long position = start + static_cast<long long>(i) * step;
        destination[i] = rule(source.at(static_cast<std::size_t>(position >> 10)), destination[i]);
    }
}

void reference_shifted(const PixelRule& rule, std::vector<std::uint16_t>& destination,
                       const std::vector<std::uint16_t>& source, int start, int shift) {
    for (std::size_t i = 0; i < destination.size(); ++i)
        destination[i] = rule(source.at(static_cast<std::size_t>((start + static_cast<int>(i)) >> shift)),
                              destination[i]);
}

void reference_wrapped(const PixelRule& rule, std::vector<std::uint16_t>& destination,
                       const std::vector<std::uint16_t>& source, int start, int shift, int wrap_start, int wrap_end) {
    int index = start;
    for (std::size_t i = 0; i < destination.size(); ++i) {
        destination[i] = rule(source.at(static_cast<std::size_t>(index >> shift)), destination[i]);
        ++index;
        // The wrap is checked after the increment, so index reaches wrap_end but is never read
        // there; with start 2, shift 0 and wrap 0 to 4, six pixels read 2, 3, 0, 1, 2, 3.
        if (index == wrap_end)
            index = wrap_start;
    }
}

std::uint16_t reference_key(std::uint16_t s, std::uint16_t d) { return s == 0xF81F ? d : s; }

std::uint16_t reference_translucent(int level, std::uint16_t s, std::uint16_t d) {
    if (s == 0xF81F)
        return d;
    if (s & 0x20)
        return s;
    // Level 1 adds a quarter of each destination channel, level 2 adds a half, and any other level
    // adds both; the masks drop bits that cross channel borders after the shift.
    unsigned kept = 0;
    if (level == 1)
        kept = (d >> 2) & 0x39E7;
    else if (level == 2)
        kept = (d >> 1) & 0x7BEF;
    else
        kept = ((d >> 2) & 0x39E7) + ((d >> 1) & 0x7BEF);
    return static_cast<std::uint16_t>(s + kept);
}

std::uint16_t reference_solid_only(std::uint16_t s, std::uint16_t d) { return (s & 0x20) ? s : d; }

std::uint16_t reference_fade(int level, std::uint16_t d) {
    // Each channel scales by level/16, rounded down; at level 8, red 31 becomes 15.
    unsigned r = (d >> 11) * static_cast<unsigned>(level) / 16;
    unsigned g = ((d >> 5) & 63) * static_cast<unsigned>(level) / 16;
    unsigned b = (d & 31) * static_cast<unsigned>(level) / 16;
    return static_cast<std::uint16_t>((r << 11) | (g << 5) | b);
}

}  // namespace parlex::test
