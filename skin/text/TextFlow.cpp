/*
 * Turns runs of text into word tokens, places them into lines for a frame, and draws them or
 * locates a caret in them. append normalises each run, cuts it into words that carry their
 * trailing spaces and line feeds, and measures each word once. layout then fills m_pieces and
 * m_lines, either wrapping, keeping one line, or right-aligning with a leading ellipsis, and gives
 * each line its paragraph's direction. piece_positions turns a line into x positions in visual
 * order with justification, and both draw and spot_of build on it. append must come before layout,
 * and layout before draw, spot_of or piece_positions, since those read the pieces and lines the
 * last layout left.
 */
#include "skin/text/TextFlow.h"

#include <algorithm>

#include "graphics/TextBoundaries.h"
#include "graphics/TextLayout.h"
#include "platform/Unicode.h"
#include "skin/file/PropertyTable.h"

namespace parlex {

namespace {

// The x of a caret after `count` characters of a word, from the word's start.
int word_x(const TextToken& token, int count) {
    // positions holds cumulative widths, so the caret after `count` characters stands at
    // positions[count - 1]. For positions {5, 11, 18}, count 2 gives 11 and count 0 gives 0.
    // `count` must not exceed the word's length.
    return count > 0 ? token.positions[static_cast<std::size_t>(count - 1)] : 0;
}

// The same one-character string is measured for the ellipsis piece's width and returned by
// piece_text for drawing it.
constexpr std::u16string_view ellipsis_text = u"\u2026";

bool is_line_feed(char16_t c) { return c == u'\n'; }

// Tabs become four spaces; without wrapping, line ends become spaces; with
// it, a carriage return before a line feed is dropped, so "\r\n" ends a
// line once rather than adding a space.
std::u16string normalise(std::u16string_view text, bool wrap) {
    std::u16string out;
    out.reserve(text.size());
    for (char16_t c : text) {
        if (c == u'\t')
            out.append(4, u' ');
        else if (c == u'\r' || c == u'\n') {
            // With wrapping every carriage return is dropped, so "a\r\nb" becomes "a\nb". Without
            // wrapping each unit becomes a space, so the same text becomes "a  b" with two spaces.
            if (!wrap)
                out.push_back(u' ');
            else if (c == u'\n')
                out.push_back(c);
        } else
            out.push_back(c);
    }
    return out;
}

// The width of characters [first, first + count) as a difference of cumulative positions. For
// positions {5, 11, 18}, first 1 and count 2 give 18 - 5 = 13.
int width_of(const std::vector<int>& positions, int first, int count) {
    if (count <= 0)
        return 0;
    int before = first > 0 ? positions[first - 1] : 0;
    return positions[first + count - 1] - before;
}

// Only the total width is used; the fitted count, descent and per-character positions are thrown
// away.
int measure_width(FontRep& font, std::u16string_view text) {
    int fit = 0, descent = 0;
    std::vector<int> positions;
    return font.measure_characters(text, 0, fit, descent, positions).width;
}

}  // namespace

// ---- Tokens ----

void TextFlow::clear() {
    m_tokens.clear();
    // Pieces and lines index into the tokens, so they go with them.
    m_pieces.clear();
    m_lines.clear();
    m_natural_width = 0;
    m_text_height = 0;
}

void TextFlow::append(std::u16string_view raw, const std::shared_ptr<FontRep>& font, Colour colour, int value,
                      bool wrap) {
    // Tabs and line ends are settled before splitting, so the split only sees spaces and line
    // feeds.
    std::u16string text = normalise(raw, wrap);
    std::size_t i = 0, n = text.size();
    // White space before the first word: after earlier runs it belongs to
    // their last token; at the very start, line feeds make empty lines and
    // spaces are skipped.
    int leading_spaces = 0, leading_line_feeds = 0;
    // For a leading " \n \n", this counts 1 space and 2 line feeds; spaces after the first line
    // feed are not counted.
    for (; i < n && platform::is_white_space(text[i]); ++i) {
        if (is_line_feed(text[i]))
            ++leading_line_feeds;
        else if (leading_line_feeds == 0)
            ++leading_spaces;
    }
    if (!m_tokens.empty()) {
        TextToken& last = m_tokens.back();
        // Spaces join the previous token only while it has no line feed, so spaces that start a
        // new line are dropped.
        if (last.trailing_line_feeds == 0)
            last.trailing_spaces += leading_spaces;
        last.trailing_line_feeds += leading_line_feeds;
    } else if (leading_line_feeds > 0) {
        TextToken token;
        token.font = font;
        token.colour = colour;
        token.value = value;
        token.trailing_line_feeds = leading_line_feeds;
        add_token(std::move(token));
    }
    while (i < n) {
        TextToken token;
        token.font = font;
        token.colour = colour;
        token.value = value;
        std::size_t start = i;
        // A word is the longest run of non-white-space characters.
        while (i < n && !platform::is_white_space(text[i]))
            ++i;
        token.word.assign(text, start, i - start);
        // For "ab  \n  cd", "ab" gets 2 trailing spaces and 1 line feed, the spaces after the feed
        // are dropped, and "cd" becomes the next token.
        for (; i < n && platform::is_white_space(text[i]); ++i) {
            if (is_line_feed(text[i]))
                ++token.trailing_line_feeds;
            else if (token.trailing_line_feeds == 0)
                ++token.trailing_spaces;
        }
        add_token(std::move(token));
    }
    // This runs over every token after each append, not only the new ones.
    compute_natural_width(wrap);
}

void TextFlow::add_token(TextToken token) {
    // The token is measured before it is stored, so every stored token has its widths and
    // positions.
    measure(token);
    m_tokens.push_back(std::move(token));
}

void TextFlow::measure(TextToken& token) const {
    FontRep& font = *token.font;
    token.space_width = font.character_width(u' ');
    token.may_be_right_to_left = parlex::may_be_right_to_left(token.word);
    // An empty word still takes the font's line height and descent, so the empty lines it makes
    // have a height; its word_width stays 0 and positions stay empty.
    if (token.word.empty()) {
        token.line_height = font.line_height();
        token.descent = font.descent();
        return;
    }
    int fit = 0;
    int descent = 0;
    // A room of 0 is passed and the fit count is ignored; only the extent, descent and cumulative
    // positions are kept.
    Size extent = font.measure_characters(token.word, 0, fit, descent, token.positions);
    token.word_width = extent.width;
    token.line_height = extent.height;
    token.descent = descent;
}

void TextFlow::compute_natural_width(bool wrap) {
    // With wrapping this is the widest paragraph, trailing spaces included; without it, the sum of
    // all tokens. For full widths 30, 20 (with a line feed) and 40, wrap gives max(50, 40) = 50
    // and no wrap gives 90.
    int natural = 0, running = 0;
    for (const TextToken& token : m_tokens) {
        running += token.full_width();
        if (wrap && token.trailing_line_feeds > 0) {
            natural = std::max(natural, running);
            running = 0;
        }
    }
    m_natural_width = wrap ? std::max(natural, running) : running;
}

// ---- Layout ----

TextPiece TextFlow::make_piece(int index, int first, int count) const {
    const TextToken& token = m_tokens[static_cast<std::size_t>(index)];
    TextPiece piece;
    piece.token = index;
    piece.first = first;
    piece.count = count;
    piece.width = width_of(token.positions, first, count);
    piece.height = token.line_height;
    piece.descent = token.descent;
    // An empty-word token gives first 0 and count 0, so its piece has width 0 and ends the token.
    piece.ends_token = first + count == static_cast<int>(token.word.size());
    return piece;
}

int TextFlow::fitting_characters(const TextToken& token, int first, int room) const {
    // Counts characters from `first` while the width since `first` stays within room. For
    // positions {5, 11, 18, 24}, first 1 and room 14, widths 6 and 13 fit and 19 does not, so the
    // count is 2.
    int before = first > 0 ? token.positions[static_cast<std::size_t>(first - 1)] : 0;
    int count = 0;
    for (std::size_t c = static_cast<std::size_t>(first); c < token.positions.size(); ++c, ++count)
        if (token.positions[c] - before > room)
            break;
    // Where the word does not end here, it ends the line where the
    // line-break rules allow (after a hyphen, between Thai words), if they
    // allow it anywhere in what fits; the cut is between clusters anyway.
    int length = static_cast<int>(token.word.size());
    // A break is only searched for when something fits and the word goes on past it. The search
    // walks back from the cut to one past `first`, and with no allowed break the plain count
    // stands.
    if (count > 0 && first + count < length) {
        std::vector<std::uint8_t> breaks;
        line_break_opportunities(token.word, breaks);
        for (int end = first + count; end > first; --end)
            if (breaks[static_cast<std::size_t>(end)])
                return end - first;
    }
    return count;
}

void TextFlow::layout(const TextFrame& frame) {
    // Each layout starts from empty pieces and lines; the tokens and their measurements stay.
    m_lines.clear();
    m_pieces.clear();
    const TextDecorations& d = frame.decorations;
    int y = 0;
    // The decorations together leave no room. For a frame 100 wide with a left 60×20 and a right
    // 50×30, neither is wider than the frame alone, so the text starts at y 20, the shorter one.
    // If the left were 120 wide, it would start at 30, the taller one. The spacer line has no
    // pieces but counts toward the text height.
    if (d.left.width + d.right.width >= frame.width && (d.left.width > 0 || d.right.width > 0)) {
        // No room beside the decorations: the text starts below them.
        bool one_too_wide = d.left.width > frame.width || d.right.width > frame.width;
        int height = one_too_wide ? std::max(d.left.height, d.right.height) : std::min(d.left.height, d.right.height);
        m_lines.push_back(TextLineRecord{0, 0, 0, height, 0});
        y = height;
    }
    // Caret following applies only to unwrapped LEFT or CENTER text. It puts every token on one
    // line, whatever the width.
    bool follows_caret = frame.caret_following && (frame.horizontal_alignment == align_left ||
                                                   frame.horizontal_alignment == align_center);
    // Wrapping wins over every alignment. Only unwrapped RIGHT text is shortened from the left
    // with an ellipsis.
    if (frame.wrap)
        layout_wrapped(frame, y);
    else if (follows_caret)
        layout_single_line(frame, y, true);
    else if (frame.horizontal_alignment == align_right)
        layout_right_aligned(frame, y);
    else
        layout_single_line(frame, y);
    // The text height includes spacer and empty lines.
    m_text_height = 0;
    for (const TextLineRecord& line : m_lines)
        m_text_height += line.height;
    // This runs last, because it reads each line's first piece.
    set_line_directions();
}

void TextFlow::set_line_directions() {
    // The direction of the paragraph each token is in: a paragraph ends
    // after a token with line feeds.
    std::vector<TextDirection> directions(m_tokens.size(), TextDirection::left_to_right);
    // A paragraph runs up to and including the next token with line feeds. Its first token with a
    // strong direction decides the direction for all its tokens, and left-to-right applies when
    // none has one.
    for (std::size_t first = 0; first < m_tokens.size();) {
        std::size_t last = first;
        while (last + 1 < m_tokens.size() && m_tokens[last].trailing_line_feeds == 0)
            ++last;
        std::optional<TextDirection> found;
        for (std::size_t t = first; t <= last && !found; ++t)
            found = strong_direction(m_tokens[t].word);
        std::fill(directions.begin() + static_cast<std::ptrdiff_t>(first),
                  directions.begin() + static_cast<std::ptrdiff_t>(last + 1),
                  found.value_or(TextDirection::left_to_right));
        first = last + 1;
    }
    // Lines without pieces, such as spacers and empty lines, keep left-to-right.
    for (TextLineRecord& line : m_lines)
        if (line.piece_count > 0)
            line.direction =
                directions[static_cast<std::size_t>(m_pieces[static_cast<std::size_t>(line.first_piece)].token)];
}

std::vector<int> TextFlow::visual_order(const TextLineRecord& line) const {
    // Item 2k is piece k, item 2k + 1 the spaces after it.
    int items = 2 * line.piece_count;
    std::vector<int> order(static_cast<std::size_t>(items));
    for (int i = 0; i < items; ++i)
        order[static_cast<std::size_t>(i)] = i;
    // A left-to-right line with no token that may hold right-to-left letters keeps the identity
    // order, and the bidi work is skipped.
    bool mixed = line.direction == TextDirection::right_to_left;
    for (int k = 0; k < line.piece_count && !mixed; ++k)
        mixed = m_tokens[static_cast<std::size_t>(m_pieces[static_cast<std::size_t>(line.first_piece + k)].token)]
                    .may_be_right_to_left;
    if (!mixed)
        return order;
    // The line's words joined by spaces: each word takes the level of its
    // first character and each gap that of its space, and the bidi
    // algorithm orders them.
    thread_local std::u16string text;
    thread_local std::vector<std::size_t> starts;
    thread_local std::vector<std::uint8_t> levels;
    thread_local std::vector<std::uint8_t> item_levels;
    text.clear();
    starts.clear();
    for (int k = 0; k < line.piece_count; ++k) {
        // starts gets two entries per piece: where its text starts and where the space after it
        // stands. Its order therefore matches the item numbering.
        starts.push_back(text.size());
        text.append(piece_text(m_pieces[static_cast<std::size_t>(line.first_piece + k)]));
        starts.push_back(text.size());
        text.push_back(u' ');
    }
    bidi_levels(text, line.direction, levels);
    item_levels.clear();
    for (std::size_t start : starts)
        item_levels.push_back(levels[start]);
    visual_order_of(item_levels, order);
    return order;
}

// A line's pieces must be contiguous in m_pieces, so each piece is appended as it is added. The
// first one fixes first_piece. Width and height are left to the caller.
void TextFlow::add_to_line(OpenLine& open, const TextPiece& piece) {
    TextLineRecord& line = open.line;
    if (line.piece_count == 0)
        line.first_piece = static_cast<int>(m_pieces.size());
    m_pieces.push_back(piece);
    ++line.piece_count;
    line.descent = std::max(line.descent, piece.descent);
}

void TextFlow::close_line(OpenLine& open, int width_limit, int empty_height) {
    TextLineRecord& line = open.line;
    // The clamp keeps trailing spaces that run past the edge from widening the line.
    line.width = std::min(line.width, width_limit);
    if (line.height == 0)
        line.height = empty_height;
    m_lines.push_back(line);
    // Advancing y lets the next line's room_taken see whether it is still beside a decoration.
    open.y += line.height;
    line = TextLineRecord{};
}

bool TextFlow::place_broken_token(const TextFrame& frame, OpenLine& open, int index) {
    auto available = [&](int at) { return frame.width - frame.decorations.room_taken(at); };
    const TextToken& token = m_tokens[static_cast<std::size_t>(index)];
    TextLineRecord& line = open.line;
    int length = static_cast<int>(token.word.size());
    int first = 0;
    // As much as fits after what the line holds already.
    int room = available(open.y) - line.width;
    // With 50 free on every line, a line already holding 30, and a word of eight characters each
    // 10 wide: 2 characters fit here, 5 go on the next line and 1 on the one after (ignoring break
    // rules).
    int count = room >= 1 ? fitting_characters(token, 0, room) : 0;
    if (count > 0) {
        add_to_line(open, make_piece(index, 0, count));
        line.width += m_pieces.back().width;
        line.height = std::max(line.height, token.line_height);
        first = count;
    }
    while (first < length) {
        if (line.piece_count > 0)
            close_line(open, available(open.y), token.line_height);
        int width_here = available(open.y);
        count = width_here >= 1 ? fitting_characters(token, first, width_here) : 0;
        // If nothing fits and the line has the whole frame width, no later line can do better, so
        // the rest is dropped. Otherwise an empty line at least 1 high moves y down past the
        // decoration, so the loop makes progress.
        if (count == 0) {
            if (width_here >= frame.width)
                return false;  // not one character fits a free line: the rest of the word is dropped
            close_line(open, width_here, std::max(1, token.line_height));  // move on below the decoration
            continue;
        }
        add_to_line(open, make_piece(index, first, count));
        // Width and height are set, not added, because each piece here starts a fresh line.
        line.width = m_pieces.back().width;
        line.height = token.line_height;
        first += count;
    }
    // Only the last line of the word carries the token's trailing spaces.
    line.width += token.trailing_width();
    return true;
}

void TextFlow::layout_wrapped(const TextFrame& frame, int y) {
    auto available = [&](int at) { return frame.width - frame.decorations.room_taken(at); };
    OpenLine open{TextLineRecord{}, y};
    TextLineRecord& line = open.line;
    for (int index = 0; index < static_cast<int>(m_tokens.size()); ++index) {
        const TextToken& token = m_tokens[static_cast<std::size_t>(index)];
        int h = std::max(line.height, token.line_height);
        int a = available(open.y);
        bool last_piece_open = true;
        // The test uses the word width without trailing spaces, so spaces may run past the edge;
        // close_line clamps them away.
        if (line.width + token.word_width <= a) {
            // On the open line.
            add_to_line(open, make_piece(index, 0, static_cast<int>(token.word.size())));
            line.width += token.full_width();
            line.height = h;
        } else if (token.word_width <= available(open.y + h)) {
            // On a line of its own.
            close_line(open, a, token.line_height);
            add_to_line(open, make_piece(index, 0, static_cast<int>(token.word.size())));
            line.width = token.full_width();
            line.height = token.line_height;
        } else {
            last_piece_open = place_broken_token(frame, open, index);
        }
        // Line feeds close the line. Each extra feed adds an empty line of the same height with no
        // pieces. After a word was dropped, nothing is closed.
        if (token.trailing_line_feeds > 0 && line.piece_count > 0 && last_piece_open) {
            int height = line.height;
            close_line(open, line.width, height);
            for (int f = 1; f < token.trailing_line_feeds; ++f) {
                m_lines.push_back(TextLineRecord{static_cast<int>(m_pieces.size()), 0, 0, height, 0});
                open.y += height;
            }
        }
    }
    // A line that was started but not closed by a line feed is closed here.
    if (line.width != 0)
        close_line(open, line.width, line.height);
    // A final line feed leaves an empty last line in the token's font height, so a caret after it
    // has a line to stand on.
    if (!m_tokens.empty() && m_tokens.back().trailing_line_feeds > 0) {
        int height = m_tokens.back().font->line_height();
        m_lines.push_back(TextLineRecord{static_cast<int>(m_pieces.size()), 0, 0, height, 0});
    }
}

void TextFlow::layout_single_line(const TextFrame& frame, int y, bool all) {
    int available = frame.width - frame.decorations.room_taken(y);
    // first_piece stays 0, because layout emptied m_pieces and a spacer line adds none.
    TextLineRecord line{};
    int total = 0;
    for (int index = 0; index < static_cast<int>(m_tokens.size()); ++index) {
        const TextToken& token = m_tokens[static_cast<std::size_t>(index)];
        m_pieces.push_back(make_piece(index, 0, static_cast<int>(token.word.size())));
        ++line.piece_count;
        line.height = std::max(line.height, token.line_height);
        line.descent = std::max(line.descent, token.descent);
        total += token.full_width();
        // The token that reaches the edge is still placed; the box cuts it.
        if (total >= available && !all)
            break;
    }
    if (line.piece_count == 0)
        return;
    line.width = all ? total : std::min(available, total);
    m_lines.push_back(line);
}

void TextFlow::layout_right_aligned(const TextFrame& frame, int y) {
    int available = frame.width - frame.decorations.room_taken(y);
    int count = static_cast<int>(m_tokens.size());
    if (count == 0)
        return;
    // The tokens that fit, walking back from the end.
    int fit_from = count;
    int sum = 0;
    // With room 100 and full widths 30, 40, 35: 35 and 75 fit, 105 does not. fit_from becomes 1
    // with 25 left for the ellipsis and the end of token 0.
    while (fit_from > 0 && sum + m_tokens[static_cast<std::size_t>(fit_from - 1)].full_width() <= available) {
        --fit_from;
        sum += m_tokens[static_cast<std::size_t>(fit_from)].full_width();
    }
    TextLineRecord line{};
    line.first_piece = static_cast<int>(m_pieces.size());
    auto place = [&](const TextPiece& piece, int width) {
        m_pieces.push_back(piece);
        ++line.piece_count;
        line.width += width;
        line.height = std::max(line.height, piece.height);
        line.descent = std::max(line.descent, piece.descent);
    };
    auto place_whole_from = [&](int first) {
        for (int index = first; index < count; ++index) {
            const TextToken& token = m_tokens[static_cast<std::size_t>(index)];
            place(make_piece(index, 0, static_cast<int>(token.word.size())), token.full_width());
        }
    };
    if (fit_from > 0) {
        int cut = fit_from - 1;
        int room = available - sum;
        int dots = measure_width(*m_tokens[static_cast<std::size_t>(cut)].font, ellipsis_text);
        // If the ellipsis does not fit in what is left, the leftmost fitting token is given up to
        // make room. With no fitting token, or still no room, no line is made and nothing is
        // drawn.
        if (room < dots) {
            if (fit_from == count)
                return;  // nothing fits, not even the ellipsis
            // One more token gives way to the ellipsis and becomes the cut one.
            room += m_tokens[static_cast<std::size_t>(fit_from)].full_width();
            cut = fit_from;
            ++fit_from;
            dots = measure_width(*m_tokens[static_cast<std::size_t>(cut)].font, ellipsis_text);
            if (room < dots)
                return;
        }
        const TextToken& cut_token = m_tokens[static_cast<std::size_t>(cut)];
        TextPiece dots_piece;
        dots_piece.token = cut;
        dots_piece.width = dots;
        dots_piece.height = cut_token.font->line_height();
        dots_piece.descent = cut_token.font->descent();
        dots_piece.ellipsis = true;
        place(dots_piece, dots);
        // As much of the cut token's end as fits after the ellipsis.
        int tail_room = room - dots - cut_token.trailing_width();
        int length = static_cast<int>(cut_token.word.size());
        int tail = 0;
        // The tail grows from the word's end while its last tail + 1 characters fit in what the
        // ellipsis and trailing spaces leave.
        while (tail < length && width_of(cut_token.positions, length - tail - 1, tail + 1) <= tail_room)
            ++tail;
        // The tail starts where a cluster does: its other units take no room.
        while (tail > 0 && width_of(cut_token.positions, length - tail, 1) == 0)
            --tail;
        if (tail > 0) {
            TextPiece piece = make_piece(cut, length - tail, tail);
            // The tail ends the token, so it carries the token's trailing spaces.
            place(piece, piece.width + cut_token.trailing_width());
        }
    }
    place_whole_from(fit_from);
    if (line.piece_count > 0)
        m_lines.push_back(line);
}

int TextFlow::caret_x(TextCaret caret) const {
    int x = 0;
    int count = static_cast<int>(m_tokens.size());
    // Sums the full widths of the tokens before the caret's. A negative token gives 0, and one
    // past the end gives the width of all tokens.
    for (int index = 0; index < std::min(caret.token, count); ++index)
        x += m_tokens[static_cast<std::size_t>(index)].full_width();
    if (caret.token < 0 || caret.token >= count || caret.offset <= 0)
        return x;
    const TextToken& token = m_tokens[static_cast<std::size_t>(caret.token)];
    int length = static_cast<int>(token.word.size());
    if (caret.offset <= length)
        return x + token.positions[static_cast<std::size_t>(caret.offset - 1)];
    // Past the word, each trailing space adds space_width, at most trailing_spaces of them. With
    // word width 12, 3 spaces of 4 and offset length + 5, the result is x + 12 + 12.
    int spaces = std::min(caret.offset - length, token.trailing_spaces);
    return x + token.word_width + spaces * token.space_width;
}

int TextFlow::line_top(int line) const {
    int top = 0;
    // Lines past the end are not counted, so a large index gives the text height.
    for (int i = 0; i < line && i < static_cast<int>(m_lines.size()); ++i)
        top += m_lines[static_cast<std::size_t>(i)].height;
    return top;
}

TextSpot TextFlow::spot_of(const TextMark& mark, const TextFrame& box, int empty_line_height) const {
    const auto& lines = m_lines;
    const auto& pieces = m_pieces;
    const auto& tokens = m_tokens;
    int line_count = static_cast<int>(lines.size());
    auto line_begin = [&](int line) {
        TextSpot spot;
        if (line_count == 0) {
            spot.x = line_start(TextLineRecord{}, 0, box);
            spot.height = empty_line_height;
            return spot;
        }
        spot.line = std::clamp(line, 0, line_count - 1);
        spot.top = line_top(spot.line);
        const TextLineRecord& record = lines[static_cast<std::size_t>(spot.line)];
        spot.x = line_start(record, spot.top, box);
        spot.height = record.height;
        return spot;
    };
    // A mark before the first token stands at the start of the first line, and one past the last
    // token at the start of the last line.
    if (mark.token < 0)
        return line_begin(0);
    if (mark.token >= static_cast<int>(tokens.size()))
        return line_begin(line_count - 1);
    const TextToken& own = tokens[static_cast<std::size_t>(mark.token)];
    // The caret stands after all of its token's trailing spaces, with no line feed after it.
    bool after_spaces = mark.line_feeds == 0 &&
                        mark.offset >= static_cast<int>(own.word.size()) + own.trailing_spaces;
    // The pieces of the caret's token, and where the next token begins.
    TextSpot last{};
    bool found = false;
    int top = 0;
    for (int l = 0; l < line_count; ++l) {
        const TextLineRecord& record = lines[static_cast<std::size_t>(l)];
        std::vector<int> xs = piece_positions(record, top, box);
        for (int k = 0; k < record.piece_count; ++k) {
            const TextPiece& piece = pieces[static_cast<std::size_t>(record.first_piece + k)];
            if (piece.ellipsis)
                continue;
            const TextToken& token = tokens[static_cast<std::size_t>(piece.token)];
            int length = static_cast<int>(token.word.size());
            // After the spaces that end a wrapped line, the caret shows at
            // the start of the next one.
            if (found && after_spaces && piece.token == mark.token + 1 && l != last.line)
                return TextSpot{l, xs[static_cast<std::size_t>(k)], top, record.height};
            if (piece.token != mark.token)
                continue;
            int start = xs[static_cast<std::size_t>(k)];
            // A word read from the right has its caret places from its right edge.
            bool from_right = token.may_be_right_to_left && strong_direction(token.word) == TextDirection::right_to_left;
            // The caret falls in this piece. For a piece starting at character 3 and offset 5, it
            // is measured as positions[4] - positions[2] from the piece's start edge.
            if (mark.line_feeds == 0 && mark.offset <= piece.first + piece.count) {
                int within = word_x(token, mark.offset) - word_x(token, piece.first);
                return TextSpot{l, from_right ? start + piece.width - within : start + within, top, record.height};
            }
            // The caret lies beyond this piece. The piece's end, plus spaces if it ends the token,
            // is kept, and later pieces of the same token may replace it.
            int spaces = std::clamp(mark.offset - length, 0, token.trailing_spaces);
            int after = piece.ends_token ? spaces * token.space_width : 0;
            last = TextSpot{l, from_right ? start - after : start + piece.width + after, top, record.height};
            found = true;
        }
        top += record.height;
    }
    if (!found)
        return line_begin(line_count - 1);
    // Line feeds after the mark put the caret at the start of that many lines further down,
    // clamped to the last line.
    if (mark.line_feeds > 0)
        return line_begin(last.line + mark.line_feeds);
    return last;
}

int TextFlow::caret_offset(TextCaret caret, const TextFrame& frame, int current_offset) const {
    int available = frame.width - frame.decorations.room_taken(0);
    // The natural width is checked against the room at the top line. The caret test below uses the
    // full frame width.
    if (m_natural_width <= available)
        return 0;
    int x = caret_x(caret);
    // For a frame 200 wide, x 250 and a current shift of -20: 230 > 200, so the shift becomes -50.
    if (x + current_offset > frame.width)
        return frame.width - x;  // right of the visible part
    if (x + current_offset < 0)
        return -x;  // left of it
    return current_offset;
}

// ---- Drawing ----

std::u16string_view TextFlow::piece_text(const TextPiece& piece) const {
    if (piece.ellipsis)
        return ellipsis_text;
    const TextToken& token = m_tokens[static_cast<std::size_t>(piece.token)];
    return std::u16string_view(token.word).substr(static_cast<std::size_t>(piece.first),
                                                  static_cast<std::size_t>(piece.count));
}

int TextFlow::line_start(const TextLineRecord& line, int top, const TextFrame& frame) const {
    int taken = frame.decorations.room_taken(top);
    int x = 0;
    // A right-to-left line starts at the right where others start at the left.
    int alignment = frame.horizontal_alignment;
    // For right-to-left lines, LEFT and RIGHT swap, and JUSTIFY also starts from the right.
    // Centred lines stay centred.
    if (line.direction == TextDirection::right_to_left && alignment != align_center)
        alignment = alignment == align_right ? align_left : align_right;
    // For frame width 200, taken 40 and line width 100, a centred line starts at 30. The left
    // decoration's width is then added while the line's top is beside it.
    if (alignment == align_center)
        x = (frame.width - taken - line.width) / 2;
    else if (alignment == align_right)
        x = frame.width - taken - line.width;
    if (top < frame.decorations.left.height)
        x += frame.decorations.left.width;
    return x;
}

void TextFlow::draw(Canvas& target, Point origin, const TextFrame& frame, int scroll, int offset_x) const {
    int shift = 0;
    int spare = frame.height - m_text_height;
    // The spare height is split with the odd pixel above, so a spare of 5 shifts by 3.
    if (spare > 0)
        shift = frame.vertical_alignment == align_vcenter ? (spare + 1) / 2
                : frame.vertical_alignment == align_bottom ? spare
                                                           : 0;
    Rect clip{origin.x, origin.y, frame.width, frame.height};
    int top = 0;
    for (const TextLineRecord& line : m_lines) {
        int line_top = top;
        top += line.height;
        int screen_top = line_top + shift - scroll;
        if (screen_top + line.height <= 0)
            continue;  // above the box
        // Line tops only grow, so once one is below the frame, every later one is too.
        if (screen_top >= frame.height)
            break;  // below it: so is every later line
        std::vector<int> xs = piece_positions(line, line_top, frame);
        for (int k = 0; k < line.piece_count; ++k) {
            const TextPiece& piece = m_pieces[static_cast<std::size_t>(line.first_piece + k)];
            const TextToken& token = m_tokens[static_cast<std::size_t>(piece.token)];
            std::u16string_view text = piece_text(piece);
            // Empty-word tokens and zero-width pieces are skipped.
            if (text.empty() || piece.width <= 0)
                continue;
            // Each piece is drawn bottom-aligned in a box lowered by its descent minus the line's.
            // This puts every piece's baseline at line.height - line.descent below the line top,
            // so different fonts share one baseline.
            Point at{origin.x + xs[static_cast<std::size_t>(k)] + offset_x,
                     origin.y + screen_top + piece.descent - line.descent};
            draw_text(*token.font, target, token.colour, text,
                      {at, Size{piece.width, line.height}, align_left, align_bottom, text_single_line, clip});
        }
    }
}

std::vector<int> TextFlow::piece_positions(const TextLineRecord& line, int top, const TextFrame& frame) const {
    std::vector<int> xs(static_cast<std::size_t>(line.piece_count));
    int x = line_start(line, top, frame);
    int gaps = line.piece_count - 1;
    // Justified lines spread the spare room over the gaps, differing by at
    // most a pixel. The spaces after the last word are not counted, so that
    // word ends at the edge of a wrapped line too.
    int extra = 0;
    // Every line with more than one piece is spread, a paragraph's last line included. For frame
    // 200, line width 170 with 10 of trailing spaces and nothing taken, extra is 40.
    if (frame.horizontal_alignment == align_justify && gaps > 0) {
        const TextPiece& last = m_pieces[static_cast<std::size_t>(line.first_piece + gaps)];
        int trailing = last.ends_token ? m_tokens[static_cast<std::size_t>(last.token)].trailing_width() : 0;
        extra = std::max(0, frame.width - (line.width - trailing) - frame.decorations.room_taken(top));
    }
    // Pieces and the spaces after them go from the left in visual order.
    std::vector<int> order = visual_order(line);
    int placed = 0;
    for (int item : order) {
        int k = item / 2;
        const TextPiece& piece = m_pieces[static_cast<std::size_t>(line.first_piece + k)];
        if (item % 2 == 1) {
            // An odd item is the spaces after a piece. They take room only when the piece ends its
            // token, and never after the ellipsis.
            if (piece.ends_token && !piece.ellipsis)
                x += m_tokens[static_cast<std::size_t>(piece.token)].trailing_width();
            continue;
        }
        xs[static_cast<std::size_t>(k)] = x;
        x += piece.width;
        // The extra goes after each piece but the last in visual order. With 40 over 3 gaps, the
        // steps are 13, 13 and 14, since each is floor((placed + 1) * 40 / 3) - floor(placed * 40
        // / 3).
        if (extra > 0 && placed < gaps)
            x += ((placed + 1) * extra) / gaps - (placed * extra) / gaps;
        ++placed;
    }
    return xs;
}

// ---- Shared helpers ----

std::shared_ptr<FontRep> default_text_font() {
    // The font is created on the first call, and every later caller gets the same one.
    static const std::shared_ptr<FontRep> font = std::make_shared<FontRep>(FontDesc{});
    return font;
}

namespace {

// The result is the word's index in the names, so the alignment constants are these positions.
// Matching is exact and case-sensitive.
int parse_alignment(std::span<const std::u16string_view> names, std::u16string_view word, int fallback) {
    for (std::size_t i = 0; i < names.size(); ++i)
        if (names[i] == word)
            return static_cast<int>(i);
    return fallback;
}

}  // namespace

int parse_horizontal_alignment(std::u16string_view word) {
    // Words not in the list give CENTER, and for the vertical names VCENTER.
    return parse_alignment(horizontal_align_names(), word, align_center);
}

int parse_vertical_alignment(std::u16string_view word) {
    return parse_alignment(vertical_align_names(), word, align_vcenter);
}

}  // namespace parlex
