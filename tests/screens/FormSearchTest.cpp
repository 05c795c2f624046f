// The search screen and the find bar of the conversation screen, each on a
// context of its own: what they find in a small store, what they show of
// it, and where they lead.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "graphics/DrawText.h"
#include "messaging/model/ChatModel.h"
#include "platform/Unicode.h"
#include "screens/ChatFindBar.h"
#include "screens/FormChat.h"
#include "screens/FormMain.h"
#include "screens/FormSearch.h"
#include "screens/SMSItem.h"
#include "screens/SearchItem.h"
#include "skin/forms/FormStack.h"
#include "skin/text/EditWidget.h"
#include "skin/tree/RequiredChild.h"
#include "skin/widgets/ButtonWidget.h"
#include "skin/widgets/OldTextWidget.h"
#include "skin/widgets/TextWidget.h"
#include "skin/widgets/VlistWidget.h"
#include "tests/screens/ScreenTestContext.h"

namespace parlex {
namespace {

using testing::ScreenTestContext;

// Alice's number belongs to no contact, so her chat and her search rows are titled with the number
// itself, as the second row's expected title shows.
const std::u16string alice = u"+14155550132";
// Bob's number is made a contact in the fixture, which is why his rows carry his full name.
const std::u16string bob = u"+14155550177";

// The words of a text drawn in the colour, in order.
std::vector<std::u16string> words_in(const TextWidget& text, Colour colour) {
    std::vector<std::u16string> words;
    // Tokens come in flow order, so the result lists the highlighted words in the order they
    // appear in the line. Only red, green and blue are compared, so any other field of the colour
    // plays no part.
    for (const TextToken& token : text.flow().tokens())
        if (token.colour.red == colour.red && token.colour.green == colour.green && token.colour.blue == colour.blue)
            words.push_back(token.word);
    return words;
}

// Every test gets a fresh context and store. The four deliveries at hours 7 to 10 interleave the
// two senders, so "newest first" can be checked against the order of delivery.
class SearchScreensTest : public ::testing::Test {
protected:
    SearchScreensTest() {
        // The contact exists before the deliveries, so Bob's chat is named from it when the chats
        // are built.
        world.add_contact(u"Bob", u"Stone", bob);
        world.deliver(bob, u"Count me in", ScreenTestContext::at(7));
        world.deliver(alice, u"Coffee tomorrow? The cafe by the station.", ScreenTestContext::at(8));
        world.deliver(bob, u"The café was closed, sorry", ScreenTestContext::at(9));
        world.deliver(alice, u"Lunch on Friday?", ScreenTestContext::at(10));
        // The main form is shown and drawn once, so its child forms and lists exist and are laid
        // out before any test acts on them.
        main = std::make_unique<FormMain>(world.context(), world.skin());
        world.forms().show_form(*main, false);
        world.draw();
    }
    FormSearch& search() { return main->search(); }
    FormChat& chat() { return main->chat_form(); }
    // Types into an edit as the platform's text box does: the edit's text
    // changes and its listener hears of it.
    void type_into(EditWidget& edit, std::u16string_view text) {
        // Setting the text alone does not notify anyone. The explicit widget_event is what makes
        // the search or the find bar react, and the draw lays out the new rows so that row() can
        // find them.
        edit.set_text(text);
        edit.listener()->widget_event(edit);
        world.draw();
    }
    SearchItem& row(int index) {
        // A row is found by its model index among the items created so far, so only rows in view
        // can be fetched. A missing row becomes a thrown error rather than a dangling reference.
        for (ListItem* item : search().list().items())
            if (item->index() == index)
                return dynamic_cast<SearchItem&>(*item);
        throw std::runtime_error("the row is not in view");
    }
    std::u16string text_of(Widget& parent, const char16_t* id) {
        // The reference dynamic_cast throws std::bad_cast if the child exists but is not an
        // OldTextWidget.
        return dynamic_cast<OldTextWidget&>(parent.find_required_child(id)).caption();
    }
    // The find bar's count, as shown.
    std::u16string count_text() { return text_of(chat(), u"find_count"); }
    void run_for(double seconds) {
        // Steps of 0.05 s, drawing after each, run while time is left, so a span that is not a
        // whole number of steps is rounded up. For example, 0.12 s gives ticks at 0.12, 0.07 and
        // 0.02, three in all.
        for (double left = seconds; left > 0; left -= 0.05) {
            world.forms().tick(0.05);
            world.draw();
        }
    }

