#include "graphics/TextLayout.h"

#include <algorithm>

#include "graphics/FontRep.h"

namespace parlex {

namespace {

constexpr std::u16string_view ellipsis = u"...";

struct Measurer {
    FontRep& font;
    std::vector<int> positions;
    int fit = 0;
    int descent = 0;
    int dots = -1;  // the width of the ellipsis once a line has needed it
    std::vector<std::uint8_t> breaks;

    int width(std::u16string_view text) { return font.measure_characters(text, 0, fit, descent, positions).width; }

    // Measured when the first line is cut; the positions of the text
    // measured last are kept.
    int ellipsis_width() {
        if (dots < 0) {
            std::vector<int> dot_positions;
            dots = font.measure_characters(ellipsis, 0, fit, descent, dot_positions).width;
        }
        return dots;
    }
};

// Splits one paragraph where the line-break rules allow, so that each line
// fits the width where it can; a piece that cannot be broken and is wider
// than the box keeps a line of its own. Spaces at a line's end hang past it.
void break_words(Measurer& measure, std::u16string_view paragraph, int box_width, std::vector<std::u16string>& lines) {
    if (paragraph.empty()) {
        lines.emplace_back();
        return;
    }
    measure.width(paragraph);
    const std::vector<int>& positions = measure.positions;
    std::vector<std::uint8_t>& breaks = measure.breaks;
    line_break_opportunities(paragraph, breaks);
    std::size_t line_start = 0;
    while (line_start < paragraph.size()) {
        int base = line_start > 0 ? positions[line_start - 1] : 0;
        std::size_t last_break = std::u16string_view::npos;
        std::size_t end = line_start;
        while (end < paragraph.size() && (positions[end] - base <= box_width || paragraph[end] == u' ')) {
            ++end;
            if (breaks[end])
                last_break = end;
        }
        if (end >= paragraph.size()) {
            lines.emplace_back(paragraph.substr(line_start));
            break;
        }
        if (last_break == std::u16string_view::npos) {
            // Nowhere to break inside the box: the line runs to the next place it may.
            end = line_start + 1;
            while (end < paragraph.size() && !breaks[end])
                ++end;
        } else {
            end = last_break;
        }
        std::size_t stop = end;
        while (stop > line_start && paragraph[stop - 1] == u' ')
            --stop;
        lines.emplace_back(paragraph.substr(line_start, stop - line_start));
        line_start = end;
        while (line_start < paragraph.size() && paragraph[line_start] == u' ')
            ++line_start;
    }
}

// Cuts the line just measured so that it fits the box with "..." after it,
// and sets the width to the cut line's. Widths of characters add up, so the
// cut line's width is that of the part kept plus the ellipsis.
std::u16string cut_with_ellipsis(Measurer& measure, const std::u16string& line, int box_width, int& width) {
    int dots = measure.ellipsis_width();
    int room = box_width - dots;
    std::size_t keep = 0;
    while (keep < line.size() && measure.positions[keep] <= room)
        ++keep;
    while (keep > 0 && line[keep - 1] == u' ')
        --keep;
    width = (keep > 0 ? measure.positions[keep - 1] : 0) + dots;
    return line.substr(0, keep) + std::u16string(ellipsis);
}

}  // namespace

unsigned horizontal_alignment_flag(int index) {
    return index == 1 ? text_centre : index == 2 ? text_right : text_left;
}

unsigned vertical_alignment_flag(int index) {
    return index == 1 ? text_vertical_centre : index == 2 ? text_bottom : text_top;
}

TextBlock layout_text(FontRep& font, std::u16string_view text, Size box, unsigned flags) {
    TextBlock block;
    if (text.empty())
        return block;
    Measurer measure{font, {}, 0, 0};
    std::vector<std::u16string> raw;
    std::vector<TextDirection> directions;  // of each raw line's paragraph
    if (flags & text_single_line) {
        raw.emplace_back(text);
        directions.push_back(paragraph_direction(text));
    } else {
        std::size_t start = 0;
        while (start <= text.size()) {
            std::size_t end = text.find(u'\n', start);
            std::size_t stop = end == std::u16string_view::npos ? text.size() : end;
            std::size_t trimmed = stop > start && text[stop - 1] == u'\r' ? stop - 1 : stop;
            std::u16string_view paragraph = text.substr(start, trimmed - start);
            if (flags & text_word_break)
                break_words(measure, paragraph, box.width, raw);
            else
                raw.emplace_back(paragraph);
            directions.resize(raw.size(), paragraph_direction(paragraph));
            if (end == std::u16string_view::npos)
                break;
            start = end + 1;
        }
    }
    bool calculate = (flags & text_calculate_rect) != 0;
    bool cut = !calculate && (flags & (text_end_ellipsis | text_word_ellipsis)) != 0;
    int line_height = font.line_height();
    int widest = 0;
    block.lines.reserve(raw.size());
    for (std::size_t i = 0; i < raw.size(); ++i) {
        TextLine line;
        line.direction = directions[i];
        line.width = measure.width(raw[i]);
        if (cut && line.width > box.width) {
            line.text = cut_with_ellipsis(measure, raw[i], box.width, line.width);
        } else {
            line.text = std::move(raw[i]);
        }
        widest = std::max(widest, line.width);
        line.y = static_cast<int>(i) * line_height;
        block.lines.push_back(std::move(line));
    }
    int total_height = static_cast<int>(block.lines.size()) * line_height;
    if (calculate) {
        block.bounds = Rect{0, 0, widest, total_height};
        return block;
    }
    int top = 0;
    if (flags & text_bottom)
        top = box.height - total_height;
    else if (flags & text_vertical_centre)
        top = (box.height - total_height) / 2;
    int left = box.width;
    for (TextLine& line : block.lines) {
        bool from_right = line.direction == TextDirection::right_to_left;
        bool right = (flags & text_centre) == 0 && ((flags & text_right) != 0) != from_right;
        if (right)
            line.x = box.width - line.width;
        else if (flags & text_centre)
            line.x = (box.width - line.width) / 2;
        line.y += top;
        left = std::min(left, line.x);
    }
    block.bounds = Rect{left, top, widest, total_height};
    return block;
}

}  // namespace parlex
