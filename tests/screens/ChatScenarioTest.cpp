/*
 * Drives the whole program on a ProgramStage through scenarios on the chat screen. SetUp adds one
 * contact with a four-message conversation across two days, one incoming message holding a web
 * address and a phone number, and two unread messages from a second number. Each test then reaches
 * the chat list, taps a row and works the FormChat through taps, typing and menus. ChatScenario
 * runs once for each screen profile and compares whole frames with stored reference frames.
 * ChatFlow shares the same setup but runs only on the first profile and checks the model, the
 * registry, the log and the widgets instead.
 */
#include <gtest/gtest.h>

#include "app/MainController.h"
#include "messaging/model/ChatModel.h"
#include "messaging/settings/DeviceNetwork.h"
#include "messaging/settings/MessagingSettings.h"
#include "platform/MessageIds.h"
#include "platform/NativeEditBox.h"
#include "platform/Registry.h"
#include "platform/Unicode.h"
#include "runtime/Application.h"
#include "runtime/RegistryAccess.h"
#include "screens/FormChat.h"
#include "screens/FormContacts.h"
#include "screens/FormMain.h"
#include "screens/SMSItem.h"
#include "skin/forms/FormStack.h"
#include "skin/forms/MenuEntryWidget.h"
#include "skin/text/EditWidget.h"
#include "skin/widgets/ButtonWidget.h"
#include "skin/widgets/OldTextWidget.h"
#include "skin/widgets/TextWidget.h"
#include "skin/widgets/VlistWidget.h"
#include "testkit/ProgramStage.h"
#include "tests/screens/ScreenProfiles.h"
#include "tests/skin/scenario/ReferenceFrames.h"
#include "tests/support/RecordingOpener.h"
#include "tests/support/ScenarioSteps.h"

namespace parlex {
namespace {

using testing::start_to_list;
using testkit::ProgramStage;

// The model keys chats by the last seven digits of the number, so tests find these chats as
// "5550132" and "5550177".
const std::u16string alice = u"+14155550132";
const std::u16string bob = u"+14155550177";
// An incoming text from which the model extracts a web address and a phone number; later tests
// expect both, in that order.
const std::u16string link_text = u"Great. The menu is on www.lunchplace.com, or call 555-12-34 to book.";

// The program on a device with a conversation with Alice (a contact) over
// two days, one message carrying a web link and a number, and two unread
// messages from Bob.
class ChatScenario : public ::testing::TestWithParam<Profile> {
protected:
    void SetUp() override {
        stage = std::make_unique<ProgramStage>(GetParam().screen);
        stage->add_contact(u"Alice", u"Morgan", alice);
        // Messages are added oldest first. The first message falls on a different day from the
        // other three, which is why only the first two bubbles carry a day header.
        stage->deliver(alice, u"Hi! Are we still on for lunch on Friday?", ProgramStage::at(3, 3, 10), u"", true);
        stage->sent(alice, u"Yes! 12:30 at the usual place?", ProgramStage::at(3, 5, 10, 5));
        stage->deliver(alice, link_text, ProgramStage::at(3, 5, 10, 7), u"", true);
        stage->sent(alice, u"I'll call them now.", ProgramStage::at(3, 5, 10, 10));
        stage->deliver(bob, u"Count me in!", ProgramStage::at(2, 1, 8), u"Bob");
        stage->deliver(bob, u"Should I bring the speakers?", ProgramStage::at(2, 1, 9), u"Bob");
    }

    // Opens a conversation by tapping its row of the chat list.
    void open_from_list(const std::u16string& key) {
        // find_chat gives the chat's position in the model, or nothing when no chat has that key;
        // the list row with that index is the one tapped.
        std::optional<int> position = model().find_chat(key);
        ASSERT_TRUE(position);
        for (ListItem* item : main()->list().items())
            if (item->index() == *position)
                stage->tap(*item);
        // settle lets the form change caused by the tap finish before the check that the chat form
        // is on top.
        stage->settle();
        ASSERT_EQ(stage->forms().top(), &chat_form());
    }

