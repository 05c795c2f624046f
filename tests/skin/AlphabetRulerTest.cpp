/*
 * Checks the alphabet ruler on roots bound from the containers skin. Attaching the ruler to a
 * container fills its "ruler_table" child with one letter row for each item height that fits,
 * picking letters evenly across the given string. relayout refits the rows after the root is
 * resized. A stylus held on the ruler's button reports the letter under it to a RulerListener.
 * Each test makes its own root and ruler and calls attach before relayout or any pointer event.
 */
#include <gtest/gtest.h>

#include "skin/tree/VessikExceptions.h"
#include "skin/widgets/AlphabetRuler.h"
#include "skin/widgets/ButtonWidget.h"
#include "skin/widgets/TextWidget.h"
#include "tests/skin/ContainersSkin.h"
#include "tests/skin/WidgetsSkin.h"

namespace parlex {
namespace {

// Keeps every letter_pressed call as a (letter, pressed) pair in arrival order, so a test can
// compare the whole sequence at once.
class LetterLog : public RulerListener {
public:
    void letter_pressed(char16_t letter, bool pressed) override { letters.emplace_back(letter, pressed); }
    std::vector<std::pair<char16_t, bool>> letters;
};

const std::u16string_view alphabet = u"ABCDEFGHIJKLMNOPQRSTUVWXYZ";

TEST(AlphabetRuler, SamplesTheLettersEvenlyIntoWhatFits) {
    struct Case {
        int height;
        std::u16string_view letters;
        std::u16string_view shown;
    };
    // The skin's item height is 10, so height / 10 rows fit, and each expected string picks index
    // i * count / rows, rounded down, for row i. With 26 letters and 5 rows that gives 0, 5, 10,
    // 15, 20. A height of 59 still gives 5 rows, 3 letters all fit, and a height of 9 fits none,
    // leaving the table empty.
    const Case cases[] = {
        {50, alphabet, u"AFKPU"},  // 5 fit: indexes 0, 5, 10, 15, 20
        {59, alphabet, u"AFKPU"},  // integer division
        {50, u"XYZ", u"XYZ"},      // fewer letters than room
        {9, alphabet, u""},        // not even one
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.height);
        Widget root{nullptr};
        test::bind_container(root, u"Ruler", 20, c.height);
        AlphabetRuler ruler;
        ruler.attach(root, test::containers_skin(), u"RulerLetter", c.letters);
        EXPECT_EQ(ruler.item_height(), 10);
        EXPECT_EQ(ruler.shown_letters(), c.shown);
        Widget& table = root.find_required_child(u"ruler_table");
        ASSERT_EQ(table.children().size(), c.shown.size());
        if (!c.shown.empty()) {
            auto* text = dynamic_cast<TextWidget*>(table.children().back()->find_child(u"#text"));
            ASSERT_NE(text, nullptr);
            EXPECT_EQ(text->caption(), std::u16string(1, c.shown.back()));
            // Rows are stacked from the top without gaps, so the last of n rows sits at y = 10 *
            // (n - 1).
            EXPECT_EQ(table.children().back()->position().y, 10 * (static_cast<int>(c.shown.size()) - 1));
        }
    }
}

TEST(AlphabetRuler, ShrinksAndGrowsWithTheTable) {
    Widget root{nullptr};
    test::bind_container(root, u"Ruler", 20, 50);
    AlphabetRuler ruler;
    ruler.attach(root, test::containers_skin(), u"RulerLetter", alphabet);
    // relayout follows each resize to refit the rows. At 30 high, 3 rows give indexes 0, 8 and 17
    // (26 * 2 / 3 rounds down to 17). At 40 high, 4 rows give 0, 6, 13 and 19.
    test::place(root, 0, 0, 20, 30);
    ruler.relayout();
    EXPECT_EQ(ruler.shown_letters(), u"AIR");
    test::place(root, 0, 0, 20, 40);
    ruler.relayout();
    EXPECT_EQ(ruler.shown_letters(), u"AGNT");
}

TEST(AlphabetRuler, TheButtonReportsTheLetterUnderTheStylus) {
    Widget root{nullptr};
    test::bind_container(root, u"Ruler", 20, 50);
    LetterLog log;
    AlphabetRuler ruler(&log);
    ruler.attach(root, test::containers_skin(), u"RulerLetter", alphabet);
    // A row is y / 10. The press at y 12 lands on row 1, letter F. The move to y 45 lands on row
    // 4, U, and is reported as a fresh press. The release then reports U as let go.
    root.pointer_button(test::stylus(5, 12, true));
    root.pointer_move(test::stylus(5, 45, true));
    root.pointer_button(test::stylus(5, 45, false));
    using Report = std::pair<char16_t, bool>;
    EXPECT_EQ(log.letters, (std::vector<Report>{{u'F', true}, {u'U', true}, {u'U', false}}));
}

TEST(AlphabetRuler, MissingPartsThrowNodeNotFound) {
    Widget root{nullptr};
    // This element lacks a part that attach requires, so attach throws vessik::NodeNotFound.
    test::bind_container(root, u"RulerWithoutButton", 20, 50);
    AlphabetRuler ruler;
    EXPECT_THROW(ruler.attach(root, test::containers_skin(), u"RulerLetter", alphabet), vessik::NodeNotFound);
}

}  // namespace
}  // namespace parlex
