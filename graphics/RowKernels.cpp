#include "graphics/DrawMode.h"

#include <cstdint>
#include <cstring>

namespace parlex {

// Each kernel is compiled twice: for AVX2 (16 pixels per instruction) and
// for the baseline instruction set; the loader picks the one the processor
// runs. The loop itself is the same plain row every other form uses, so the
// two builds cannot disagree on a pixel.
#define PARLEX_ROW_KERNEL(RuleType)                                                                    \
    __attribute__((target_clones("avx2", "default"))) void fast_row(                                  \
        const RuleType& rule, Pixel* destination, std::ptrdiff_t count, const Pixel* source) {         \
        plain_row(rule, destination, count, source);                                                   \
    }

PARLEX_ROW_KERNEL(KeyRule)
PARLEX_ROW_KERNEL(TranslucentRule<1>)
PARLEX_ROW_KERNEL(TranslucentRule<2>)
PARLEX_ROW_KERNEL(TranslucentRule<3>)
PARLEX_ROW_KERNEL(SolidOnlyRule)
PARLEX_ROW_KERNEL(MarkingRule)
PARLEX_ROW_KERNEL(FadeRule)

#undef PARLEX_ROW_KERNEL

// Whole 32-byte blocks of the colour from the first aligned pixel on, four
// to an iteration, each stored through memcpy: the pixels are written as
// bytes of their own type, never through a wider type that would alias them.
__attribute__((target_clones("avx2", "default"))) void fast_fill(Pixel* destination, std::ptrdiff_t count,
                                                                 Pixel colour) {
    using Block = Pixel __attribute__((vector_size(32)));
    constexpr std::ptrdiff_t block_pixels = sizeof(Block) / sizeof(Pixel);
    Block block = {};
    block += colour;
    std::ptrdiff_t i = 0;
    while (i < count && (reinterpret_cast<std::uintptr_t>(destination + i) & (sizeof(Block) - 1)) != 0)
        destination[i++] = colour;
    for (; i + 4 * block_pixels <= count; i += 4 * block_pixels) {
        std::memcpy(destination + i, &block, sizeof(Block));
        std::memcpy(destination + i + block_pixels, &block, sizeof(Block));
        std::memcpy(destination + i + 2 * block_pixels, &block, sizeof(Block));
        std::memcpy(destination + i + 3 * block_pixels, &block, sizeof(Block));
    }
    for (; i + block_pixels <= count; i += block_pixels)
        std::memcpy(destination + i, &block, sizeof(Block));
    for (; i < count; ++i)
        destination[i] = colour;
}

}  // namespace parlex