    FormMain* main() { return stage->controller().main_form(); }
    FormChat& chat_form() { return main()->chat_form(); }
    ChatModel& model() { return *stage->controller().model(); }
    VlistWidget& bubbles() { return chat_form().list(); }
    // Returns null when the list holds no item for that index, for example when the row is out of
    // view. This is why callers scroll to an index first.
    SMSItem* bubble(int index) {
        for (ListItem* item : bubbles().items())
            if (item->index() == index)
                return dynamic_cast<SMSItem*>(item);
        return nullptr;
    }
    std::u16string text_of(const Widget& parent, const char16_t* id) {
        if (auto* text = dynamic_cast<OldTextWidget*>(parent.find_child(id)))
            return text->caption();
        return u"<none>";
    }
    // Taps the bubble, then the entry of its message menu with that command.
    void pick_from_message_menu(int index, const std::u16string& command) {
        // Scrolling first makes the item exist. The tap on the bubble opens its message menu, from
        // which pick chooses the entry.
        bubbles().scroll_to(index);
        stage->settle();
        SMSItem* item = bubble(index);
        ASSERT_NE(item, nullptr);
        stage->tap(*item);
        stage->settle();
        pick(command);
    }
    // What the loaded language says for a key.
    std::u16string text(const char16_t* key) { return stage->controller().main_skin().lookup_text(key); }
    // The contacts screen shown on top takes a typed number and its button,
    // as a person picks a number that is not among the rows.
    void pick_typed_number(std::u16string_view number) {
        FormContacts& contacts = main()->contacts();
        ASSERT_EQ(stage->forms().top(), &contacts);
        stage->tap(contacts.edit());
        stage->type(number);
        // set_text_edit(nullptr, true) ends text entry before the action button is tapped.
        stage->application().set_text_edit(nullptr, true);
        stage->settle();
        stage->tap(contacts.action_button());
        stage->settle();
    }
    // Entries are matched by their command name, not their shown text. The matching entry must
    // have a widget, that is, be in view; with no match the test fails and names the command.
    void pick(const std::u16string& command) {
        Menu& menu = chat_form().menu();
        ASSERT_EQ(stage->forms().top(), &menu);
        for (std::size_t i = 0; i < menu.entries().size(); ++i)
            if (menu.entries()[i].name == command) {
                MenuEntryWidget* entry = menu.entry_widget(static_cast<int>(i));
                ASSERT_NE(entry, nullptr) << "the entry is in view";
                stage->tap(*entry);
                stage->settle();
                return;
            }
        FAIL() << "no entry " << platform::utf16_to_utf8(command);
    }
    std::vector<std::u16string> menu_names() {
        std::vector<std::u16string> names;
        for (const MenuEntry& entry : chat_form().menu().entries())
            names.push_back(entry.name);
        return names;
    }
    // The last message is shown whole, at the bottom of the list.
    bool last_bubble_in_view() {
        // The last bubble counts as in view when its bottom is inside the list and within 20
        // pixels of the list's bottom. The margin is scaled by dpi / 96 in whole steps: 20 at dpi
        // 96, 40 at 192, and still 20 at 144.
        SMSItem* last = bubble(bubbles().count() - 1);
        if (!last)
            return false;
        int bottom = last->position().y + last->size().height;
        int list_bottom = bubbles().position().y + bubbles().size().height;
        return bottom <= list_bottom && bottom > list_bottom - 20 * (GetParam().screen.dpi / 96);
    }
    // The part of the screen a widget covers, the window's place added.
    platform::Rect on_screen(const Widget& widget) {
        // Widget positions are within the window, so the window's place is added before indexing
        // the screen.
        platform::Rect window = stage->platform().windows().window_rect(stage->application().window());
        return platform::Rect{window.x + widget.position().x, window.y + widget.position().y, widget.size().width,
                              widget.size().height};
    }
    // The screen's pixels in a rectangle, row by row.
    std::vector<std::uint16_t> pixels_of(platform::Rect rect) {
        std::vector<std::uint16_t> out;
        for (int y = rect.y; y < rect.bottom(); ++y)
            for (int x = rect.x; x < rect.right(); ++x)
                out.push_back(stage->screen().pixel(x, y));
        return out;
    }
    // Types a reply into the composer, a character at a time, until it
    // fills five lines, and shows the frame then.
    void type_five_lines(const std::u16string& reply) {
        // Stops as soon as the flow has five lines, so the frame shows the composer at its
        // largest, before the field starts to scroll.
        EditWidget& edit = chat_form().edit();
        for (char16_t c : reply) {
            stage->type(std::u16string_view(&c, 1));
            if (edit.flow().lines().size() == 5u)
                return;
        }
        FAIL() << "the reply never filled five lines";
    }
    ::testing::AssertionResult frame_matches(const std::string& state) {
        // Reference names join "chat-", the profile's name and the state, so each profile has its
        // own frames.
        return test::ReferenceFrames::of_build().matches(stage->screen(),
                                                         std::string("chat-") + GetParam().name + "-" + state);
    }

