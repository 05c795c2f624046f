#pragma once

#include "graphics/DrawMode.h"
#include "graphics/PixelRules.h"

namespace parlex {

// Darkens the destination to level / 16 of its brightness per channel (16
// leaves it, 0 makes it black); popups dim the frame behind them with it.
class FadeMode final : public SpanDrawMode<FadeMode> {
public:
    explicit FadeMode(int level);

    std::unique_ptr<DrawMode> clone() const override { return std::make_unique<FadeMode>(m_rule.level); }

    // The fade level for an intensity of 0-256: (v + 8) / 16 within 0-16.
    static int level_for(int intensity);

private:
    friend class SpanDrawMode<FadeMode>;
    void span(Pixel* begin, Pixel* end) const;

    FadeRule m_rule{};
};

}  // namespace parlex
