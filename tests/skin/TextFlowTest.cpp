/*
 * Tests TextFlow, which collects appended runs of text as tokens, then lays them out in a
 * TextFrame as lines of pieces. line_start, piece_positions and caret_offset then place those
 * lines. append must come before layout, and a later append followed by a new layout gives new
 * lines. All widths are measured with the same shared font, so expected values follow from its
 * metrics rather than fixed numbers. The cases cover line feeds, wrapping, clipping with an
 * ellipsis and justification. They also cover decorations that narrow lines beside them, caret
 * scrolling, mixed-direction paragraphs and never splitting a grapheme cluster.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "graphics/TextBoundaries.h"
#include "skin/text/TextFlow.h"
#include "tests/graphics/TestDevice.h"

namespace parlex {
namespace {

std::shared_ptr<FontRep> font() {
    // Runs before the static font below is first built, and again on every later call.
    test::device();
    // Built once and shared by every test, so all measured widths agree.
    static auto shared = std::make_shared<FontRep>(FontDesc{10, 1, false, false, false, u"Tahoma"});
    return shared;
}

int width(std::u16string_view text) {
    int fit = 0, descent = 0;
    std::vector<int> positions;
    // Only the width of the measurement is used; the fit count, descent and per-character
    // positions are ignored.
    return font()->measure_characters(text, 0, fit, descent, positions).width;
}

int space() { return font()->character_width(u' '); }

TextFlow laid_out(std::u16string_view text, const TextFrame& frame) {
    TextFlow flow;
    // The frame's wrap flag is passed to append as well as to layout.
    flow.append(text, font(), Colour{}, 0, frame.wrap);
    flow.layout(frame);
    return flow;
}

// Each line as its pieces' characters joined by "|".
std::vector<std::u16string> line_texts(const TextFlow& flow) {
    std::vector<std::u16string> lines;
    for (const TextLineRecord& line : flow.lines()) {
        std::u16string text;
        for (int k = 0; k < line.piece_count; ++k) {
            if (k > 0)
                text += u"|";
            // A line names its pieces as a run of piece_count entries starting at first_piece in
            // flow.pieces().
            text += flow.piece_text(flow.pieces()[static_cast<std::size_t>(line.first_piece + k)]);
        }
        lines.push_back(text);
    }
    return lines;
}

std::string narrow(const std::vector<std::u16string>& lines) {
    std::string out;
    for (const auto& line : lines) {
        out += "[";
        for (char16_t c : line)
            out += c < 0x80 ? static_cast<char>(c) : '~';
        out += "]";
    }
    return out;
}

TEST(TextFlow, LinesOfTheEdgeCases) {
    struct Case {
        const char* name;
        std::u16string text;
        TextFrame frame;
        std::vector<std::u16string> lines;
    };
    // A wrapping frame 200 high, and a single-line frame 20 high that does not wrap, with a chosen
    // horizontal alignment.
    auto wrapped = [](int w) { return TextFrame{w, 200, align_left, align_top, true, {}}; };
    auto single = [](int w, int align) { return TextFrame{w, 20, align, align_top, false, {}}; };
    // In the wrap case, the frame is exactly "one two" plus a space, so "three" starts a new line.
    // The unwrapped frame one pixel narrower than "one two" still places "two" but drops "three".
    // The ellipsis frame holds exactly "…", "ta", a space and "gamma". So the right-aligned line
    // shows the end of "beta" clipped to "ta".
    const Case cases[] = {
        {"blank line between paragraphs", u"a\n\nb", wrapped(200), {u"a", u"", u"b"}},
        {"leading line feeds", u"\n\nx", wrapped(200), {u"", u"", u"x"}},
        {"trailing line feed", u"x\n", wrapped(200), {u"x", u""}},
        {"spaces after a line feed do not indent", u"a\n   b", wrapped(200), {u"a", u"b"}},
        {"words wrap where the next one does not fit", u"one two three",
         wrapped(width(u"one two") + space()), {u"one|two", u"three"}},
        {"carriage returns end no extra line", u"a\r\nb", wrapped(200), {u"a", u"b"}},
        {"unwrapped line feeds are spaces", u"a\nb", single(200, align_left), {u"a|b"}},
        {"the word reaching the edge is still placed", u"one two three",
         single(width(u"one two") - 1, align_left), {u"one|two"}},
        {"right-aligned shows the end after an ellipsis", u"alpha beta gamma",
         single(width(u"\u2026") + width(u"ta") + space() + width(u"gamma"), align_right),
         {u"\u2026|ta|gamma"}},
        {"right-aligned without room for the ellipsis draws nothing", u"alphabet",
         single(width(u"\u2026") - 1, align_right), {}},
        {"right-aligned text that fits is whole", u"a b", single(200, align_right), {u"a|b"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TextFlow flow = laid_out(c.text, c.frame);
        EXPECT_EQ(narrow(line_texts(flow)), narrow(c.lines));
    }
}

TEST(TextFlow, EmptyLinesTakeTheLineHeightAndSumToTheTextHeight) {
    // Four lines: "a", the empty line, "b", and an empty line after the final line feed.
    TextFlow flow = laid_out(u"a\n\nb\n", TextFrame{200, 200, align_left, align_top, true, {}});
    ASSERT_EQ(flow.lines().size(), 4u);
    for (const TextLineRecord& line : flow.lines())
        EXPECT_EQ(line.height, font()->line_height());
    EXPECT_EQ(flow.text_height(), 4 * font()->line_height());
}

TEST(TextFlow, SpacesCountOncePerSpaceAndTabsAsFour) {
    TextFlow flow;
    // The two leading spaces form no token and add no width; the three spaces after "a" count 3
    // and the tab after "b" counts as 4 spaces.
    flow.append(u"  a   b\tc", font(), Colour{}, 0, false);
    ASSERT_EQ(flow.tokens().size(), 3u);
    EXPECT_EQ(flow.tokens()[0].trailing_spaces, 3);
    EXPECT_EQ(flow.tokens()[1].trailing_spaces, 4);
    // 3 + 4 = 7 spaces in all; the last token "c" has none.
    EXPECT_EQ(flow.natural_width(), width(u"a") + width(u"b") + width(u"c") + 7 * space());
}

TEST(TextFlow, NaturalWidthIsTheWidestParagraph) {
    TextFlow flow;
    flow.append(u"wwww\nii", font(), Colour{}, 0, true);
    // The widest paragraph's width, not the two paragraphs' widths added up.
    EXPECT_EQ(flow.natural_width(), width(u"wwww"));
}

TEST(TextFlow, AnOverlongWordBreaksAtCharactersOverSeveralLines) {
    std::u16string word = u"abcdefghijklmnop";
    int box = width(u"abcd");
    TextFlow flow = laid_out(word, TextFrame{box, 200, align_left, align_top, true, {}});
    auto lines = line_texts(flow);
    // Sixteen letters in a frame one "abcd" wide need at least three lines. Joining them back
    // shows that no character is lost or repeated.
    ASSERT_GE(lines.size(), 3u);
    std::u16string joined;
    for (const auto& line : lines)
        joined += line;
    EXPECT_EQ(joined, word);
    for (const TextLineRecord& line : flow.lines())
        EXPECT_LE(line.width, box);
}

TEST(TextFlow, AWordWithoutRoomForOneCharacterIsDroppedAndTheNextLaidOut) {
    TextFlow flow;
    flow.append(u"W", font(), Colour{}, 0, true);
    // One pixel has no room for "W", so it is dropped.
    flow.layout(TextFrame{1, 200, align_left, align_top, true, {}});
    flow.append(u" i", font(), Colour{}, 0, true);
    // After appending " i" the flow is laid out again in a frame exactly one "i" wide, and only
    // "i" remains.
    flow.layout(TextFrame{width(u"i"), 200, align_left, align_top, true, {}});
    EXPECT_EQ(narrow(line_texts(flow)), narrow({u"i"}));
}

TEST(TextFlow, JustifiedGapsDifferByAtMostOnePixel) {
    // With 10 extra pixels the two gaps widen by 5 and 5; with 11 by 5 and 6, so the later gap
    // takes the odd pixel.
    for (int extra : {10, 11}) {
        SCOPED_TRACE(extra);
        std::u16string text = u"aa bb cc";
        int natural = width(text);
        TextFrame frame{natural + extra, 20, align_justify, align_top, true, {}};
        TextFlow flow = laid_out(text, frame);
        ASSERT_EQ(flow.lines().size(), 1u);
        std::vector<int> xs = flow.piece_positions(flow.lines()[0], 0, frame);
        ASSERT_EQ(xs.size(), 3u);
        // Each gap is what lies beyond the word and its natural trailing space.
        int gap1 = xs[1] - (xs[0] + width(u"aa") + space());
        int gap2 = xs[2] - (xs[1] + width(u"bb") + space());
        EXPECT_EQ(gap1, extra / 2);
        EXPECT_EQ(gap2, extra - extra / 2);
        EXPECT_EQ(xs[2] + width(u"cc"), frame.width);
    }
}

TEST(TextFlow, AWrappedJustifiedLineEndsItsLastWordAtTheEdge) {
    // One pixel short of "aa bb cc ddd", so "ddd" wraps. The first line is justified, but the last
    // line holds "ddd" and "ee".
    TextFrame frame{width(u"aa bb cc ddd") - 1, 100, align_justify, align_top, true, {}};
    TextFlow flow = laid_out(u"aa bb cc ddd ee", frame);
    ASSERT_EQ(narrow(line_texts(flow)), narrow({u"aa|bb|cc", u"ddd|ee"}));
    std::vector<int> xs = flow.piece_positions(flow.lines()[0], 0, frame);
    EXPECT_EQ(xs[2] + width(u"cc"), frame.width);
}

TEST(TextFlow, RightAlignedTextEndsAtTheRightEdge) {
    TextFrame frame{width(u"\u2026") + width(u"ta") + space() + width(u"gamma"), 20, align_right, align_top, false,
                    {}};
    TextFlow flow = laid_out(u"alpha beta gamma", frame);
    ASSERT_EQ(flow.lines().size(), 1u);
    const TextLineRecord& line = flow.lines()[0];
    // A right-aligned line starts where its width ends exactly at the frame's right edge.
    EXPECT_EQ(flow.line_start(line, 0, frame) + line.width, frame.width);
}

TEST(TextFlow, LinesBesideADecorationAreNarrowerAndStartAfterIt) {
    int line_height = font()->line_height();
    TextFrame frame{width(u"two three") + space(), 200, align_left, align_top, true, {}};
    // The decoration leaves width("one") + 1 on the first line, which takes only "one". The second
    // line starts at line_height, the decoration's bottom, so it gets the full width for "two
    // three".
    frame.decorations.left = Size{frame.width - width(u"one") - 1, line_height};
    TextFlow flow = laid_out(u"one two three", frame);
    EXPECT_EQ(narrow(line_texts(flow)), narrow({u"one", u"two|three"}));
    EXPECT_EQ(flow.line_start(flow.lines()[0], 0, frame), frame.decorations.left.width);
    EXPECT_EQ(flow.line_start(flow.lines()[1], line_height, frame), 0);
}

// A decoration taller than a line narrows exactly the lines whose top lies
// above its bottom; from the first line that starts at or below it, the
// text flows back to the full width and the left edge.
TEST(TextFlow, TextFlowsBackToTheFullWidthBelowADecoration) {
    int h = font()->line_height();
    // Eleven words of one width: room for two beside the decoration and three below it.
    std::u16string text = u"mm mm mm mm mm mm mm mm mm mm mm";
    // Three words fit the full width because a fourth "mm" would need exactly one pixel more.
    // Beside the decoration only two fit.
    int word = width(u"mm") + space();
    int pair = 2 * word;
    TextFrame frame{3 * word + width(u"mm") - 1, 400, align_left, align_top, true, {}};
    struct Case {
        const char* name;
        int decoration_height;
        int narrow_lines;
    };
    const Case cases[] = {
        {"ends inside the second line", h + 1, 2},
        {"ends where the second line starts", h, 1},
        {"ends inside the third line", 2 * h + h / 2, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The decoration leaves exactly `pair` pixels beside it.
        frame.decorations.left = Size{frame.width - pair, c.decoration_height};
        TextFlow flow = laid_out(text, frame);
        int top = 0;
        for (std::size_t i = 0; i < flow.lines().size(); ++i) {
            const TextLineRecord& line = flow.lines()[i];
            bool narrow = static_cast<int>(i) < c.narrow_lines;
            // Eleven words do not fill the last line evenly, so its count is not checked.
            if (i + 1 < flow.lines().size()) {  // the last line holds what is left
                EXPECT_EQ(line.piece_count, narrow ? 2 : 3) << "line " << i;
            }
            EXPECT_EQ(flow.line_start(line, top, frame), narrow ? frame.decorations.left.width : 0) << "line " << i;
            // line_start takes each line's top, the sum of the heights of the lines above it.
            top += line.height;
        }
    }
}

TEST(TextFlow, DecorationsWiderThanTheTextPushItBelowThem) {
    TextFrame frame{50, 200, align_left, align_top, true, {}};
    // The two decorations, 30 + 30, leave no room in 50, so no text can start beside both.
    frame.decorations.left = Size{30, 12};
    frame.decorations.right = Size{30, 40};
    TextFlow flow = laid_out(u"x", frame);
    ASSERT_EQ(flow.lines().size(), 2u);
    EXPECT_EQ(flow.lines()[0].height, 12);  // the lower of the two
    // The first line only steps down past the shorter decoration, and "x" goes on the second line.
    EXPECT_EQ(flow.lines()[0].piece_count, 0);
}

TEST(TextFlow, TheCaretStaysInViewOfAnEditLine) {
    // A single line that does not wrap, as wide as "abc def" and so narrower than its text, with
    // the extra flag set for caret scrolling.
    TextFrame frame{width(u"abc def"), 20, align_left, align_top, false, {}, true};
    TextFlow flow = laid_out(u"abc def ghi jkl", frame);
    ASSERT_EQ(narrow(line_texts(flow)), narrow({u"abc|def|ghi|jkl"}));
    int end = width(u"abc def ghi jkl");
    struct Case {
        const char* name;
        TextCaret caret;
        int current, offset;
    };
    // A caret is a token and a character offset within it. With the line scrolled to its end, a
    // caret at the start of "def" moves it right until "def" starts at 0. A caret in the spaces
    // after "abc" lands on the same offset, even from a far-off current value.
    const Case cases[] = {
        {"inside the visible part nothing moves", {0, 2}, 0, 0},
        {"right of it the line moves left", {3, 3}, 0, frame.width - end},
        {"left of it the line moves right", {1, 0}, frame.width - end, -(width(u"abc") + space())},
        {"in the trailing spaces", {0, 4}, -1000, -(width(u"abc") + space())},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(flow.caret_offset(c.caret, frame, c.current), c.offset);
    }
    TextFlow short_line = laid_out(u"ab", frame);
    // A line that fits the frame needs no scrolling, so the offset is 0 whatever the current one
    // is.
    EXPECT_EQ(short_line.caret_offset(TextCaret{0, 2}, frame, -5), 0);
}

TEST(TextFlow, RunsKeepTheirColoursAndTheSpaceBetweenThem) {
    TextFlow flow;
    flow.append(u"see", font(), Colour{0, 0, 0}, 0, true);
    // The run's leading space is counted as the previous token's trailing space, and the new token
    // keeps its own colour and value.
    flow.append(u" link", font(), Colour{0, 0, 255}, 7, true);
    ASSERT_EQ(flow.tokens().size(), 2u);
    EXPECT_EQ(flow.tokens()[0].trailing_spaces, 1);
    EXPECT_EQ(flow.tokens()[1].colour.blue, 255);
    EXPECT_EQ(flow.tokens()[1].value, 7);
}

}  // namespace
}  // namespace parlex

namespace parlex {
namespace {

// The pieces of the line from the left, by their text.
std::vector<std::u16string> from_the_left(const TextFlow& flow, const TextLineRecord& line, const TextFrame& frame) {
    std::vector<int> xs = flow.piece_positions(line, 0, frame);
    std::vector<int> order(xs.size());
    for (std::size_t k = 0; k < order.size(); ++k)
        order[k] = static_cast<int>(k);
    // Sorts the piece indexes by x to give the visual order from left to right.
    std::sort(order.begin(), order.end(), [&](int a, int b) { return xs[static_cast<std::size_t>(a)] < xs[static_cast<std::size_t>(b)]; });
    std::vector<std::u16string> texts;
    for (int k : order)
        texts.emplace_back(flow.piece_text(flow.pieces()[static_cast<std::size_t>(line.first_piece + k)]));
    return texts;
}

TEST(TextFlow, ARightToLeftParagraphIsReadFromTheRightWithItsLatinWordsInOrder) {
    const TextFrame frame{400, 200, align_left, align_top, true, {}};
    // The first paragraph starts with right-to-left letters and contains a hyphenated time and two
    // Latin words. The second is Latin with one right-to-left word in the middle.
    TextFlow flow = laid_out(u"\u05E9\u05DC\u05D5\u05DD \u05D1-12:30 Cafe Noir \u05DC\u05D9\u05D3\nhello \u05E9\u05DC\u05D5\u05DD world", frame);
    ASSERT_EQ(flow.lines().size(), 2u);
    const TextLineRecord& hebrew = flow.lines()[0];
    EXPECT_EQ(hebrew.direction, TextDirection::right_to_left);
    // Read from the left, the right-to-left words come in reverse order, while "Cafe" and "Noir"
    // keep their reading order.
    EXPECT_EQ(from_the_left(flow, hebrew, frame),
              (std::vector<std::u16string>{u"\u05DC\u05D9\u05D3", u"Cafe", u"Noir", u"\u05D1-12:30", u"\u05E9\u05DC\u05D5\u05DD"}));
    EXPECT_EQ(flow.line_start(hebrew, 0, frame), frame.width - hebrew.width) << "a left-aligned frame starts it at the right";
    std::vector<int> xs = flow.piece_positions(hebrew, 0, frame);
    // Pieces 2 and 3 from the logical start are "Cafe" and "Noir", one natural space apart.
    EXPECT_EQ(xs[3] - (xs[2] + width(u"Cafe")), space()) << "a space between the Latin words";
    const TextLineRecord& english = flow.lines()[1];
    EXPECT_EQ(english.direction, TextDirection::left_to_right);
    EXPECT_EQ(flow.line_start(english, 0, frame), 0);
    EXPECT_EQ(from_the_left(flow, english, frame),
              (std::vector<std::u16string>{u"hello", u"\u05E9\u05DC\u05D5\u05DD", u"world"}));
}

TEST(TextFlow, WrappingNeverSplitsAClusterAtAnyWidth) {
    const std::u16string texts[] = {
        u"\u0645\u0631\u062D\u0628\u0627\u0645\u0631\u062D\u0628\u0627\u064B\u0643\u064A\u0641\u062D\u0627\u0644\u0643\u061F",
        u"\u0928\u092E\u0938\u094D\u0924\u0947\u0928\u092E\u0938\u094D\u0924\u0947\u0915\u094D\u0937\u093F",
        u"\U0001F468\u200D\U0001F469\u200D\U0001F467\U0001F1FA\U0001F1E6\U0001F44D\U0001F3FD1\uFE0F\u20E3e\u0301\u0E2A\u0E27\u0E31\u0E2A\u0E14\u0E35",
    };
    // Frames are multiples of one "n" wide, from 1 to 60, so breaks fall at many different places.
    int em = width(u"n");
    for (const std::u16string& text : texts) {
        std::vector<std::uint8_t> starts;
        grapheme_starts(text, starts);
        // One advance per UTF-16 unit of the shaped text.
        const std::vector<int> advances = font()->shape(text).advances;
        for (int chars = 1; chars <= 60; ++chars) {
            TextFlow flow = laid_out(text, TextFrame{chars * em, 2000, align_left, align_top, true, {}});
            for (const TextPiece& piece : flow.pieces())
                for (int edge : {piece.first, piece.first + piece.count})
                    if (edge > 0 && edge < static_cast<int>(text.size())) {
                        // Every piece edge inside the text must be a grapheme start and a unit
                        // with a nonzero advance, so no line breaks inside a cluster.
                        EXPECT_TRUE(starts[static_cast<std::size_t>(edge)]) << chars << " chars, at " << edge;
                        EXPECT_GT(advances[static_cast<std::size_t>(edge)], 0) << chars << " chars, at " << edge;
                    }
        }
    }
}

}  // namespace
}  // namespace parlex