    std::unique_ptr<ProgramStage> stage;
};

TEST_P(ChatScenario, ATappedRowOpensItsConversationWithBubblesAndDays) {
    // start_to_list brings the program to the chat list. The opened chat's "title" then shows the
    // contact's full name, and "type" shows the kind of number.
    start_to_list(*stage);
    open_from_list(u"5550132");
    EXPECT_EQ(text_of(chat_form(), u"title"), u"Alice Morgan");
    EXPECT_EQ(text_of(chat_form(), u"type"), u"mobile");
    ASSERT_EQ(bubbles().count(), 4);
    EXPECT_TRUE(frame_matches("conversation")) << "the conversation opens at its end";
    struct Row {
        bool day;
        const char16_t* look;
    };
    const Row rows[] = {
        {true, u"incoming"},
        {true, u"sent"},
        {false, u"incoming"},
        {false, u"sent"},
    };
    // Each bubble is scrolled into view first, because bubble(i) finds only items the list holds.
    // The first message of each day shows its day node.
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        bubbles().scroll_to(i);
        stage->settle();
        SMSItem* item = bubble(i);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->find_required_child(u"day_node").visible(), rows[i].day);
        ASSERT_NE(item->shown_look(), nullptr);
        EXPECT_EQ(item->shown_look()->id(), rows[i].look);
    }
    // The third message carries link_text; its extracted links appear in the order they occur in
    // the text.
    EXPECT_EQ(model().chat(*model().find_chat(u"5550132")).messages[2].content().links,
              (std::vector<std::u16string>{u"www.lunchplace.com", u"555-12-34"}));
    // With the composer empty, the counter shows one SMS with 160 characters left. Typing 16
    // characters later gives 144, and the 30-character resend gives 130.
    EXPECT_EQ(text_of(chat_form(), u"symbols"), u"1 SMS (160)");
    EXPECT_FALSE(chat_form().copy_button().visible()) << "no extra recipients";

    // Closing returns to the main form and clears any recipient marked in the model.
    stage->tap(chat_form().find_required_child(u"btnClose"));
    stage->settle();
    EXPECT_EQ(stage->forms().top(), main());
    EXPECT_TRUE(model().marked_key().empty()) << "no recipient stays marked";
}


// A reply long enough for six lines or more in the composer at both densities.
const std::u16string long_reply =
    u"Running ten minutes late, the bus broke down near the bridge. Order for me please: the soup, "
    u"the fish and a lemonade. See you soon, and thanks for waiting!";