    // The context is declared before the main form, so the form is destroyed first and never
    // outlives the context it was built on.
    ScreenTestContext world;
    std::unique_ptr<FormMain> main;
};

// Typing "caf" matches Bob's "café" (hour 9) and Alice's "cafe" (hour 8) but not "Coffee". Bob's
// row comes first because it is the newer one.
TEST_F(SearchScreensTest, TheRowsAreTheNewestMatchesWithTheirChatDayAndMarkedWords) {
    main->show_search();
    ASSERT_EQ(world.forms().top(), &search());
    type_into(search().edit(), u"caf");
    ASSERT_EQ(search().rows().size(), 2u);
    EXPECT_EQ(text_of(row(0), u"title"), u"Bob Stone") << "newest first, named as the chat list names the chat";
    EXPECT_EQ(text_of(row(1), u"title"), alice);
    EXPECT_EQ(text_of(row(0), u"day"), u"01.05");
    // The excerpt starts a few characters before the match and marks the cut with an ellipsis, so
    // the row begins inside "Coffee".
    EXPECT_EQ(row(1).body().caption(), u"…e tomorrow? The cafe by the station.") << "a line from a little before the match";
    const SearchExcerpt& excerpt = search().rows()[1].excerpt;
    ASSERT_EQ(excerpt.matches.size(), 1u);
    // Match offsets index into the excerpt's own text, not the whole message, so substr on the
    // excerpt yields the matched word.
    EXPECT_EQ(excerpt.text.substr(excerpt.matches[0].start, excerpt.matches[0].length), u"cafe");
    EXPECT_EQ(words_in(row(0).body(), row(0).found_colour()), std::vector<std::u16string>{u"café"})
        << "the matched word drawn in the highlight, whatever its accent";
    EXPECT_EQ(words_in(row(1).body(), row(1).found_colour()), std::vector<std::u16string>{u"cafe"});
    // The nothing-found text stays hidden while there are rows.
    EXPECT_FALSE(search().empty_text().visible());
}

TEST_F(SearchScreensTest, TheRowsFollowTheTypingAndTellWhenNothingMatches) {
    main->show_search();
    struct Step {
        std::u16string typed;
        std::size_t rows;
        bool nothing_found_shown;
    };
    // These counts fit matching at the starts of words. "c" finds Count, Coffee/cafe and
    // café/closed but not Lunch (3). "co" finds Count and Coffee (2). "co me" needs both prefixes,
    // so only "Count me in" is left (1). "cox" finds nothing and shows the text. An empty query
    // shows neither rows nor the text.
    const Step steps[] = {
        {u"c", 3, false}, {u"co", 2, false}, {u"co me", 1, false}, {u"cox", 0, true}, {u"", 0, false},
    };
    for (const Step& step : steps) {
        // gtest prints narrow strings, so the UTF-16 query is converted before it goes into the
        // trace.
        SCOPED_TRACE(platform::utf16_to_utf8(step.typed));
        type_into(search().edit(), step.typed);
        EXPECT_EQ(search().rows().size(), step.rows);
        // The list's count is checked as well as the rows, so the model and the view must agree
        // after every keystroke.
        EXPECT_EQ(search().list().count(), static_cast<int>(step.rows));
        EXPECT_EQ(search().empty_text().visible(), step.nothing_found_shown);
    }
}

TEST_F(SearchScreensTest, ARowOpensItsConversationAtTheMessageMarkedForAMoment) {
    main->show_search();
    type_into(search().edit(), u"cafe");
    ASSERT_EQ(search().rows().size(), 2u);
    // "cafe" finds Bob's "café" first and Alice's "cafe" second, so index 1 opens Alice's chat.
    search().item_clicked(search().list(), 1);
    world.draw();
    ASSERT_EQ(world.forms().top(), &chat());
    ASSERT_NE(chat().chat(), nullptr);
    EXPECT_EQ(chat().chat()->number, alice);
    // Alice's chat holds her two messages oldest first, so the Coffee message she sent first is
    // index 0.
    EXPECT_EQ(chat().flashed_message(), 0) << "Alice's first message";
    // One tick and one draw run before the bubbles are inspected, so the conversation has laid out
    // around the flashed message.
    world.forms().tick(0.05);
    world.draw();
    // The front item is fetched anew on every call rather than held, so each check sees the list
    // as it stands after the latest draw.
    auto first_bubble = [this] { return dynamic_cast<SMSItem*>(chat().list().items().front()); };
    ASSERT_NE(first_bubble(), nullptr);
    ASSERT_EQ(first_bubble()->index(), 0) << "the message is in view";
    EXPECT_TRUE(first_bubble()->found());
    EXPECT_TRUE(chat().animating()) << "the loop keeps ticking while the mark lasts";

    run_for(FormChat::flash_seconds);
    EXPECT_EQ(chat().flashed_message(), -1);
    EXPECT_FALSE(first_bubble()->found()) << "the mark is gone after its moment";
    EXPECT_FALSE(chat().animating());

    // Back from the conversation: the search is where it was left.
    chat().close_chat();
    EXPECT_EQ(world.forms().top(), &search());
    EXPECT_EQ(search().edit().text(), u"cafe");
}

// A conversation whose messages (oldest first) are 0 "cafe one", 1 "tea",
// 2 "cafe two", 3 "cafe three": the matches go 3, 2, 0, newest first.
class FindBarTest : public SearchScreensTest {
protected:
    // This runs after the base constructor, so the fixture's four messages already exist and
    // Carl's chat is added beside them.
    void SetUp() override {
        const char16_t* texts[] = {u"cafe one", u"tea", u"cafe two", u"cafe three"};
        for (int i = 0; i < 4; ++i)
            world.deliver(u"+14155550199", texts[i], ScreenTestContext::at(11, i));
        // The model learns of the new deliveries only here, so Carl's chat cannot be looked up
        // before this call.
        world.model().update_chats(true, nullptr);
        std::optional<int> carl = world.model().find_chat(u"5550199");
        ASSERT_TRUE(carl);
        main->open_chat(world.model().chat(*carl));
        std::u16string text;
        std::vector<MenuEntry> items;
        // The find bar is opened as its menu command would open it. The text and item arguments
        // receive output that this test does not use.
        chat().on_menu(u"Find", text, items);
        world.draw();
    }
    ChatFindBar& bar() { return chat().find_bar(); }
    ButtonWidget& button(const char16_t* id) { return required_child<ButtonWidget>(chat(), id); }
};

TEST_F(FindBarTest, TheCountFollowsNextAndPreviousWhichStopAtTheEnds) {
    ASSERT_TRUE(bar().is_open());
    EXPECT_FALSE(chat().find_required_child(u"composer").visible()) << "the bar takes the composer's place";
    type_into(bar().edit(), u"cafe");
    struct Step {
        const char* move;
        std::u16string count;
        int message;
        bool next_enabled;
        bool previous_enabled;
    };
    // Typing selects the newest match, message 3. Next walks to older matches (2, then 0). A Next
    // at the oldest match changes nothing and stays disabled. Previous walks back toward the
    // newest.
    const Step steps[] = {
        {"typed", u"1 of 3", 3, true, false}, {"next", u"2 of 3", 2, true, true},
        {"next", u"3 of 3", 0, false, true},  {"next", u"3 of 3", 0, false, true},
        {"previous", u"2 of 3", 2, true, true},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.move);
        // The "typed" step clicks nothing, so it checks the state that typing alone left.
        if (std::string(step.move) == "next")
            bar().clicked(button(u"btnFindNext"), Point{});
        else if (std::string(step.move) == "previous")
            bar().clicked(button(u"btnFindPrevious"), Point{});
        world.forms().tick(0.05);
        world.draw();
        EXPECT_EQ(count_text(), step.count);
        EXPECT_EQ(bar().current_message(), step.message);
        EXPECT_EQ(button(u"btnFindNext").enabled(), step.next_enabled);
        EXPECT_EQ(button(u"btnFindPrevious").enabled(), step.previous_enabled);
        SMSItem* marked = nullptr;
        // Every item is scanned and the last marked bubble is kept. The index check then requires
        // that bubble to be the current match.
        for (ListItem* item : chat().list().items())
            if (auto* bubble = dynamic_cast<SMSItem*>(item); bubble && bubble->found())
                marked = bubble;
        ASSERT_NE(marked, nullptr) << "the current match is in view and marked";
        EXPECT_EQ(marked->index(), step.message) << "only the current match is marked";
    }
}

TEST_F(FindBarTest, ANewMatchArrivingKeepsTheCurrentOne) {
    type_into(bar().edit(), u"cafe");
    // One Next moves from the newest match, 3, to message 2, "2 of 3".
    bar().next();
    ASSERT_EQ(bar().current_message(), 2);
    world.deliver(u"+14155550199", u"cafe four", ScreenTestContext::at(12));
    // update_chats must report a change, or the bar would never hear of the fourth match.
    ASSERT_TRUE(world.model().update_chats(true, nullptr));
    world.draw();
    // The new "cafe four" becomes the newest match, so the order is now 4, 3, 2, 0. Message 2
    // keeps its place as current but becomes the third of four.
    EXPECT_EQ(count_text(), u"3 of 4") << "the newest match is counted first";
    EXPECT_EQ(bar().current_message(), 2) << "still the same message";
}

TEST_F(FindBarTest, NoMatchesIsSaidAndBackClosesTheBar) {
    type_into(bar().edit(), u"coffee");
    // The no-matches wording comes from the skin's text table rather than from a literal in the
    // code.
    EXPECT_EQ(count_text(), world.skin().lookup_text(u"NoMatches"));
    EXPECT_EQ(bar().current_message(), -1);
    EXPECT_FALSE(button(u"btnFindNext").enabled());

    type_into(bar().edit(), u"");
    EXPECT_EQ(count_text(), u"") << "nothing typed, nothing to count";
    // The first Back must be taken by the form itself. The bar then closes while the conversation
    // stays on top.
    EXPECT_TRUE(chat().key_event(KeyEvent{KeyCode::Backspace, 1, 1}));
    chat().key_event(KeyEvent{KeyCode::Backspace, 0, 1});
    EXPECT_FALSE(bar().is_open());
    EXPECT_TRUE(chat().find_required_child(u"composer").visible()) << "the composer is back";
    EXPECT_EQ(world.forms().top(), &chat()) << "Back closed the bar, not the conversation";
}

// A reply grown to several lines stays in the composer while the bar stands
// in its place: the conversation then reaches down to the bar, not to
// where the grown composer began.
TEST_F(FindBarTest, TheConversationReachesTheBarOverAGrownReply) {
    Widget& composer = chat().find_required_child(u"composer");
    Widget& find = chat().find_required_child(u"find");
    // The bottom of the list is its top edge plus its height, measured in the chat form's
    // coordinates.
    auto list_bottom = [&] { return chat().list().position().y + chat().list().size().height; };
    // The bar is closed first so the measurement is taken beside a one-line composer.
    bar().close();
    world.draw();
    int beside_one_line = list_bottom();
    type_into(chat().edit(), u"A reply long enough to take several lines of the composer, and then a few more words");
    world.draw();
    ASSERT_LT(list_bottom(), beside_one_line) << "the grown composer takes room from the conversation";

    // Opening the bar hides the grown composer. The list must then regain the room it had beside a
    // one-line composer and still end no lower than the bar's bottom edge.
    bar().open();
    world.draw();
    ASSERT_FALSE(composer.visible());
    EXPECT_EQ(list_bottom(), beside_one_line);
    EXPECT_LE(list_bottom(), find.position().y + find.size().height);
}

}  // namespace
}  // namespace parlex
