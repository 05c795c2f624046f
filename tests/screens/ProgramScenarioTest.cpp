/*
 * Drives the whole program on a staged device: the start through the splash to the chat list, new
 * messages with and without an alert, turning the screen, the main menu and the settings it
 * stores, the About screen, "open:" and "message" starts, a stale cache, and a default skin that
 * lacks the main screen. ProgramScenario's SetUp only seeds four chats and leaves the start to
 * each test. The splash test calls start itself, while the others go through start_to_list. Frame
 * checks compare the screen with reference images named by profile and state. ProgramFlow reuses
 * the same fixture on the first profile alone for checks that compare no frames.
 */
#include <gtest/gtest.h>

#include "app/MainController.h"
#include "messaging/model/ChatModel.h"
#include "platform/MessageIds.h"
#include "platform/Unicode.h"
#include "runtime/Application.h"
#include "runtime/RegistryAccess.h"
#include "screens/FormChat.h"
#include "screens/FormMain.h"
#include "screens/FormSplash.h"
#include "screens/SkinFailure.h"
#include "skin/forms/FormStack.h"
#include "skin/forms/MenuEntryWidget.h"
#include "skin/language/LanguageChoice.h"
#include "skin/widgets/OldTextWidget.h"
#include "skin/widgets/VlistWidget.h"
#include "testkit/ProgramStage.h"
#include "tests/screens/ScreenProfiles.h"
#include "tests/skin/scenario/ReferenceFrames.h"
#include "tests/support/ScenarioSteps.h"

namespace parlex {
namespace {

using testing::start_to_list;
using testkit::ProgramStage;

// Alice's contact is stored with spaces and punctuation, while her messages arrive from the plain
// number. Her row is still titled with her name, so the two forms of the number are matched.
const std::u16string alice = u"+1 (415) 555-0132";
const std::u16string dmitry = u"+7 916 555-12-34";

// The program on a device with four chats: one with a contact, one with
// two unread messages from a number without a name, one with twelve unread
// messages, and one from a sender that is a name only.
class ProgramScenario : public ::testing::TestWithParam<Profile> {
protected:
    void SetUp() override {
        stage = std::make_unique<ProgramStage>(GetParam().screen);
        stage->add_contact(u"Alice", u"Morgan", alice);
        // The trailing true leaves a message read, as the expected rows show: only the chats
        // seeded without it get a badge.
        stage->deliver(u"+14155550132", u"Hi! Are we still on for lunch on Friday?", ProgramStage::at(3, 3, 10), u"",
                       true);
        stage->sent(u"+14155550132", u"Yes! 12:30 at the usual place?", ProgramStage::at(3, 5, 10, 5));
        stage->deliver(u"+79165551234", u"Привет! Как дела?", ProgramStage::at(12, 24, 18));
        stage->deliver(u"+79165551234", u"Ты где? Мы уже у входа.", ProgramStage::at(12, 25, 9, 30));
        // Twelve unread messages a minute apart, all carrying the sender name "Bob", give the
        // badge a two-digit count.
        for (int i = 0; i < 12; ++i)
            stage->deliver(u"+14155550177", u"Count me in! Should I bring the speakers?", ProgramStage::at(2, 1, 8, i),
                           u"Bob");
        stage->deliver(u"MyBank", u"Your code is 4711. Do not share it with anyone.", ProgramStage::at(1, 20),
                       u"MyBank", true);
    }

    FormMain* main() { return stage->controller().main_form(); }
    ChatModel& model() { return *stage->controller().model(); }
    VlistWidget& list() { return main()->list(); }
    std::u16string row_text(int index, const char16_t* id) {
        // Returns a marker string instead of failing when the row is not in view or the child is
        // not a text widget, so an expectation can print the mismatch.
        for (ListItem* item : list().items())
            if (item->index() == index)
                if (auto* text = dynamic_cast<OldTextWidget*>(item->find_child(id)))
                    return text->caption();
        return u"<no row>";
    }
    bool row_shows(int index, const char16_t* id) {
        // find_required_child fails on a row that lacks the child, whereas a row not in view
        // simply reads as not shown.
        for (ListItem* item : list().items())
            if (item->index() == index)
                return item->find_required_child(id).effectively_visible();
        return false;
    }
    ::testing::AssertionResult frame_matches(const std::string& state) {
        return test::ReferenceFrames::of_build().matches(stage->screen(),
                                                         std::string("main-") + GetParam().name + "-" + state);
    }