TEST_P(ChatScenario, AReplyTypedInTheBoxWrapsAndTheComposerGrowsToFiveLinesThenScrollsAndShrinksAfterSending) {
    start_to_list(*stage);
    open_from_list(u"5550132");
    EditWidget& edit = chat_form().edit();
    Widget& composer = *edit.parent();
    VlistWidget& list = bubbles();
    // Tapping the edit opens the native box over it. design and one_line record the composer's and
    // the field's heights at one line, as the base for the growth checks.
    stage->tap(edit);
    stage->settle();
    platform::WindowHandle box = stage->application().engine().native_edit_window();
    ASSERT_NE(box, platform::no_window);
    const int design = composer.size().height;
    const int one_line = edit.size().height;

    // A typed letter is drawn in the box, over the edit, in the edit's own
    // letters: nothing outside the composer changes, and the letter is as
    // tall as the skin's font at this density.
    std::vector<std::uint16_t> before = pixels_of({0, 0, stage->screen().width(), stage->screen().height()});
    stage->type(u"H");
    platform::Rect field = on_screen(composer);
    platform::Rect inside = on_screen(edit);
    // The scroll bar's thumb may settle meanwhile; it is not the box's.
    platform::Rect bar = on_screen(chat_form().find_required_child(u"scroll"));
    // ink_top starts at the field's bottom and ink_bottom at its top, so any inked row narrows the
    // range. paper is sampled just inside the field's top right corner, where no letter is drawn.
    int ink_top = inside.bottom(), ink_bottom = inside.y;
    std::uint16_t paper = stage->screen().pixel(inside.right() - 2, inside.y + 1);
    for (int y = 0; y < stage->screen().height(); ++y)
        for (int x = 0; x < stage->screen().width(); ++x) {
            std::uint16_t now = stage->screen().pixel(x, y);
            bool in_field = x >= field.x && x < field.right() && y >= field.y && y < field.bottom();
            bool in_bar = x >= bar.x && x < bar.right() && y >= bar.y && y < bar.bottom();
            // Every pixel outside the composer and the scroll bar must be identical to the frame
            // taken before typing.
            if (!in_field && !in_bar) {
                ASSERT_EQ(now, before[static_cast<std::size_t>(y * stage->screen().width() + x)])
                    << "changed outside the composer at " << x << "," << y;
            }
            bool in_edit = x >= inside.x && x < inside.right() && y >= inside.y && y < inside.bottom();
            if (in_edit && now != paper) {
                ink_top = std::min(ink_top, y);
                ink_bottom = std::max(ink_bottom, y + 1);
            }
        }
    // The inked height must lie between 60% and 150% of the native font height; for example, a
    // 20-pixel font allows 12 to 30 rows.
    EXPECT_GE(ink_bottom - ink_top, edit.native_font_height() * 6 / 10) << "the letter at the skin's size";
    EXPECT_LE(ink_bottom - ink_top, edit.native_font_height() * 3 / 2) << "with the caret beside it";
    // Back removes the "H", so the long reply starts from an empty field.
    stage->key(platform::vk::back);
    ASSERT_EQ(edit.text(), u"");

    int lines_before = 1;
    for (char16_t c : long_reply) {
        stage->type(std::u16string_view(&c, 1));
        int lines = static_cast<int>(edit.flow().lines().size());
        ASSERT_GE(lines, lines_before) << "typing never shrinks the text";
        lines_before = lines;
        // After each character, the shown lines follow the flow up to five. The composer grows
        // exactly as much as the field, the list ends where the composer starts, the last bubble
        // stays in view, and the native box holds the same text as the edit.
        int shown = std::min(lines, 5);
        ASSERT_EQ(edit.shown_lines(), shown);
        ASSERT_EQ(composer.size().height - design, edit.size().height - one_line) << "the composer grows with its field";
        ASSERT_EQ(list.position().y + list.size().height, composer.position().y) << "the list makes room";
        ASSERT_TRUE(last_bubble_in_view()) << "the conversation stays at its end";
        ASSERT_EQ(platform::NativeEditBox::text(stage->platform().windows(), box), edit.text());
    }
    ASSERT_GT(lines_before, 5);
    EXPECT_GT(edit.scroll(), 0) << "past five lines the field scrolls inside";
    // Past five lines, the field's height is one line plus the distance from the second line's top
    // to the sixth's, which is exactly five lines of the flow.
    EXPECT_EQ(edit.size().height, one_line + edit.flow().line_top(5) - edit.flow().line_top(1));

    // Sending clears the field, and the composer and the list return to their heights before
    // typing.
    stage->tap(chat_form().find_required_child(u"btnSend"));
    stage->settle();
    EXPECT_EQ(edit.text(), u"");
    EXPECT_EQ(composer.size().height, design) << "the composer shrinks back after sending";
    EXPECT_EQ(list.position().y + list.size().height, composer.position().y) << "the list takes its room back";
}

