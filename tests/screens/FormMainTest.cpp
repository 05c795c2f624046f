/*
 * Checks the main screen over a chat with Alice and one with Bob, where Bob's two messages are
 * unread. The tests cover how the chat list follows the model's events, how opening a chat creates
 * it or marks it read and then shows the conversation, and how the main menu's commands act. They
 * also cover the alert toggle stored in the registry, switching the language on the next frame,
 * and how Back closes the screens opened above the main one. Rows are read after a draw through
 * their "title" child, and services requests are read from the context.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "messaging/model/Chat.h"
#include "messaging/model/ChatModel.h"
#include "messaging/settings/MessagingSettings.h"
#include "platform/Unicode.h"
#include "screens/FormAbout.h"
#include "screens/FormChat.h"
#include "screens/FormContacts.h"
#include "screens/FormMain.h"
#include "screens/FormTemplates.h"
#include "skin/forms/FormStack.h"
#include "skin/language/LanguageChoice.h"
#include "skin/widgets/ListItem.h"
#include "skin/widgets/OldTextWidget.h"
#include "skin/widgets/TextWidget.h"
#include "skin/widgets/VlistWidget.h"
#include "tests/screens/ScreenTestContext.h"

namespace parlex {
namespace {

using testing::ScreenTestContext;

const std::u16string alice = u"+14155550132";
const std::u16string bob = u"+14155550177";

// The text a text widget of either kind shows.
std::u16string caption_of(const Widget& widget) {
    if (auto* text = dynamic_cast<const TextWidget*>(&widget))
        return text->caption();
    if (auto* text = dynamic_cast<const OldTextWidget*>(&widget))
        return text->caption();
    return u"<no text>";
}

// The main screen on a context of its own, over a chat with Alice (newest)
// and two unread messages from Bob.
class FormMainTest : public ::testing::Test {
protected:
    FormMainTest() {
        world.deliver(bob, u"Count me in!", ScreenTestContext::at(8));
        world.deliver(bob, u"Should I bring the speakers?", ScreenTestContext::at(9));
        // Alice's message is delivered last, so her chat is the newest and is expected in row 0.
        world.deliver(alice, u"Lunch on Friday?", ScreenTestContext::at(10));
    }
    void show() {
        main = std::make_unique<FormMain>(world.context(), world.skin());
        world.forms().show_form(*main, false);
        world.draw();
    }
    ChatModel& model() { return world.model(); }
    // The title of the chat list's row at that index, as drawn.
    std::u16string row_title(int index) {
        // Drawing first brings the list's items up to date, and only items in view can be found.
        world.draw();
        for (ListItem* item : main->list().items())
            if (item->index() == index)
                return caption_of(item->find_required_child(u"title"));
        return u"<not in view>";
    }
    void menu(const std::u16string& command) {
        std::u16string text;
        std::vector<MenuEntry> items;
        main->on_menu(command, text, items);
    }

    ScreenTestContext world;
    std::unique_ptr<FormMain> main;
};

TEST_F(FormMainTest, TheChatListFollowsTheModelsEvents) {
    show();
    // Three messages from two numbers make two chats.
    ASSERT_EQ(main->list().count(), 2);
    EXPECT_EQ(row_title(0), alice);

    auto dave = std::make_unique<Chat>();
    dave->name = u"Dave";
    dave->number = u"+14155550111";
    dave->key = chat_key(dave->number);
    // insert_chat changes only the model. The list learns of the change through the notify that
    // follows, so each model change in this test is paired with its event.
    Chat& added = model().insert_chat(0, std::move(dave));
    model().notify(chat_event::inserted, 0, &added);
    EXPECT_EQ(main->list().count(), 3);
    EXPECT_EQ(row_title(0), u"Dave");
    EXPECT_EQ(row_title(1), alice);

    added.name = u"David";
    model().notify(chat_event::renamed, 0, &added);
    EXPECT_EQ(row_title(0), u"David") << "the row reads its chat from the model again";

    model().remove_chat(0);
    // A removed event carries no chat pointer.
    model().notify(chat_event::removed, 0, nullptr);
    EXPECT_EQ(main->list().count(), 2);
    EXPECT_EQ(row_title(0), alice);
}

TEST_F(FormMainTest, OpeningAChatForANewNumberPutsItOnTopMarkedAndShowsTheConversation) {
    show();
    Chat request;
    request.number = u"+1 555 0100";
    request.key = chat_key(request.number);
    // request is a local Chat; the model is expected to add a chat of its own with that key at
    // position 0, and the conversation shows that model chat.
    main->open_chat(request);

    ASSERT_EQ(model().chat_count(), 3);
    EXPECT_EQ(model().chat(0).key, request.key);
    EXPECT_EQ(main->list().count(), 3);
    EXPECT_EQ(model().marked_key(), request.key);
    EXPECT_EQ(main->opened_chat(), request.key);
    EXPECT_EQ(world.forms().top(), &main->chat_form());
    EXPECT_EQ(main->chat_form().chat(), &model().chat(0));
}

TEST_F(FormMainTest, OpeningAnUnreadChatMarksItReadWhereItStands) {
    show();
    std::optional<int> position = model().find_chat(chat_key(bob));
    ASSERT_TRUE(position);
    ASSERT_EQ(model().chat(*position).unread, 2);
    main->open_chat(model().chat(*position));
    EXPECT_EQ(model().chat_count(), 2) << "no new chat";
    // The chat keeps its position when it is opened and marked read.
    EXPECT_EQ(model().find_chat(chat_key(bob)), position);
    EXPECT_EQ(model().chat(*position).unread, 0);
    EXPECT_EQ(world.forms().top(), &main->chat_form());
}

TEST_F(FormMainTest, TheMainMenusCommandsReachTheProgramsServices) {
    world.services().name = u"Parlex Test";
    show();
    struct Case {
        const char16_t* command;
        std::vector<std::u16string> asked;
    };
    const Case cases[] = {
        {u"Minimize", {u"minimise"}},
        {u"Exit", {u"quit"}},
        {u"Help", {u"mark_external", u"execute %app_path%/help/" + world.skin().lookup_text(u"Help_link") + u" "}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(platform::utf16_to_utf8(c.command));
        world.services().asked.clear();
        menu(c.command);
        EXPECT_EQ(world.services().asked, c.asked);
        // None of these commands opens another screen.
        EXPECT_EQ(world.forms().top(), main.get());
    }

    menu(u"About");
    EXPECT_EQ(world.forms().top(), &main->about());
    EXPECT_EQ(caption_of(main->about().find_required_child(u"name")), u"Parlex Test");
}

TEST_F(FormMainTest, AlertsToggleInTheModelAndTheRegistry) {
    show();
    for (int i = 0; i < 2; ++i) {
        bool before = model().alerts();
        menu(u"Alerts");
        EXPECT_EQ(model().alerts(), !before);
        // The registry value mirrors the new state: 1 when alerts were off before the toggle, 0
        // when they were on.
        auto stored = world.device().registry().query(program_key, u"Alerts");
        ASSERT_TRUE(stored);
        EXPECT_EQ(stored->dword, before ? 0u : 1u);
    }
}

// A language picked from the menu is taken by every screen on the next
// frame, when the reload form shown for it ticks and closes itself.
TEST_F(FormMainTest, ALanguagePickedFromTheMenuRebindsTheScreensOnTheNextFrame) {
    // Without more than one language file there is nothing to switch to.
    if (!has_languages())
        GTEST_SKIP() << "one language file only";
    show();
    menu(u"Language#russian");
    ASSERT_NE(world.forms().top(), main.get()) << "the reload waits for the next frame";
    // Right after the pick, the contacts title is not yet the Russian one.
    EXPECT_NE(caption_of(main->contacts().find_required_child(u"title")), u"Выбор контакта");

    // One frame's tick lets the reload form run and close itself.
    world.forms().tick(0.016);
    EXPECT_EQ(world.forms().top(), main.get());
    // The contacts screen is shown so that its title can be read after the rebind.
    main->show_contacts(0);
    EXPECT_EQ(caption_of(main->contacts().find_required_child(u"title")), u"Выбор контакта");
}

// The screens above the main one close on Back as their close buttons do.
TEST_F(FormMainTest, BackClosesTheScreensItOpens) {
    show();
    struct Case {
        const char* name;
        std::function<void()> open;
        std::function<Form&()> screen;
    };
    const Case cases[] = {
        {"about", [&] { menu(u"About"); }, [&]() -> Form& { return main->about(); }},
        {"templates", [&] { main->show_templates(0); }, [&]() -> Form& { return main->templates(); }},
        {"contacts", [&] { main->show_contacts(0); }, [&]() -> Form& { return main->contacts(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.open();
        ASSERT_EQ(world.forms().top(), &c.screen());
        // Tab is bound to nothing on these screens, so the key is not taken.
        EXPECT_FALSE(c.screen().key_event(KeyEvent{KeyCode::Tab, 1})) << "keys bound to nothing are left alone";
        // The press alone closes the screen, and its release is still taken afterwards.
        EXPECT_TRUE(c.screen().key_event(KeyEvent{KeyCode::Backspace, 1}));
        EXPECT_EQ(world.forms().top(), main.get());
        EXPECT_TRUE(c.screen().key_event(KeyEvent{KeyCode::Backspace, 0})) << "the release is taken too";
    }
}

}  // namespace
}  // namespace parlex
