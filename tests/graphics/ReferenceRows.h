#pragma once

#include <cstdint>
#include <functional>
#include <vector>

namespace parlex::test {

// Slow, plainly correct versions of the row forms, used only to check the
// fast ones: every pixel is computed on its own from the written rules.
using PixelRule = std::function<std::uint16_t(std::uint16_t source, std::uint16_t destination)>;

void reference_row(const PixelRule& rule, std::vector<std::uint16_t>& destination,
                   const std::vector<std::uint16_t>& source, int source_offset);
void reference_stretched(const PixelRule& rule, std::vector<std::uint16_t>& destination,
                         const std::vector<std::uint16_t>& source, int start, int step);
void reference_shifted(const PixelRule& rule, std::vector<std::uint16_t>& destination,
                       const std::vector<std::uint16_t>& source, int start, int shift);
void reference_wrapped(const PixelRule& rule, std::vector<std::uint16_t>& destination,
                       const std::vector<std::uint16_t>& source, int start, int shift, int wrap_start, int wrap_end);

// The per-pixel rules as the mode table states them.
std::uint16_t reference_key(std::uint16_t s, std::uint16_t d);
std::uint16_t reference_translucent(int level, std::uint16_t s, std::uint16_t d);
std::uint16_t reference_solid_only(std::uint16_t s, std::uint16_t d);
std::uint16_t reference_fade(int level, std::uint16_t d);

}  // namespace parlex::test