TEST_P(ChatScenario, AFiveLineReplyShowsInTheComposerInBothLooks) {
    start_to_list(*stage);
    open_from_list(u"5550132");
    stage->tap(chat_form().edit());
    type_five_lines(long_reply);
    EXPECT_TRUE(frame_matches("composer-five-lines"));

    // The dark look from its start, as a user who chose it finds it.
    stage.reset();
    // The program is rebuilt by hand: stage.reset drops the current one and SetUp fills a fresh
    // one. The "Skin" value is then written as a string before start, so the program comes up in
    // the dark look.
    SetUp();
    stage->platform().registry().set(program_key, u"Skin", platform::RegistryValue::of_string(u"dark"));
    start_to_list(*stage);
    open_from_list(u"5550132");
    stage->tap(chat_form().edit());
    type_five_lines(long_reply);
    EXPECT_TRUE(frame_matches("dark-composer-five-lines"));
}

// One instance for each entry of profiles, named by its test_name.
INSTANTIATE_TEST_SUITE_P(Profiles, ChatScenario, ::testing::ValuesIn(profiles),
                         [](const auto& info) { return std::string(info.param.test_name); });

// The rest needs no frame comparison: the small screen serves.
class ChatFlow : public ChatScenario {};

TEST_P(ChatFlow, ATypedReplyGoesToTwoRecipientsAndComesBackWithItsReports) {
    // Logging is turned on so the send line can be checked, including that no message text appears
    // in the log.
    stage->set_log(true);
    start_to_list(*stage);
    open_from_list(u"5550132");
    // Bob joins as a second recipient, as the recipients editor marks him.
    for (std::size_t i = 0; i < model().number_list().size(); ++i)
        if (model().number_list()[i].key == u"5550177")
            model().set_entry_marked(static_cast<int>(i), true);
    // Marking the second number's entry in the model's number list adds it as a recipient.
    // refresh_header then shows it by name on the copy button.
    chat_form().refresh_header();
    stage->settle();
    EXPECT_TRUE(chat_form().copy_button().visible());
    EXPECT_EQ(chat_form().copy_button().caption(), text(u"Copy") + u": Bob");

    stage->tap(chat_form().edit());
    stage->type(u"See you at 13:00");
    EXPECT_EQ(chat_form().edit().text(), u"See you at 13:00");
    EXPECT_EQ(text_of(chat_form(), u"symbols"), u"1 SMS (144)");
    EXPECT_EQ(chat_form().chat()->draft_text, u"See you at 13:00") << "the draft follows every change";

    stage->tap(chat_form().find_required_child(u"btnSend"));
    EXPECT_EQ(chat_form().edit().text(), u"");
    EXPECT_EQ(chat_form().chat()->draft_text, u"");
    EXPECT_FALSE(chat_form().edit().active()) << "typing ends with the send";
    std::string log = stage->log_text();
    // The log line gives the recipient count, both numbers in order, and only the body's length,
    // 16.
    EXPECT_NE(log.find("send sms: 2:+14155550132;+14155550177;body:16\n"), std::string::npos) << log;
    EXPECT_NE(log.find("after send\n"), std::string::npos);
    EXPECT_EQ(log.find("See you"), std::string::npos) << "the log never holds a message text";

    // The transport beside the program sends it; the polls bring it back.
    DeviceNetwork network(stage->platform());
    EXPECT_EQ(network.transport_once(), 1);
    stage->run_for(2100);
    stage->settle();
    ASSERT_EQ(bubbles().count(), 6) << "the sent message and its delivery report";
    const Chat& chat = *chat_form().chat();
    EXPECT_EQ(chat.messages[4].text(), u"See you at 13:00");
    EXPECT_EQ(chat.messages[4].folder, FolderKind::Sent);
    EXPECT_EQ(chat.messages[5].report(), ReportKind::Delivery);
    bubbles().scroll_to(4);
    stage->settle();
    ASSERT_NE(bubble(5), nullptr);
    EXPECT_EQ(bubble(4)->shown_look()->id(), u"sent");
    EXPECT_EQ(bubble(5)->shown_look()->id(), u"report") << "a report is a quiet line";
    // The second number's chat grows from its two messages to four, so the send reached that
    // number too.
    EXPECT_EQ(model().chat(*model().find_chat(u"5550177")).messages.size(), 4u) << "Bob got it too";
}

