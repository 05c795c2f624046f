#include "graphics/BgraScaling.h"

#include <algorithm>
#include <cstddef>

namespace parlex {

namespace {

// The source columns or rows [first, end) under target column or row i.
struct Span {
    int first = 0;
    int end = 0;
};

Span span_under(int i, int source, int target) {
    int first = i * source / target;
    return Span{first, std::max(first + 1, (i + 1) * source / target)};
}

// Divides by a count, rounding to nearest, through a multiplication: with
// m = 2^32 / count + 1, (n * m) >> 32 is n / count rounded down for every n
// with n * count < 2^32, which holds for any sum of fewer than 4096 bytes.
// Larger counts divide plainly.
class RoundedDivision {
public:
    explicit RoundedDivision(unsigned count)
        : m_count(count), m_multiplier(count < 4096 ? (std::uint64_t{1} << 32) / count + 1 : 0) {}
    unsigned operator()(unsigned sum) const {
        unsigned n = sum + m_count / 2;
        return m_multiplier ? static_cast<unsigned>((n * m_multiplier) >> 32) : n / m_count;
    }

private:
    unsigned m_count;
    std::uint64_t m_multiplier;
};

}  // namespace

// Each target row first sums its source rows column by column, then each
// target pixel sums its columns of that.
std::vector<std::uint8_t> scale_bgra(const std::uint8_t* source, int pitch, int width, int height, int to_width,
                                     int to_height) {
    std::vector<std::uint8_t> out(static_cast<std::size_t>(to_width) * static_cast<std::size_t>(to_height) * 4);
    std::vector<unsigned> row_sums(static_cast<std::size_t>(width) * 4);
    std::vector<Span> columns(static_cast<std::size_t>(to_width));
    for (int x = 0; x < to_width; ++x)
        columns[static_cast<std::size_t>(x)] = span_under(x, width, to_width);
    for (int y = 0; y < to_height; ++y) {
        Span rows = span_under(y, height, to_height);
        std::fill(row_sums.begin(), row_sums.end(), 0u);
        for (int sy = rows.first; sy < rows.end; ++sy) {
            const std::uint8_t* row = source + static_cast<std::ptrdiff_t>(sy) * pitch;
            for (int i = 0; i < width * 4; ++i)
                row_sums[static_cast<std::size_t>(i)] += row[i];
        }
        std::uint8_t* to = out.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(to_width) * 4;
        for (const Span& under : columns) {
            unsigned sum[4] = {0, 0, 0, 0};
            for (int sx = under.first; sx < under.end; ++sx)
                for (int c = 0; c < 4; ++c)
                    sum[c] += row_sums[static_cast<std::size_t>(sx) * 4 + static_cast<std::size_t>(c)];
            RoundedDivision average(static_cast<unsigned>((rows.end - rows.first) * (under.end - under.first)));
            for (int c = 0; c < 4; ++c)
                to[c] = static_cast<std::uint8_t>(average(sum[c]));
            to += 4;
        }
    }
    return out;
}

}  // namespace parlex
