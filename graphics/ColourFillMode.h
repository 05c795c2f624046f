#pragma once

#include "graphics/DrawMode.h"

namespace parlex {

// Writes one colour over the destination span and ignores the source. The
// span is filled two pixels per 32-bit store once the address is aligned.
class ColourFillMode final : public DrawMode {
public:
    explicit ColourFillMode(Pixel colour) : m_colour(colour) {}

    void row(Pixel* begin, Pixel* end, const Pixel* source) const override;
    void stretched_row(Pixel* begin, Pixel* end, const Pixel* source_row, int start, int step) const override;
    void shifted_row(Pixel* destination, const Pixel* source_row, int start, int count, int shift) const override;
    void wrapped_row(Pixel* destination, const Pixel* source_row, int start, int count, int shift, int wrap_start,
                     int wrap_end) const override;
    std::unique_ptr<DrawMode> clone() const override { return std::make_unique<ColourFillMode>(m_colour); }

    Pixel colour() const { return m_colour; }

private:
    void fill(Pixel* begin, Pixel* end) const;

    Pixel m_colour = 0;
};

}  // namespace parlex