TEST_P(ChatFlow, ResendDeleteAndDeleteChatFromTheMenus) {
    start_to_list(*stage);
    open_from_list(u"5550132");
    // Resend copies the second message's text into the composer and makes the field active.
    pick_from_message_menu(1, u"Resend");
    EXPECT_EQ(chat_form().edit().text(), u"Yes! 12:30 at the usual place?");
    EXPECT_TRUE(chat_form().edit().active());
    EXPECT_EQ(text_of(chat_form(), u"symbols"), u"1 SMS (130)");

    // Deleting the first message leaves three. The former second message becomes first and now
    // carries the day header, and the inbox store drops from four messages, two from each number,
    // to three.
    pick_from_message_menu(0, u"DeleteSMS");
    ASSERT_EQ(bubbles().count(), 3);
    EXPECT_EQ(chat_form().chat()->messages[0].text(), u"Yes! 12:30 at the usual place?");
    EXPECT_TRUE(bubble(0)->find_required_child(u"day_node").visible()) << "the new first message starts its day";
    EXPECT_EQ(model().session().get_length(FolderKind::Inbox), 3) << "gone from the store";

    stage->tap(chat_form().find_required_child(u"btnMenu"));
    stage->settle();
    EXPECT_EQ(menu_names(), (std::vector<std::u16string>{u"Recipients", u"ShowContact", u"SendContact", u"Templates",
                                                         u"Find", u"DeleteChat", u"Minimize", u"Cancel"}));
    EXPECT_EQ(chat_form().menu().entries()[0].text, text(u"AddRecipients"));
    EXPECT_EQ(chat_form().menu().entries()[1].text, text(u"ViewContact")) << "Alice is a contact";
    // DeleteChat asks for confirmation: the first pick replaces the menu's entries with
    // ReallyDeleteChat, styled red, and Cancel.
    pick(u"DeleteChat");
    EXPECT_EQ(stage->forms().top(), &chat_form().menu()) << "the first step deletes nothing";
    EXPECT_EQ(menu_names(), (std::vector<std::u16string>{u"ReallyDeleteChat", u"Cancel"}));
    EXPECT_EQ(chat_form().menu().entries()[0].style, u"MenuElementRed");
    pick(u"ReallyDeleteChat");
    // Confirming removes the chat and its sent messages from the store, leaving one row, and the
    // poll 1100 ms later must not recreate the chat.
    EXPECT_EQ(stage->forms().top(), main());
    EXPECT_FALSE(model().find_chat(u"5550132"));
    EXPECT_EQ(main()->list().count(), 1);
    EXPECT_EQ(model().session().get_length(FolderKind::Sent), 0);
    stage->run_for(1100);
    EXPECT_FALSE(model().find_chat(u"5550132")) << "the next poll does not bring it back";
}

TEST_P(ChatFlow, VisitAndCallOfAMessageReachTheOpener) {
    // RecordingOpener records each address handed to the opener as one bracketed line.
    testing::RecordingOpener opener(stage->root());
    start_to_list(*stage);
    open_from_list(u"5550132");
    bubbles().scroll_to(2);
    stage->settle();
    SMSItem* item = bubble(2);
    ASSERT_NE(item, nullptr);
    stage->tap(*item);
    stage->settle();
    // The message menu lists one Call entry per number and one Visit entry per link found in the
    // message, ahead of the fixed entries.
    EXPECT_EQ(menu_names(), (std::vector<std::u16string>{u"Call 555-12-34", u"Visit www.lunchplace.com",
                                                         u"DeleteSMS", u"Forward", u"Resend", u"Cancel"}));
    EXPECT_EQ(chat_form().menu().entries()[1].text, text(u"Visit") + u" www.lunchplace.com");
    pick(u"Visit www.lunchplace.com");
    EXPECT_EQ(opener.lines(), "[http://www.lunchplace.com]\n");
    pick_from_message_menu(2, u"Call 555-12-34");
    EXPECT_EQ(opener.lines(), "[http://www.lunchplace.com]\n[tel:5551234]\n");
}

