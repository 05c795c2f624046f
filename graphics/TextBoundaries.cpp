/*
 * Wraps ICU to find a paragraph's direction, its per-unit bidi levels and visual order, grapheme
 * and conjunct cluster starts, and line break opportunities. Break iterators and the bidi object
 * are opened once per thread and only handed new text on each call. cluster_starts refines
 * grapheme_starts. cluster_start reads the marks either of them produced.
 */
#include "graphics/TextBoundaries.h"

#include <memory>

#include <unicode/ubidi.h>
#include <unicode/ubrk.h>
#include <unicode/uchar.h>

#include "platform/Unicode.h"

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
    // Per thread, because an iterator holds the text it was last given.
    thread_local BreakIterator characters;
    thread_local BreakIterator lines;
    BreakIterator& slot = type == UBRK_CHARACTER ? characters : lines;
    if (!slot) {
        UErrorCode status = U_ZERO_ERROR;
        slot.reset(ubrk_open(type, "", nullptr, 0, &status));
        // A failed open leaves the slot empty, so the next call tries again and the caller uses
        // the fallback marks.
        if (U_FAILURE(status))
            slot.reset();
    }
    return slot.get();
}

// Marks the boundaries the iterator finds, the start and end excluded.
void mark_boundaries(UBreakIteratorType type, std::u16string_view text, std::vector<std::uint8_t>& marks) {
    // One mark per unit plus one for the end. For "ab" that is three marks, and marks[2] is set.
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
    // Iteration starts after 0, so index 0 is never marked here. The end boundary is set again,
    // which does no harm.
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
    // ICU reports neutral when the text has no strong character.
    if (direction == UBIDI_NEUTRAL)
        return std::nullopt;
    return direction == UBIDI_RTL ? TextDirection::right_to_left : TextDirection::left_to_right;
}

bool may_be_right_to_left(std::u16string_view text) {
    // The Hebrew, Arabic, Syriac, Thaana, N'Ko and related blocks, their
    // presentation forms, the supplementary planes' right-to-left scripts
    // (by their high surrogates), and the explicit direction controls.
    for (char16_t c : text)
        if ((c >= 0x0590 && c <= 0x08FF) || (c >= 0xFB1D && c <= 0xFDFF) || (c >= 0xFE70 && c <= 0xFEFF) ||
            c == 0xD802 || c == 0xD803 || c == 0xD83A || c == 0xD83B || c == 0x200F || (c >= 0x202A && c <= 0x202E) ||
            (c >= 0x2066 && c <= 0x2069))
            return true;
    return false;
}

void bidi_levels(std::u16string_view text, TextDirection direction, std::vector<std::uint8_t>& levels) {
    UBiDiLevel base = direction == TextDirection::right_to_left ? 1 : 0;
    levels.assign(text.size(), base);
    // If the bidi object cannot be opened, every unit keeps the base level.
    thread_local std::unique_ptr<UBiDi, BidiCloser> bidi(ubidi_open());
    if (!bidi || text.empty())
        return;
    UErrorCode status = U_ZERO_ERROR;
    ubidi_setPara(bidi.get(), reinterpret_cast<const UChar*>(text.data()), static_cast<int32_t>(text.size()), base,
                  nullptr, &status);
    // The levels are replaced only when both setPara and getLevels succeed. Otherwise the base
    // level fills them.
    const UBiDiLevel* found = U_SUCCESS(status) ? ubidi_getLevels(bidi.get(), &status) : nullptr;
    if (found && U_SUCCESS(status))
        levels.assign(found, found + text.size());
}

void visual_order_of(const std::vector<std::uint8_t>& levels, std::vector<int>& order) {
    order.resize(levels.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = static_cast<int>(i);
    // ICU writes the whole map, so the identity fill only stands for an empty list.
    if (!levels.empty())
        ubidi_reorderVisual(levels.data(), static_cast<int32_t>(levels.size()), order.data());
}

void grapheme_starts(std::u16string_view text, std::vector<std::uint8_t>& starts) {
    mark_boundaries(UBRK_CHARACTER, text, starts);
    // Index 0 is forced to a start because mark_boundaries never marks it.
    if (!text.empty())
        starts[0] = 1;
}

void cluster_starts(std::u16string_view text, std::vector<std::uint8_t>& starts) {
    grapheme_starts(text, starts);
    for (std::size_t i = 1; i < text.size(); ++i) {
        if (!starts[i])
            continue;
        platform::CodePoint point = platform::code_point_at(text, i);
        std::size_t before = i - 1;
        // Steps back over a low surrogate to the start of its pair. For a pair at units 1 and 2
        // before i = 3, before becomes 1.
        if (before > 0 && text[before] >= 0xDC00 && text[before] <= 0xDFFF)
            --before;
        // A letter after a virama (combining class 9) joins the cluster before it.
        if (u_getCombiningClass(platform::code_point_at(text, before).value) == 9 && u_isalpha(point.value))
            starts[i] = 0;
    }
}

void line_break_opportunities(std::u16string_view text, std::vector<std::uint8_t>& breaks) {
    mark_boundaries(UBRK_LINE, text, breaks);
}

std::size_t cluster_start(const std::vector<std::uint8_t>& starts, std::size_t index) {
    // Walks back to the nearest marked start. For starts {1,0,0,1}, index 2 gives 0. Index 0 and
    // indices past the marks come back unchanged.
    while (index > 0 && index < starts.size() && !starts[index])
        --index;
    return index;
}

}  // namespace parlex
