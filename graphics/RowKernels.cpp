#include "graphics/DrawMode.h"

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

__attribute__((target_clones("avx2", "default"))) void fast_fill(Pixel* destination, std::ptrdiff_t count,
                                                                 Pixel colour) {
    for (std::ptrdiff_t i = 0; i < count; ++i)
        destination[i] = colour;
}

}  // namespace parlex