TEST_P(ChatFlow, AForwardedTextReachesThePickedContactsConversation) {
    start_to_list(*stage);
    open_from_list(u"5550132");
    // Text left in the composer must survive as this chat's draft when the forward moves to
    // another chat.
    chat_form().edit().set_text(u"half a reply");
    pick_from_message_menu(2, u"Forward");
    EXPECT_TRUE(main()->forwarding());
    // Forward puts the main form into forwarding mode and holds the message text as pending until
    // a number is picked.
    EXPECT_EQ(model().pending_text(), link_text);

    // The number picked next on the contacts screen.
    pick_typed_number(bob);
    // Picking the second number opens its existing chat with the pending text in the composer,
    // clears the pending text and marks only that number.
    EXPECT_EQ(stage->forms().top(), &chat_form());
    ASSERT_NE(chat_form().chat(), nullptr);
    EXPECT_EQ(chat_form().chat()->key, u"5550177");
    EXPECT_EQ(chat_form().edit().text(), link_text);
    EXPECT_TRUE(model().pending_text().empty());
    EXPECT_EQ(model().marked_numbers(), std::vector<std::u16string>{bob}) << "only Bob receives it";
    EXPECT_EQ(model().chat(*model().find_chat(u"5550132")).draft_text, u"half a reply");

    // A number without a conversation gets a new one at the top, which
    // leaves again when closed without a message.
    pick_from_message_menu(0, u"Forward");
    // A typed number with spaces is keyed by its last seven digits. The new chat is placed at
    // position 0, and closing it without sending removes both the chat and its row.
    pick_typed_number(u"+1 650 555 0110");
    EXPECT_EQ(model().chat(0).key, u"5550110");
    EXPECT_EQ(chat_form().edit().text(), u"Count me in!");
    int rows = main()->list().count();
    stage->tap(chat_form().find_required_child(u"btnClose"));
    stage->settle();
    EXPECT_EQ(main()->list().count(), rows - 1);
    EXPECT_FALSE(model().find_chat(u"5550110"));

    // Without "Forward", a pick in an open conversation puts the contact's
    // details into its composer.
    open_from_list(u"5550132");
    // Outside forwarding mode, pick_contact puts the contact's name and number into the open
    // chat's composer instead of switching chats.
    main()->pick_contact(PhoneEntry{u"Bob", bob, u"", u"5550177", -1, false});
    EXPECT_EQ(chat_form().chat()->key, u"5550132");
    EXPECT_EQ(chat_form().edit().text(), u"Bob +14155550177");
}

TEST_P(ChatFlow, AMessageForTheOpenConversationIsReadAtOnceEverywhere) {
    start_to_list(*stage);
    // Opening the second number's chat clears its two unread messages.
    open_from_list(u"5550177");
    EXPECT_EQ(model().chat(*model().find_chat(u"5550177")).unread, 0);
    // The message arrives while its chat is open, and after the 1100 ms poll it is already read.
    // The chat's unread count stays 0, the bubble count becomes 3, the registry total is written
    // as 0, and the chat's row hides its unread marker.
    stage->deliver(bob, u"Never mind, I have them.", ProgramStage::at(12, 26, 8), u"Bob");
    stage->run_for(1100);
    stage->settle();
    int position = *model().find_chat(u"5550177");
    EXPECT_EQ(model().chat(position).unread, 0);
    EXPECT_EQ(bubbles().count(), 3);
    std::uint32_t total = 99;
    EXPECT_TRUE(reg_read_dword(u"HKEY_CURRENT_USER\\Software\\Korva\\Parlex", u"Unread", total));
    EXPECT_EQ(total, 0u) << "the unread total is saved";
    for (ListItem* row : main()->list().items())
        if (row->index() == position) {
            EXPECT_FALSE(row->find_required_child(u"unread").visible()) << "the chat's row shows it read";
        }
}

