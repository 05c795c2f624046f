#include "graphics/FadeMode.h"

#include <algorithm>

namespace parlex {

FadeMode::FadeMode(int level) { m_rule.level = static_cast<Pixel>(std::clamp(level, 0, 16)); }

int FadeMode::level_for(int intensity) { return std::clamp((intensity + 8) / 16, 0, 16); }

void FadeMode::span(Pixel* begin, Pixel* end) const {
    // The rule does not read the source; the span stands in for it.
    RowKernels<FadeRule>::row(m_rule, begin, end - begin, begin);
}

}  // namespace parlex
