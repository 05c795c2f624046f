// Text of every script as a reader must see it: Arabic letters joined,
// right-to-left lines in visual order with numbers and Latin words where
// they belong, Devanagari conjuncts formed, emoji sequences as one emoji;
// and no line or cut ever falls inside a grapheme cluster.

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "graphics/FontFace.h"
#include "graphics/FontRep.h"
#include "graphics/TextBoundaries.h"
#include "graphics/TextLayout.h"
#include "tests/graphics/TestDevice.h"

namespace parlex {
namespace {

class ShapedTextTest : public testing::Test {
protected:
    // The glyph with ink drawn for the code unit at the index.
    const ShapedGlyph* inked(const ShapedText& shaped, std::size_t index) {
        for (const ShapedGlyph& glyph : shaped.glyphs)
            if (glyph.cluster == index && m_font.glyph(glyph))
                return &glyph;
        return nullptr;
    }
    // The glyph a letter is drawn with between the joiners given around it.
    std::uint32_t form_of(std::u16string_view before, char16_t letter, std::u16string_view after) {
        std::u16string text = std::u16string(before) + letter + std::u16string(after);
        const ShapedGlyph* glyph = inked(m_font.shape(text, TextDirection::right_to_left), before.size());
        return glyph ? glyph->id : 0;
    }

