#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "graphics/Canvas.h"
#include "graphics/DrawText.h"
#include "graphics/FontRep.h"
#include "graphics/TextBoundaries.h"

namespace parlex {

// One word of a text with what follows it, measured once when it is made.
struct TextToken {
    std::u16string word;             // no white space; empty for leading line feeds
    std::shared_ptr<FontRep> font;   // of the run the word came from
    Colour colour;
    int value = 0;                   // handed with the run (a link's number, say)
    int trailing_spaces = 0;
    int trailing_line_feeds = 0;
    int space_width = 0;
    int word_width = 0;
    int line_height = 0;
    int descent = 0;
    std::vector<int> positions;      // cumulative width after each character
    bool may_be_right_to_left = false;  // has a letter read from the right
    int trailing_width() const { return trailing_spaces * space_width; }
    int full_width() const { return word_width + trailing_width(); }
};

// The part of a token placed on one line, or the ellipsis that starts a
// shortened right-aligned line.
struct TextPiece {
    int token = 0;          // index into the tokens; the ellipsis takes its token's font and colour
    int first = 0;          // first character taken from the word
    int count = 0;          // characters taken
    int width = 0;
    int height = 0;
    int descent = 0;
    bool ends_token = false;  // the token's trailing width follows the piece
    bool ellipsis = false;    // stands for cut-off text: draws "…"
};

struct TextLineRecord {
    int first_piece = 0;
    int piece_count = 0;
    int width = 0;
    int height = 0;
    int descent = 0;
    // Of the line's paragraph, by its first strong character: a
    // right-to-left line is aligned from the right and its pieces placed
    // in the bidi algorithm's visual order.
    TextDirection direction = TextDirection::left_to_right;
};

// The preferred sizes of a text's two top-corner decorations.
struct TextDecorations {
    Size left;
    Size right;
    // The room the decorations take from a line whose top is at y.
    int room_taken(int y) const {
        return (y < left.height ? left.width : 0) + (y < right.height ? right.width : 0);
    }
};

// Where an edit's caret stands: in a token, counting the word's characters
// and then its trailing spaces.
struct TextCaret {
    int token = 0;
    int offset = 0;
};

// Where a caret stands among the tokens: the token, the characters and
// spaces of it before the caret, and the line feeds after it.
struct TextMark {
    int token = -1;
    int offset = 0;
    int line_feeds = 0;
};

// Where a caret stands in a laid-out flow: its line and its left edge from
// the left of the frame.
struct TextSpot {
    int line = 0;
    int x = 0;
    int top = 0;  // of the line, from the top of the text
    int height = 0;
};

// Everything a layout or a drawing of the flow depends on besides its tokens.
struct TextFrame {
    int width = 0;
    int height = 0;
    int horizontal_alignment = 1;  // LEFT 0, CENTER 1, RIGHT 2, JUSTIFY 3
    int vertical_alignment = 1;    // TOP 0, VCENTER 1, BOTTOM 2
    bool wrap = false;
    TextDecorations decorations;
    // Set by edits: an unwrapped line aligned LEFT or CENTER keeps every
    // token on one line and is shifted to keep the caret in view.
    bool caret_following = false;
};

inline constexpr int align_left = 0;
inline constexpr int align_center = 1;
inline constexpr int align_right = 2;
inline constexpr int align_justify = 3;
inline constexpr int align_top = 0;
inline constexpr int align_vcenter = 1;
inline constexpr int align_bottom = 2;

// A text cut into measured words and placed into lines. Words are measured
// when they become tokens and never again: a layout at a new width only
// adds up stored widths and breaks over-long words at stored positions.
class TextFlow {
public:
    // Forgets every token.
    void clear();
    // Cuts the text into tokens in the font and colour and appends them.
    // White space at the start of a run continues the previous token, so
    // runs joined by a space keep that space.
    void append(std::u16string_view text, const std::shared_ptr<FontRep>& font, Colour colour, int value,
                bool wrap);
    // Places the tokens into lines for the frame.
    void layout(const TextFrame& frame);
    // Draws the lines visible in the frame; `origin` is the frame's top-left
    // corner on the target, the scroll position moves the text up and the
    // horizontal offset moves an unwrapped line sideways.
    void draw(Canvas& target, Point origin, const TextFrame& frame, int scroll, int offset_x) const;

    const std::vector<TextToken>& tokens() const { return m_tokens; }
    const std::vector<TextPiece>& pieces() const { return m_pieces; }
    const std::vector<TextLineRecord>& lines() const { return m_lines; }
    int natural_width() const { return m_natural_width; }
    int text_height() const { return m_text_height; }
    // The distance of the caret from the start of the line of all tokens.
    int caret_x(TextCaret caret) const;
    // The sideways shift that keeps the caret inside the frame, starting
    // from the shift shown now: 0 when the line fits, else the least move.
    int caret_offset(TextCaret caret, const TextFrame& frame, int current_offset) const;
    // Where a caret at the mark shows in the laid-out frame; with no lines
    // it stands at the start, `empty_line_height` high.
    TextSpot spot_of(const TextMark& mark, const TextFrame& frame, int empty_line_height) const;
    // The top of a line, from the top of the text.
    int line_top(int line) const;
    // The characters of a piece ("…" for the ellipsis).
    std::u16string_view piece_text(const TextPiece& piece) const;
    // How far a line's first piece starts from the frame's left edge.
    int line_start(const TextLineRecord& line, int top, const TextFrame& frame) const;
    // The left edge of each piece of the line whose top is at `top`, with
    // justified lines spread to the right edge.
    std::vector<int> piece_positions(const TextLineRecord& line, int top, const TextFrame& frame) const;

private:
    void add_token(TextToken token);
    // Gives each line its paragraph's direction.
    void set_line_directions();
    // The pieces of the line from left to right as read in its direction.
    std::vector<int> visual_order(const TextLineRecord& line) const;
    void measure(TextToken& token) const;
    void compute_natural_width(bool wrap);
    void layout_wrapped(const TextFrame& frame, int y);
    // The line a wrapped layout is filling, and the height of the lines above it.
    struct OpenLine {
        TextLineRecord line{};
        int y = 0;
    };
    void add_to_line(OpenLine& open, const TextPiece& piece);
    // Ends the open line, no wider than the limit; an empty one takes `empty_height`.
    void close_line(OpenLine& open, int width_limit, int empty_height);
    // Places a token too long for a line, broken at character boundaries;
    // false when a free line could not take one character of it and the
    // rest of it was dropped.
    bool place_broken_token(const TextFrame& frame, OpenLine& open, int index);
    // All tokens on one line, as far as the available width allows unless `all`.
    void layout_single_line(const TextFrame& frame, int y, bool all = false);
    void layout_right_aligned(const TextFrame& frame, int y);
    // A piece of characters [first, first + count) of the token.
    TextPiece make_piece(int token, int first, int count) const;
    // How many characters from `first` fit into `room`.
    int fitting_characters(const TextToken& token, int first, int room) const;

    std::vector<TextToken> m_tokens;
    std::vector<TextPiece> m_pieces;
    std::vector<TextLineRecord> m_lines;
    int m_natural_width = 0;
    int m_text_height = 0;
};

// The widgets' default font, shared by every text without a "font".
std::shared_ptr<FontRep> default_text_font();
// Alignment words as the skin gives them; unknown words give the centred value.
int parse_horizontal_alignment(std::u16string_view word);
int parse_vertical_alignment(std::u16string_view word);

}  // namespace parlex