TEST_P(ChatFlow, TheScrollBarShowsOnlyForALongConversationAndJumpsWhereTapped) {
    start_to_list(*stage);
    open_from_list(u"5550132");
    Widget& scroll = chat_form().find_required_child(u"scroll");
    Widget& track = scroll.find_required_child(u"scroll_button");
    Widget& thumb = scroll.find_required_child(u"scroll_indicator");
    EXPECT_TRUE(scroll.visible()) << "four bubbles do not fit on the small screen";
    EXPECT_GT(thumb.position().y, track.position().y) << "the view is at the end";
    EXPECT_LT(thumb.size().height, track.size().height);
    // A tap one pixel below the top of the track jumps to the first message. scroll_request is
    // negative afterwards, so the same jump is not applied again.
    stage->tap(ProgramStage::centre(track).x, track.position().y + 1);
    stage->settle();
    EXPECT_EQ(bubbles().first_index(), 0) << "a tap at the top of the track shows the first message";
    EXPECT_LT(chat_form().scroll_request(), 0) << "the request is taken once";

    stage->tap(chat_form().find_required_child(u"btnClose"));
    stage->settle();
    // The other chat's two short messages fit, so the same scroll widget is hidden.
    open_from_list(u"5550177");
    EXPECT_FALSE(scroll.visible()) << "two short messages fit";
}

TEST_P(ChatFlow, TheTitleOfAChatWithoutContactOffersTheContactsProgram) {
    start_to_list(*stage);
    open_from_list(u"5550177");
    // The second number has no contact, so tapping the title opens a link dialog with install,
    // about and cancel buttons; Cancel returns to the chat.
    stage->tap(chat_form().find_required_child(u"btnTitle"));
    stage->settle();
    FormLink& dialog = chat_form().link_dialog();
    ASSERT_EQ(stage->forms().top(), &dialog);
    // The text child is checked only when it exists as a TextWidget.
    if (auto* text = dynamic_cast<TextWidget*>(dialog.find_child(u"text"))) {
        EXPECT_EQ(text->caption(), this->text(u"NoGlimro"));
    }
    EXPECT_EQ(dialog.install_button().caption(), text(u"InstallGlimro"));
    EXPECT_EQ(dialog.about_button().caption(), text(u"AboutGlimro"));
    stage->tap(dialog.find_required_child(u"btnCancel"));
    stage->settle();
    EXPECT_EQ(stage->forms().top(), &chat_form());
}


TEST_P(ChatFlow, ArabicTypedIntoTheBoxIsDrawnWithJoinedLetters) {
    start_to_list(*stage);
    open_from_list(u"5550132");
    EditWidget& edit = chat_form().edit();
    stage->tap(edit);
    stage->settle();
    // The same letters, joined as a word, and kept apart by zero-width
    // non-joiners (which only stop the joining): a shaped box draws them
    // differently, a box of letters side by side alike.
    const std::u16string word = u"\u0645\u0631\u062D\u0628\u0627";
    const std::u16string apart = u"\u0645\u200C\u0631\u200C\u062D\u200C\u0628\u200C\u0627";
    stage->type(word);
    ASSERT_EQ(edit.text(), word);
    std::vector<std::uint16_t> joined = pixels_of(on_screen(edit));
    // Back is pressed once for each UTF-16 unit, five here, which empties the field. The empty
    // frame then shows whether the word drew anything at all.
    for (std::size_t i = 0; i < word.size(); ++i)
        stage->key(platform::vk::back);
    ASSERT_EQ(edit.text(), u"");
    std::vector<std::uint16_t> empty = pixels_of(on_screen(edit));
    stage->type(apart);
    ASSERT_EQ(edit.text(), apart);
    std::vector<std::uint16_t> separate = pixels_of(on_screen(edit));
    EXPECT_NE(joined, empty) << "the word is drawn at all";
    EXPECT_NE(joined, separate) << "the letters take their joined forms";
}

INSTANTIATE_TEST_SUITE_P(Profiles, ChatFlow, ::testing::Values(profiles[0]),
                         [](const auto& info) { return std::string(info.param.test_name); });

}  // namespace
}  // namespace parlex
