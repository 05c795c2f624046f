#pragma once

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "graphics/DrawMode.h"
#include "graphics/PixelRules.h"

namespace parlex {

// Repeats the first period of count equal units (pixels, or whole surface
// rows) over the rest by copying what is already in place in doubling
// blocks, so the number of block moves grows with the logarithm of the
// count, not with the count. Every block but the last is as long as what
// is done, a whole number of periods, so each starts on the pattern's phase.
inline void repeat_in_doubling_blocks(void* units, std::size_t unit_bytes, int period, int count) {
    auto* bytes = static_cast<std::byte*>(units);
    for (int done = period; done < count;) {
        int block = std::min(done, count - done);
        std::memcpy(bytes + static_cast<std::size_t>(done) * unit_bytes, bytes,
                    static_cast<std::size_t>(block) * unit_bytes);
        done += block;
    }
}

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

    // The one plain copy every caller may share: it holds no state.
    static const OpaqueCopyMode& shared();
};

}  // namespace parlex
