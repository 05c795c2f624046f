/*
 * Checks the conversation screen as the main screen opens it for a chat with Alice: the menu of
 * links found in a message, opening a picked link, the chat menu's commands, the contacts-program
 * dialog, sending from the composer, and reading a newly arrived message. open() delivers the
 * given texts, shows the main screen and opens the only chat, and the other helpers then act on
 * that conversation. Outside effects are checked through the services requests the context
 * records, and sent messages through the store's outbox, which is read under the database lock.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "messaging/model/ChatModel.h"
#include "messaging/store/StoreWriter.h"
#include "platform/DatabaseLock.h"
#include "platform/Unicode.h"
#include "screens/FormChat.h"
#include "screens/FormMain.h"
#include "skin/forms/FormStack.h"
#include "skin/forms/Menu.h"
#include "skin/text/EditWidget.h"
#include "skin/tree/RequiredChild.h"
#include "skin/widgets/ButtonWidget.h"
#include "tests/screens/ScreenTestContext.h"

namespace parlex {
namespace {

using testing::ScreenTestContext;

const std::u16string alice = u"+14155550132";

// Tests compare command names rather than menu texts, which come from the skin's language.
std::vector<std::u16string> names_of(const std::vector<MenuEntry>& entries) {
    std::vector<std::u16string> names;
    for (const MenuEntry& entry : entries)
        names.push_back(entry.name);
    return names;
}

// The conversation screen as the main screen opens it, on a context of its
// own, for a chat with Alice whose messages are given.
class FormChatTest : public ::testing::Test {
protected:
    void open(const std::vector<std::u16string>& texts) {
        for (std::size_t i = 0; i < texts.size(); ++i)
            world.deliver(alice, texts[i], ScreenTestContext::at(10, static_cast<int>(i)));
        main = std::make_unique<FormMain>(world.context(), world.skin());
        world.forms().show_form(*main, false);
        // Every text comes from the same number, so chat 0 is the only chat.
        main->open_chat(world.model().chat(0));
        world.draw();
        // A fatal assertion in this void helper returns only from the helper; the calling test
        // goes on.
        ASSERT_EQ(world.forms().top(), &chat());
    }
    FormChat& chat() { return main->chat_form(); }
    // Taps the message, as its bubble does: its menu opens.
    const std::vector<MenuEntry>& message_menu(int index) {
        chat().item_clicked(chat().list(), index);
        // Clicking an item is expected to put the message's menu on top of the form stack.
        EXPECT_EQ(world.forms().top(), &chat().menu());
        return chat().menu().entries();
    }
    // Picks the menu's entry of that command.
    void pick(const std::u16string& command) {
        const std::vector<MenuEntry>& entries = chat().menu().entries();
        for (std::size_t i = 0; i < entries.size(); ++i)
            if (entries[i].name == command) {
                chat().menu().item_clicked(static_cast<int>(i));
                return;
            }
        // Reached only when no entry has that command name.
        FAIL() << "no entry " << platform::utf16_to_utf8(command);
    }

    ScreenTestContext world;
    std::unique_ptr<FormMain> main;
};

TEST_F(FormChatTest, AMessagesMenuOffersItsNumbersOnTopAndItsWebLinksAfterInTextOrder) {
    struct Case {
        std::u16string text;
        std::vector<std::u16string> names;
    };
    const Case cases[] = {
        {u"See a.com and b.org, call 555-1234 or 555-9876.",
         {u"Call 555-9876", u"Call 555-1234", u"Visit a.com", u"Visit b.org", u"DeleteSMS", u"Forward", u"Resend",
          u"Cancel"}},
        {u"Lunch at noon?", {u"DeleteSMS", u"Forward", u"Resend", u"Cancel"}},
    };
    std::vector<std::u16string> texts;
    for (const Case& c : cases)
        texts.push_back(c.text);
    open(texts);
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(platform::utf16_to_utf8(cases[i].text));
        const std::vector<MenuEntry>& entries = message_menu(static_cast<int>(i));
        EXPECT_EQ(names_of(entries), cases[i].names);
        // Each menu is closed before the next item is clicked, so every click starts from the
        // chat.
        world.forms().close_form(chat().menu());
    }
    const std::vector<MenuEntry>& entries = message_menu(0);
    EXPECT_EQ(entries[0].text, world.skin().lookup_text(u"Call") + u" 555-9876") << "the language's word and the number";
    // The entry's extra field holds the bare number, without the language's word.
    EXPECT_EQ(entries[0].extra, u"555-9876");
    EXPECT_EQ(entries[2].text, world.skin().lookup_text(u"Visit") + u" a.com");
}

TEST_F(FormChatTest, APickedLinkGoesToTheOpenerAndTheMenuCloses) {
    // "555-12-34" checks that a number with dashes in several places is still offered.
    open({u"The menu is on www.lunchplace.com, or call 555-12-34 to book."});
    for (const char16_t* command : {u"Visit www.lunchplace.com", u"Call 555-12-34"}) {
        SCOPED_TRACE(platform::utf16_to_utf8(command));
        world.services().asked.clear();
        message_menu(0);
        pick(command);
        // The picked command name itself is what the services receive.
        EXPECT_EQ(world.services().asked, std::vector<std::u16string>{command});
        EXPECT_EQ(world.forms().top(), &chat()) << "the menu closed";
    }
}

TEST_F(FormChatTest, MinimiseFromTheChatMenuLeavesTheScreenToTheProgram) {
    open({u"Hi!"});
    std::u16string text;
    std::vector<MenuEntry> items;
    // on_menu fills text and items through its reference parameters; "Minimize" adds no entries.
    chat().on_menu(u"Minimize", text, items);
    EXPECT_EQ(world.services().asked, std::vector<std::u16string>{u"minimise"});
    EXPECT_TRUE(items.empty());
}

// Without the contacts program, a chat of no contact offers it in the link
// dialog; a button of the dialog closes it and opens its page.
TEST_F(FormChatTest, TheLinkDialogOffersTheContactsProgramAndOpensItsPage) {
    open({u"Hi!"});
    std::u16string text;
    std::vector<MenuEntry> items;
    // The test world has no contacts program and the chat has no contact, so ShowContact opens the
    // link dialog without asking the services anything.
    chat().on_menu(u"ShowContact", text, items);
    FormLink& dialog = chat().link_dialog();
    ASSERT_EQ(world.forms().top(), &dialog);
    EXPECT_TRUE(world.services().asked.empty());

    dialog.clicked(dialog.install_button(), Point{});
    EXPECT_EQ(world.forms().top(), &chat());
    EXPECT_EQ(world.services().asked,
              (std::vector<std::u16string>{u"mark_external",
                                           u"execute " + world.skin().lookup_text(u"InstallGlimroLink") + u" "}));
}

// The composer sends its text to the marked numbers, starts the transport
// in the background (the program keeps the screen) and empties itself.
TEST_F(FormChatTest, TheComposerSendsToTheMarkedNumbersAndStartsTheTransport) {
    open({u"Hi!"});
    chat().edit().set_text(u"On my way");
    // The draft follows the edit's text before anything is sent.
    EXPECT_EQ(world.model().chat(0).draft_text, u"On my way") << "the edit's text is the chat's draft";
    auto& send = required_child<ButtonWidget>(chat(), u"btnSend");
    send.button_listener()->clicked(send, Point{});

    // Only the execute request is recorded here, with no mark_external before it.
    EXPECT_EQ(world.services().asked, std::vector<std::u16string>{u"execute %windows%/tmail.exe -RunInBKG"});
    EXPECT_EQ(chat().edit().text(), u"");
    EXPECT_EQ(world.model().chat(0).draft_text, u"");
    // The lock stays held until the end of the test while the outbox is read.
    platform::DatabaseLock lock(world.device().database());
    std::vector<StoredRow> outbox = StoreWriter(world.device().database().sqlite()).list(FolderKind::Outbox);
    ASSERT_EQ(outbox.size(), 1u);
    // The composed text is stored in the outbox message's subject field.
    EXPECT_EQ(outbox[0].message.subject, u"On my way");
    ASSERT_EQ(outbox[0].message.recipients.size(), 1u);
    EXPECT_EQ(outbox[0].message.recipients[0].address, alice);
}

// A message arriving in the open conversation is read at once only while
// the program is in front: else the chat keeps it unread for the alert.
class FormChatInFront : public FormChatTest, public ::testing::WithParamInterface<bool> {};

TEST_P(FormChatInFront, ANewMessageIsReadAtOnceOnlyWhileTheProgramIsInFront) {
    world.services().front = GetParam();
    open({u"Hi!"});
    world.deliver(alice, u"Are you there?", ScreenTestContext::at(11));
    // The new message reaches the open conversation only through update_chats.
    ASSERT_TRUE(world.model().update_chats(true, nullptr));
    const Chat& shown = *chat().chat();
    EXPECT_EQ(shown.messages.size(), 2u);
    // With the program behind, the new message stays unread for the alert.
    EXPECT_EQ(shown.unread, GetParam() ? 0 : 1);
}

// The suite runs once with the program in front and once without.
INSTANTIATE_TEST_SUITE_P(Front, FormChatInFront, ::testing::Bool());

}  // namespace
}  // namespace parlex