    platform::Platform& m_device = test::device();
    FontRep m_font{FontDesc{12, 2, false, false, false, u"Tahoma"}};
};

TEST_F(ShapedTextTest, ArabicLettersTakeTheirJoinedForms) {
    // Meem starts the word, reh ends a joined pair, hah starts again, beh
    // is in the middle and alef ends it.
    const std::u16string word = u"\u0645\u0631\u062D\u0628\u0627";
    enum Form { initial, final, medial };
    const Form forms[] = {initial, final, initial, medial, final};
    const std::u16string joiner = u"\u200D";
    const ShapedText shaped = m_font.shape(word);
    EXPECT_EQ(shaped.direction, TextDirection::right_to_left);
    ASSERT_EQ(shaped.glyphs.size(), word.size());
    for (std::size_t i = 0; i < word.size(); ++i) {
        SCOPED_TRACE(i);
        const ShapedGlyph* glyph = inked(shaped, i);
        ASSERT_NE(glyph, nullptr);
        std::uint32_t isolated = form_of(u"", word[i], u"");
        std::uint32_t expected = forms[i] == initial ? form_of(u"", word[i], joiner)
                                 : forms[i] == final ? form_of(joiner, word[i], u"")
                                                     : form_of(joiner, word[i], joiner);
        EXPECT_EQ(glyph->id, expected);
        EXPECT_NE(glyph->id, isolated);
    }
    // Read from the right: the first letter is the rightmost glyph.
    EXPECT_EQ(shaped.glyphs.back().cluster, 0u);
    EXPECT_EQ(shaped.glyphs.front().cluster, word.size() - 1);
}

TEST_F(ShapedTextTest, HebrewRunsRightToLeftWithItsNumberAndLatinWordReadLeftToRight) {
    // "shalom 42 hello olam": from the left the second Hebrew word reversed,
    // then "hello", then "42", then the first Hebrew word reversed.
    const std::u16string text = u"\u05E9\u05DC\u05D5\u05DD 42 hello \u05E2\u05D5\u05DC\u05DD";
    const std::vector<std::uint32_t> visual = {17, 16, 15, 14, 13, 8, 9, 10, 11, 12, 7, 5, 6, 4, 3, 2, 1, 0};
    const ShapedText shaped = m_font.shape(text);
    EXPECT_EQ(shaped.direction, TextDirection::right_to_left);
    std::vector<std::uint32_t> clusters;
    for (const ShapedGlyph& glyph : shaped.glyphs)
        if (clusters.empty() || clusters.back() != glyph.cluster)
            clusters.push_back(glyph.cluster);
    EXPECT_EQ(clusters, visual);
    for (std::size_t i = 1; i < shaped.glyphs.size(); ++i)
        EXPECT_GE(shaped.glyphs[i].x, shaped.glyphs[i - 1].x) << "glyphs are placed from the left";
    EXPECT_EQ(m_font.shape(u"hello \u05E9\u05DC\u05D5\u05DD").direction, TextDirection::left_to_right)
        << "an English line with a Hebrew word reads from the left";
}

TEST_F(ShapedTextTest, DevanagariFormsItsConjunctInItsOwnFace) {
    // namaste: sa, virama and ta join into one conjunct with the e sign.
    const std::u16string text = u"\u0928\u092E\u0938\u094D\u0924\u0947";
    const ShapedText shaped = m_font.shape(text);
    std::set<const FontFace*> faces;
    int conjunct_glyphs = 0;
    for (const ShapedGlyph& glyph : shaped.glyphs) {
        faces.insert(glyph.face);
        if (glyph.cluster >= 2)
            ++conjunct_glyphs;
    }
    ASSERT_EQ(faces.size(), 1u) << "one face shapes the whole word";
    EXPECT_NE(*faces.begin(), m_font.active_face()) << "the text face has no Devanagari";
    EXPECT_TRUE((*faces.begin())->has_glyph(0x0938));
    EXPECT_LT(conjunct_glyphs, 4) << "no visible virama: the letters form a conjunct";
    for (std::size_t i = 3; i < text.size(); ++i)
        EXPECT_EQ(shaped.advances[i], 0) << "nothing can be cut inside the conjunct";
    EXPECT_GT(shaped.advances[2], 0);
}

TEST_F(ShapedTextTest, EmojiSequencesAreOneColourGlyph) {
    struct Case {
        const char* name;
        std::u16string text;
    };
    const Case cases[] = {
        {"family", u"\U0001F468\u200D\U0001F469\u200D\U0001F467"},
        {"flag", u"\U0001F1FA\U0001F1E6"},
        {"skin tone", u"\U0001F44D\U0001F3FD"},
        {"keycap", u"1\uFE0F\u20E3"},
        {"profession", u"\U0001F469\u200D\U0001F692"},
    };
    int one_emoji = m_font.measure_line(u"\U0001F600").width;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ShapedText shaped = m_font.shape(c.text);
        ASSERT_EQ(shaped.glyphs.size(), 1u);
        ASSERT_NE(shaped.glyphs[0].face, nullptr);
        EXPECT_TRUE(shaped.glyphs[0].face->coloured());
        EXPECT_EQ(shaped.width, one_emoji);
        EXPECT_EQ(shaped.advances[0], shaped.width) << "one cell, on the sequence's first unit";
        const Glyph* glyph = m_font.glyph(shaped.glyphs[0]);
        ASSERT_NE(glyph, nullptr);
        EXPECT_TRUE(glyph->coloured());
    }
}

// A cut or a line end inside a grapheme cluster or a shaped syllable.
bool ends_inside_cluster(const ShapedText& shaped, const std::vector<std::uint8_t>& starts, std::size_t at) {
    return at < shaped.advances.size() && (!starts[at] || shaped.advances[at] == 0) &&
           std::any_of(shaped.advances.begin() + static_cast<std::ptrdiff_t>(at), shaped.advances.end(),
                       [](int advance) { return advance > 0; }) &&
           at > 0;
}

TEST_F(ShapedTextTest, WrappingAndCuttingNeverSplitAClusterAtAnyWidth) {
    const std::u16string texts[] = {
        u"\u0645\u0631\u062D\u0628\u0627 \u0643\u064A\u0641 \u062D\u0627\u0644\u0643\u061F \u0634\u064F\u0643\u0652\u0631\u064B\u0627",
        u"\u0928\u092E\u0938\u094D\u0924\u0947, \u0906\u092A \u0915\u0948\u0938\u0947 \u0939\u0948\u0902?",
        u"\u05E9\u05DC\u05D5\u05DD, \u05DE\u05D4 \u05E9\u05DC\u05D5\u05DE\u05DA? 42 hello",
        u"Hi \U0001F468\u200D\U0001F469\u200D\U0001F467\U0001F1FA\U0001F1E6\U0001F44D\U0001F3FD1\uFE0F\u20E3 e\u0301t\u00E9!",
    };
    int em = m_font.character_width(u'n');
    for (const std::u16string& text : texts) {
        std::vector<std::uint8_t> starts;
        grapheme_starts(text, starts);
        const ShapedText shaped = m_font.shape(text);
        for (int chars = 1; chars <= 60; ++chars) {
            for (unsigned flags : {text_word_break, text_word_break | text_end_ellipsis, text_end_ellipsis}) {
                TextBlock block = layout_text(m_font, text, Size{chars * em, 2000}, flags);
                std::size_t from = 0;
                for (const TextLine& line : block.lines) {
                    std::u16string_view kept = line.text;
                    if (kept.size() >= 3 && kept.substr(kept.size() - 3) == u"...")
                        kept.remove_suffix(3);
                    std::size_t at = std::u16string_view(text).find(kept, from);
                    ASSERT_NE(at, std::u16string_view::npos) << chars;
                    EXPECT_FALSE(ends_inside_cluster(shaped, starts, at)) << chars << " chars, flags " << flags;
                    EXPECT_FALSE(ends_inside_cluster(shaped, starts, at + kept.size()))
                        << chars << " chars, flags " << flags;
                    from = at + kept.size();
                }
            }
        }
    }
}

}  // namespace
}  // namespace parlex
