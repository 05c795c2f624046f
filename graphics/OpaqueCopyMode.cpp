#include "graphics/OpaqueCopyMode.h"

namespace parlex {

void OpaqueCopyMode::wrapped_row(Pixel* destination, const Pixel* source_row, int start, int count, int shift,
                                 int wrap_start, int wrap_end) const {
    int period = wrap_end - wrap_start;
    if (shift != 0 || period <= 0 || count <= 2 * period) {
        RuleDrawMode<CopyRule>::wrapped_row(destination, source_row, start, count, shift, wrap_start, wrap_end);
        return;
    }
    // A narrow band repeated across a wide row: draw the pattern once, then
    // copy what is already drawn in doubling blocks.
    int index = start;
    if (index < wrap_start || index >= wrap_end)
        index = wrap_start + ((index - wrap_start) % period + period) % period;
    RuleDrawMode<CopyRule>::wrapped_row(destination, source_row, index, period, 0, wrap_start, wrap_end);
    repeat_in_doubling_blocks(destination, sizeof(Pixel), period, count);
}

const OpaqueCopyMode& OpaqueCopyMode::shared() {
    static const OpaqueCopyMode mode;
    return mode;
}

}  // namespace parlex
