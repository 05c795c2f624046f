#pragma once

#include <cstring>

#include "graphics/DrawMode.h"
#include "graphics/PixelRules.h"

namespace parlex {

// Every source pixel replaces its destination, the key colour included.
// The 1:1 row is a plain block move, the fastest copy the library has.
class OpaqueCopyMode final : public RuleDrawMode<CopyRule> {
public:
    void row(Pixel* begin, Pixel* end, const Pixel* source) const override {
        if (end > begin)
            std::memmove(begin, source, static_cast<std::size_t>(end - begin) * sizeof(Pixel));
    }
    void shifted_row(Pixel* destination, const Pixel* source_row, int start, int count, int shift) const override {
        if (shift == 0)
            row(destination, destination + count, source_row + start);
        else
            RuleDrawMode<CopyRule>::shifted_row(destination, source_row, start, count, shift);
    }
    void wrapped_row(Pixel* destination, const Pixel* source_row, int start, int count, int shift, int wrap_start,
                     int wrap_end) const override;
    std::unique_ptr<DrawMode> clone() const override { return std::make_unique<OpaqueCopyMode>(); }

    static const OpaqueCopyMode& instance();
};

}  // namespace parlex
