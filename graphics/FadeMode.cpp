#include "graphics/FadeMode.h"

#include <algorithm>

namespace parlex {

FadeMode::FadeMode(int level) { m_rule.level = static_cast<Pixel>(std::clamp(level, 0, 16)); }

int FadeMode::level_for(int intensity) { return std::clamp((intensity + 8) / 16, 0, 16); }

void FadeMode::fade(Pixel* begin, Pixel* end) const {
    std::ptrdiff_t count = end - begin;
    FadeRule rule = m_rule;
    for (std::ptrdiff_t i = 0; i < count; ++i)
        begin[i] = rule(0, begin[i]);
}

void FadeMode::row(Pixel* begin, Pixel* end, const Pixel*) const { fade(begin, end); }

void FadeMode::stretched_row(Pixel* begin, Pixel* end, const Pixel*, int, int) const { fade(begin, end); }

void FadeMode::shifted_row(Pixel* destination, const Pixel*, int, int count, int) const {
    fade(destination, destination + count);
}

void FadeMode::wrapped_row(Pixel* destination, const Pixel*, int, int count, int, int, int) const {
    fade(destination, destination + count);
}

}  // namespace parlex
