#pragma once

#include "graphics/DrawMode.h"
#include "graphics/PixelRules.h"

namespace parlex {

// Darkens the destination to level / 16 of its brightness per channel (16
// leaves it, 0 makes it black); popups dim the frame behind them with it.
class FadeMode final : public DrawMode {
public:
    explicit FadeMode(int level);

    void row(Pixel* begin, Pixel* end, const Pixel* source) const override;
    void stretched_row(Pixel* begin, Pixel* end, const Pixel* source_row, int start, int step) const override;
    void shifted_row(Pixel* destination, const Pixel* source_row, int start, int count, int shift) const override;
    void wrapped_row(Pixel* destination, const Pixel* source_row, int start, int count, int shift, int wrap_start,
                     int wrap_end) const override;
    std::unique_ptr<DrawMode> clone() const override { return std::make_unique<FadeMode>(m_rule.level); }

    int level() const { return m_rule.level; }

    // The fade level for an intensity of 0-256: (v + 8) / 16 within 0-16.
    static int level_for(int intensity);

private:
    void fade(Pixel* begin, Pixel* end) const;

    FadeRule m_rule{};
};

}  // namespace parlex