    std::unique_ptr<ProgramStage> stage;
};

TEST_P(ProgramScenario, TheStartShowsTheSplashThenTheChatsMostRecentFirst) {
    stage->start();
    // A single frame after start shows the splash. The chats load only after that, so the main
    // form does not exist yet.
    stage->frame();
    FormSplash* splash = stage->controller().splash();
    ASSERT_NE(splash, nullptr);
    EXPECT_EQ(stage->forms().top(), splash);
    EXPECT_EQ(main(), nullptr) << "the chats load only when the splash is on the screen";
    EXPECT_TRUE(frame_matches("splash"));

    // 600 ms of program time lets the load finish and the splash close.
    stage->run_for(600);
    stage->settle();
    ASSERT_NE(main(), nullptr);
    EXPECT_EQ(stage->forms().top(), main());
    EXPECT_EQ(stage->forms().size(), 1u) << "the splash is closed";
    EXPECT_GT(splash->progress().fraction(), 0.5) << "the load moved the line";

    ASSERT_EQ(list().count(), 4);
    struct Row {
        const char16_t* title;
        const char16_t* day;
        const char16_t* unread;  // the badge's number; null: no count shown
    };
    // The order is by each chat's last message, newest first. Alice's chat takes its place from
    // her sent reply, not from the older message she received.
    const Row rows[] = {
        {u"+79165551234", u"25.12", u"2"},
        {u"Alice Morgan", u"05.03", nullptr},
        {u"Bob", u"01.02", u"12"},
        {u"MyBank", u"20.01", nullptr},
    };
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(row_text(i, u"title"), rows[i].title);
        EXPECT_EQ(row_text(i, u"day"), rows[i].day);
        // The three badge elements switch together: the count and its frame for an unread chat,
        // and the no-unread element for a read one.
        EXPECT_EQ(row_shows(i, u"unread"), rows[i].unread != nullptr);
        EXPECT_EQ(row_shows(i, u"unread_exists"), rows[i].unread != nullptr);
        EXPECT_EQ(row_shows(i, u"no_unread"), rows[i].unread == nullptr);
        if (rows[i].unread) {
            EXPECT_EQ(row_text(i, u"unread_count"), rows[i].unread) << "the badge shows the number alone";
        }
    }
    // A chat's row shows its last message, here the reply sent to Alice.
    EXPECT_EQ(row_text(1, u"body"), u"Yes! 12:30 at the usual place?");
    EXPECT_EQ(row_text(1, u"type"), u"m") << "Alice's number is her mobile";
    EXPECT_FALSE(row_shows(0, u"type")) << "a number of no contact has no label";
    EXPECT_TRUE(frame_matches("list"));
}

TEST_P(ProgramScenario, AMessageWhileMinimisedRaisesTheAlertOverTheSnapshot) {
    start_to_list(*stage);
    stage->application().minimise();
    stage->frame();
    // The sender number has no plus or country prefix, yet the alert is titled with Alice's name.
    stage->deliver(u"4155550132", u"Lunch moved to 13:00, ok?", ProgramStage::at(12, 26, 8));
    // 1100 ms lets the store's change reach the model and raise the alert.
    stage->run_for(1100);
    stage->settle();
    FormAlert* alert = stage->controller().alert();
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(stage->forms().top(), alert);
    EXPECT_EQ(alert->title(), u"Alice Morgan") << "the contact's last seven digits agree";
    EXPECT_EQ(alert->message(), u"Lunch moved to 13:00, ok?");
    // The alert's action carries the number exactly as it was delivered.
    EXPECT_EQ(alert->view_action(), u"open:4155550132");
    EXPECT_TRUE(stage->application().is_active()) << "the alert brings the program to the front";
    EXPECT_TRUE(frame_matches("alert"));

    stage->tap(alert->find_required_child(u"btnView"));
    stage->settle();
    EXPECT_EQ(stage->forms().top(), &main()->chat_form()) << "the conversation opens";
    EXPECT_EQ(main()->opened_chat(), u"5550132");
    std::optional<int> chat = model().find_chat(u"5550132");
    ASSERT_TRUE(chat);
    // The new message moves Alice's chat above the one that was newest before.
    EXPECT_EQ(*chat, 0) << "the chat of the new message moved to the top";
    EXPECT_EQ(model().chat(*chat).unread, 0) << "viewing reads it";
}

TEST_P(ProgramScenario, AMessageWhileTheUserLooksAtTheListRaisesNoAlert) {
    start_to_list(*stage);
    stage->deliver(u"+15550001111", u"New number, who dis?", ProgramStage::at(12, 27, 8));
    stage->run_for(1100);
    stage->settle();
    EXPECT_EQ(stage->controller().alert(), nullptr);
    EXPECT_EQ(stage->forms().top(), main());
    // A number with no chat gets a fifth row at the top, with an unread count of one.
    ASSERT_EQ(list().count(), 5);
    EXPECT_EQ(row_text(0, u"title"), u"+15550001111");
    EXPECT_EQ(row_text(0, u"unread_count"), u"1");
}

TEST_P(ProgramScenario, TurningTheScreenKeepsTheListUsable) {
    start_to_list(*stage);
    stage->platform().windows().rotate_screen();
    stage->settle();
    const platform::Surface& screen = stage->screen();
    EXPECT_GT(screen.width(), screen.height());
    EXPECT_EQ(list().size().width, screen.width()) << "the list spans the turned screen";
    ASSERT_GE(list().items().size(), 2u);
    EXPECT_TRUE(frame_matches("list-landscape"));
    // The tap goes to the second row item, which is expected to open model chat 1 and read it.
    stage->tap(*list().items()[1]);
    stage->settle();
    EXPECT_EQ(main()->opened_chat(), model().chat(1).key);
    EXPECT_EQ(model().chat(1).unread, 0);
}

TEST_P(ProgramScenario, TheMainMenuSwitchesAlertsAndOffersTemplates) {
    start_to_list(*stage);
    auto open_menu = [&] {
        stage->tap(main()->find_required_child(u"btnMenu"));
        stage->settle();
        ASSERT_EQ(stage->forms().top(), &main()->menu());
    };
    open_menu();
    const auto& entries = main()->menu().entries();
    std::vector<std::u16string> names;
    for (const MenuEntry& entry : entries)
        names.push_back(entry.name);
    // The first entry has no name, because it is the row of buttons styled "MenuElement4Buttons".
    // Language appears only when languages are installed.
    std::vector<std::u16string> expected{u"", u"Alerts", u"Templates"};
    if (has_languages())
        expected.push_back(u"Language");
    expected.push_back(u"Appearance");
    expected.push_back(u"Cancel");
    EXPECT_EQ(names, expected);
    EXPECT_EQ(entries[0].style, u"MenuElement4Buttons");
    EXPECT_TRUE(entries[1].checked);
    EXPECT_TRUE(entries[2].enabled) << "the templates screen is there";
    EXPECT_TRUE(frame_matches("menu"));

    // The first tap turns alerts off, since the entry starts checked, and the second turns them
    // back on. Each time the stored value must follow.
    for (bool expected_alerts : {false, true}) {
        // A command closes the menu, so it is reopened for every pass but the first.
        if (stage->forms().top() != &main()->menu())
            open_menu();
        MenuEntryWidget* alerts = main()->menu().entry_widget(1);
        ASSERT_NE(alerts, nullptr);
        stage->tap(*alerts);
        stage->settle();
        EXPECT_EQ(model().alerts(), expected_alerts);
        // The value starts at 7, so a read that writes nothing cannot pass as 0 or 1.
        std::uint32_t stored = 7;
        EXPECT_TRUE(reg_read_dword(u"HKEY_CURRENT_USER\\Software\\Korva\\Parlex", u"Alerts", stored));
        EXPECT_EQ(stored, expected_alerts ? 1u : 0u);
        EXPECT_EQ(stage->forms().top(), main()) << "a command closes the menu";
    }
}

TEST_P(ProgramScenario, TheMenuButtonOpensAboutAndTheBackKeyClosesIt) {
    start_to_list(*stage);
    stage->tap(main()->find_required_child(u"btnMenu"));
    stage->settle();
    MenuEntryWidget* buttons = main()->menu().entry_widget(0);
    ASSERT_NE(buttons, nullptr);
    // About is one of the buttons in the first menu entry, not an entry of its own.
    stage->tap(buttons->find_required_child(u"About"));
    stage->settle();
    FormAbout& about = main()->about();
    ASSERT_EQ(stage->forms().top(), &about);
    EXPECT_FALSE(stage->forms().contains(main()->menu())) << "the menu closed behind it";
    auto* version = dynamic_cast<OldTextWidget*>(about.find_child(u"version"));
    ASSERT_NE(version, nullptr);
    EXPECT_EQ(version->caption(), u"1.05");
    EXPECT_TRUE(frame_matches("about"));

    stage->key(platform::vk::back);
    stage->settle();
    EXPECT_EQ(stage->forms().top(), main());
}

// Every profile runs these tests, because each of them compares frames.
INSTANTIATE_TEST_SUITE_P(Profiles, ProgramScenario, ::testing::ValuesIn(profiles),
                         [](const auto& info) { return std::string(info.param.test_name); });

// The rest needs no frame comparison: the small screen serves.
class ProgramFlow : public ProgramScenario {};

TEST_P(ProgramFlow, OpenCommandsOpenTheChatOfTheNumberOrNone) {
    start_to_list(*stage);
    struct Case {
        const char16_t* command;
        const char16_t* opened;  // the chat key opened, empty for none
        int count;               // chats in the list after it
    };
    // Each command is sent while the program is minimised, so every case also checks that the
    // window is raised. A command with no digits opens nothing and leaves the previously opened
    // chat in place.
    const Case cases[] = {
        {u"open:+79165551234", u"5551234", 4},
        {u"open:no digits", u"5551234", 4},  // nothing opened: the previous one stays
        {u"open:+1 650 555 0110", u"5550110", 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(platform::utf16_to_utf8(c.command));
        stage->application().minimise();
        stage->controller().on_other_instance_started(c.command);
        stage->settle();
        EXPECT_EQ(main()->opened_chat(), c.opened);
        EXPECT_EQ(list().count(), c.count);
        EXPECT_TRUE(stage->application().is_active()) << "the window comes to the front in every case";
    }
    EXPECT_EQ(model().chat(0).key, u"5550110") << "a number without a chat gets one at the top";
    EXPECT_EQ(row_text(0, u"title"), u"+1 650 555 0110");
    EXPECT_EQ(row_text(0, u"day"), u"") << "a conversation just started has no day";
    // Opening the number's chat read its two messages.
    EXPECT_EQ(model().chat(*model().find_chat(u"5551234")).unread, 0);
    std::uint32_t unread = 0;
    EXPECT_TRUE(reg_read_dword(u"HKEY_CURRENT_USER\\Software\\Korva\\Parlex", u"Unread", unread));
    // Bob's twelve messages are the only unread ones left, and that count is what is stored.
    EXPECT_EQ(unread, 12u) << "only Bob's messages are left unread";
}

TEST_P(ProgramFlow, ARemovedMessageShowsThePreviousOneInItsRow) {
    start_to_list(*stage);
    Chat& alice = model().chat(1);
    ASSERT_EQ(row_text(1, u"body"), u"Yes! 12:30 at the usual place?");
    int last = static_cast<int>(alice.messages.size()) - 1;
    // The message is removed from the store, from the model's chat and, through the notification,
    // from the list, so all three agree before the row is read.
    model().delete_message(alice.messages[static_cast<std::size_t>(last)]);
    model().remove_message(alice, last);
    model().notify(chat_event::message_removed, last, &alice);
    stage->settle();
    EXPECT_EQ(row_text(1, u"body"), u"Hi! Are we still on for lunch on Friday?");
    EXPECT_EQ(row_text(1, u"day"), u"03.03");
}

// A start shows the cached chats and checks them against the store only
// then: a message deleted while the program was not running makes the file
// stale, and the conversation an "open:" start opens is one of the chats
// read anew from the store, not one of the file's.
TEST_P(ProgramFlow, AStaleCacheIsReplacedBeforeAConversationKeepsAChat) {
    start_to_list(*stage);
    // Stopping first keeps the running program's model away from the store while a second model
    // edits it.
    stage->stop();
    {
        ChatModel offline(stage->platform().database());
        Chat& alice = offline.chat(*offline.find_chat(u"5550132"));
        ASSERT_EQ(alice.messages.size(), 2u);
        // The older one: the list itself drops a newest message that is gone.
        ASSERT_TRUE(offline.session().delete_message(alice.messages[0].folder, alice.messages[0].id));
    }
    stage->set_log(true);
    stage->start(u"open:+1 (415) 555-0132");
    stage->run_for(600);
    stage->settle();
    ASSERT_NE(main(), nullptr);
    std::string log = stage->log_text();
    // The log must report the rebuild exactly once. A second "stale" line would mean the cache was
    // checked again.
    auto first = log.find("load_cache: stale, rebuilding\n");
    EXPECT_NE(first, std::string::npos) << log;
    EXPECT_EQ(log.find("load_cache: stale", first + 1), std::string::npos) << "checked once";
    EXPECT_EQ(main()->opened_chat(), u"5550132");
    std::optional<int> position = model().find_chat(u"5550132");
    ASSERT_TRUE(position.has_value());
    // The conversation holds the model's rebuilt chat, which has one message, not a chat built
    // from the cached file.
    EXPECT_EQ(main()->chat_form().chat(), &model().chat(*position));
    EXPECT_EQ(model().chat(*position).messages.size(), 1u);
    EXPECT_EQ(list().count(), model().chat_count());
    EXPECT_EQ(model().chat_count(), 4);
    EXPECT_EQ(model().chat(*position).messages[0].text(), u"Yes! 12:30 at the usual place?");
}

TEST_P(ProgramFlow, AMessageStartShowsOnlyTheAlertAndDismissingItEndsTheProgram) {
    stage->set_log(true);
    // A "message" start shows no splash and keeps the window minimised.
    stage->start(u"message");
    EXPECT_EQ(stage->controller().splash(), nullptr);
    EXPECT_TRUE(stage->backend().minimized()) << "the program runs out of sight";
    // A second "message" start creates no second model.
    ChatModel* model = stage->controller().model();
    stage->controller().on_other_instance_started(u"message");
    EXPECT_EQ(stage->controller().model(), model);

    // The deep scan finds the newest unread message and alerts it.
    stage->run_for(100);
    // After 100 ms the scan has alerted the newest unread message, which comes from a number with
    // no name and no contact.
    FormAlert* alert = stage->controller().alert();
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(stage->forms().top(), alert);
    EXPECT_EQ(alert->title(), u"+79165551234") << "no name and no contact: the number";
    EXPECT_EQ(alert->view_action(), u"open:+79165551234");
    EXPECT_EQ(main(), nullptr) << "no main screen until the user asks for one";

    // A second alert while the first is shown replaces it.
    stage->deliver(u"+14155550177", u"Bring the speakers", ProgramStage::at(12, 26, 8), u"Bob");
    stage->run_for(1100);
    // The same alert object now shows Bob's message, so the second alert replaced the first rather
    // than stacking on top of it.
    EXPECT_EQ(alert->title(), u"Bob");
    EXPECT_EQ(alert->message(), u"Bring the speakers");
    std::string log = stage->log_text();
    EXPECT_NE(log.find("form_alert message:18\n"), std::string::npos) << log;
    // The log records the alert, but the message text itself must never appear in it.
    EXPECT_EQ(log.find("Bring the"), std::string::npos) << "the log never holds a message text";

    stage->tap(alert->find_required_child(u"btnCancel"));
    // Cancel ends the program, because no main screen was ever asked for.
    EXPECT_TRUE(stage->quit_posted()) << "a program that runs only for alerts ends with its alert";
}

TEST_P(ProgramFlow, ADefaultSkinWithoutTheMainScreenStopsTheProgramNamingTheFile) {
    // The device's own copy of the default skin is the splash skin: it has
    // none of the main screen's elements.
    auto own = stage->root() / "Program Files" / "Parlex" / "skins" / "bin";
    // The device's own skin directory is created before start, and the files are copied into it
    // only after start.
    std::filesystem::create_directories(own);
    stage->start();
    std::filesystem::path splash = stage->platform().device().host_path(
        u"\\Program Files\\Parlex\\skins\\bin\\splash.skin", platform::DeviceDirectory::Access::Read);
    for (const auto& entry : std::filesystem::directory_iterator(splash.parent_path()))
        if (entry.path().extension() == ".bmp")
            std::filesystem::copy_file(entry.path(), own / entry.path().filename());
    // The splash skin and its bitmaps are copied in as default.skin, giving a default skin that
    // has none of the main screen's elements.
    std::filesystem::copy_file(splash, own / "default.skin");
    try {
        // Loading the main screen must throw SkinFailure. If it returns, FAIL ends the test as a
        // failure.
        stage->run_for(600);
        FAIL() << "the main screen was made without its element";
    } catch (const SkinFailure& failure) {
        std::string what = failure.what();
        // The error names the skin file and the missing element, so the user can tell which skin
        // is broken.
        EXPECT_NE(what.find("default.skin"), std::string::npos) << what;
        EXPECT_NE(what.find("has no element"), std::string::npos) << what;
    }
}

// Only the first profile runs, since these tests compare no frames.
INSTANTIATE_TEST_SUITE_P(Profiles, ProgramFlow, ::testing::Values(profiles[0]),
                         [](const auto& info) { return std::string(info.param.test_name); });

}  // namespace
}  // namespace parlex
