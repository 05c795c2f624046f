#include "graphics/TextBoundaries.h"

#include <memory>

#include <unicode/ubidi.h>
#include <unicode/ubrk.h>

namespace parlex {

namespace {

struct BreakIteratorCloser {
    void operator()(UBreakIterator* iterator) const { ubrk_close(iterator); }
};
using BreakIterator = std::unique_ptr<UBreakIterator, BreakIteratorCloser>;
struct BidiCloser {
    void operator()(UBiDi* bidi) const { ubidi_close(bidi); }
};

// Opening an iterator loads the rules; each thread keeps one of each kind
// and only hands it new text.
UBreakIterator* iterator_of(UBreakIteratorType type) {
    thread_local BreakIterator characters;
    thread_local BreakIterator lines;
    BreakIterator& slot = type == UBRK_CHARACTER ? characters : lines;
    if (!slot) {
        UErrorCode status = U_ZERO_ERROR;
        slot.reset(ubrk_open(type, "", nullptr, 0, &status));
        if (U_FAILURE(status))
            slot.reset();
    }
    return slot.get();
}

// Marks the boundaries the iterator finds, the start and end excluded.
void mark_boundaries(UBreakIteratorType type, std::u16string_view text, std::vector<std::uint8_t>& marks) {
    marks.assign(text.size() + 1, 0);
    marks[text.size()] = 1;
    UBreakIterator* iterator = iterator_of(type);
    UErrorCode status = U_ZERO_ERROR;
    if (iterator)
        ubrk_setText(iterator, reinterpret_cast<const UChar*>(text.data()), static_cast<int32_t>(text.size()),
                     &status);
    if (!iterator || U_FAILURE(status)) {
        // Without the rules every code point stands alone.
        for (std::size_t i = 0; i < text.size(); ++i)
            marks[i] = !(text[i] >= 0xDC00 && text[i] <= 0xDFFF && i > 0 && text[i - 1] >= 0xD800 &&
                         text[i - 1] <= 0xDBFF);
        return;
    }
    for (int32_t at = ubrk_following(iterator, 0); at != UBRK_DONE; at = ubrk_next(iterator))
        marks[static_cast<std::size_t>(at)] = 1;
}

}  // namespace

TextDirection paragraph_direction(std::u16string_view text) {
    return strong_direction(text).value_or(TextDirection::left_to_right);
}

std::optional<TextDirection> strong_direction(std::u16string_view text) {
    UBiDiDirection direction =
        ubidi_getBaseDirection(reinterpret_cast<const UChar*>(text.data()), static_cast<int32_t>(text.size()));
    if (direction == UBIDI_NEUTRAL)
        return std::nullopt;
    return direction == UBIDI_RTL ? TextDirection::right_to_left : TextDirection::left_to_right;
}

std::vector<std::uint8_t> bidi_levels(std::u16string_view text, TextDirection direction) {
    UBiDiLevel base = direction == TextDirection::right_to_left ? 1 : 0;
    std::vector<std::uint8_t> levels(text.size(), base);
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<UBiDi, BidiCloser> bidi(ubidi_open());
    if (!bidi || text.empty())
        return levels;
    ubidi_setPara(bidi.get(), reinterpret_cast<const UChar*>(text.data()), static_cast<int32_t>(text.size()), base,
                  nullptr, &status);
    const UBiDiLevel* found = U_SUCCESS(status) ? ubidi_getLevels(bidi.get(), &status) : nullptr;
    if (found && U_SUCCESS(status))
        levels.assign(found, found + text.size());
    return levels;
}

std::vector<int> visual_order_of(const std::vector<std::uint8_t>& levels) {
    std::vector<int> order(levels.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = static_cast<int>(i);
    if (!levels.empty())
        ubidi_reorderVisual(levels.data(), static_cast<int32_t>(levels.size()), order.data());
    return order;
}

void grapheme_starts(std::u16string_view text, std::vector<std::uint8_t>& starts) {
    mark_boundaries(UBRK_CHARACTER, text, starts);
    if (!text.empty())
        starts[0] = 1;
}

void line_break_opportunities(std::u16string_view text, std::vector<std::uint8_t>& breaks) {
    mark_boundaries(UBRK_LINE, text, breaks);
}

std::size_t cluster_start(const std::vector<std::uint8_t>& starts, std::size_t index) {
    while (index > 0 && index < starts.size() && !starts[index])
        --index;
    return index;
}

}  // namespace parlex
