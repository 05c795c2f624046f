/*
 * Scenario tests that drive the whole program on a ProgramStage through the contacts, templates,
 * language and alert screens. Each test uses taps, typing and pointer events, and each step is
 * followed by settle(). Results are read from widgets, the chat model, the registry and reference
 * frames. ContactsScenario runs once per screen profile. SetUp fills in twenty contacts and
 * delivers one message, which makes the chat the tests reach as chat(0). ContactsFlow reuses the
 * same fixture but runs on the first profile only.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "app/MainController.h"
#include "messaging/model/ChatModel.h"
#include "messaging/settings/MessagingSettings.h"
#include "platform/MessageIds.h"
#include "platform/Unicode.h"
#include "runtime/Application.h"
#include "runtime/RegistryAccess.h"
#include "screens/ContactItem.h"
#include "screens/FormAlert.h"
#include "screens/FormChat.h"
#include "screens/FormContacts.h"
#include "screens/FormMain.h"
#include "screens/FormTemplates.h"
#include "skin/forms/FormStack.h"
#include "skin/forms/MenuEntryWidget.h"
#include "skin/language/LanguageChoice.h"
#include "skin/text/EditWidget.h"
#include "skin/widgets/ButtonWidget.h"
#include "skin/widgets/OldTextWidget.h"
#include "skin/widgets/TextWidget.h"
#include "skin/widgets/VlistWidget.h"
#include "testkit/ProgramStage.h"
#include "tests/screens/ScreenProfiles.h"
#include "tests/skin/scenario/ReferenceFrames.h"
#include "tests/support/ScenarioSteps.h"

namespace parlex {
namespace {

using testing::start_to_list;
using testkit::ProgramStage;

// Zoe's number is named once so that tests can derive her chat key from it.
const std::u16string zoe = u"+44 20 7946 0018";

// The program on a device with a page of contacts beyond a screenful, and
// a chat with one of them.
class ContactsScenario : public ::testing::TestWithParam<Profile> {
protected:
    // The stage is made with the profile's screen before any contact is added. The delivered
    // message comes from the digits of Boris Ivanov's mobile, which gives his chat.
    void SetUp() override {
        stage = std::make_unique<ProgramStage>(GetParam().screen);
        struct Person {
            const char16_t* first;
            const char16_t* last;
            const char16_t* mobile;
        };
        // Numbers of different last seven digits: each is an entry of its own.
        const Person people[] = {
            {u"Anna", u"Petrova", u"+7 916 111-22-33"}, {u"Boris", u"Ivanov", u"+7 916 222-33-44"},
            {u"Dan", u"Andersen", u"+45 32 12 34 56"},  {u"Joanna", u"Smith", u"+1 415 555 0101"},
            {u"Zoe", u"Clark", zoe.c_str()},            {u"Carl", u"Berg", u"+46 8 301 22 11"},
            {u"Eva", u"Novak", u"+420 601 402 233"},    {u"Alex", u"Roth", u"+49 30 5034455"},
            {u"Greta", u"Lind", u"+46 70 604 55 66"},   {u"Hugo", u"Moreau", u"+33 6 17 05 66 77"},
            {u"Ivan", u"Sokolov", u"+7 903 555-66-77"}, {u"Kate", u"Wilson", u"+1 212 555 0147"},
            {u"Katya", u"Byrne", u"+353 87 807 7788"},   {u"Marta", u"Lopez", u"+34 612 908 899"},
            {u"Nils", u"Berg", u"+47 910 09 900"},      {u"Olga", u"Orlova", u"+7 921 555-01-02"},
            {u"Olaf", u"Weber", u"+49 151 1203344"},    {u"Sasha", u"Costa", u"+351 912 130 445"},
            {u"Sven", u"Dahl", u"+46 73 555 12 34"},    {u"Tom", u"Hardy", u"+44 7700 140556"},
        };
        // The contacts are added in this order, which is not sorted by name.
        for (const Person& person : people)
            stage->add_contact(person.first, person.last, person.mobile);
        stage->deliver(u"+79162223344", u"Are you coming tonight?", ProgramStage::at(3, 3, 10));
    }

    // btnNew on the main form opens the contacts screen, and it must end up topmost.
    void open_contacts_from_main() {
        stage->tap(main()->find_required_child(u"btnNew"));
        stage->settle();
        ASSERT_EQ(stage->forms().top(), &contacts());
    }
    // Taps the filter edit, types, and ends typing.
    void filter(std::u16string_view text) {
        stage->tap(contacts().edit());
        stage->type(text);
        stage->application().set_text_edit(nullptr, true);
        stage->settle();
    }

    // All screens are reached through the controller's main form, so each call gives the live
    // instance.
    FormMain* main() { return stage->controller().main_form(); }
    ChatModel& model() { return *stage->controller().model(); }
    FormContacts& contacts() { return main()->contacts(); }
    FormTemplates& templates() { return main()->templates(); }
    FormChat& conversation() { return main()->chat_form(); }
    void close_conversation() {
        ASSERT_EQ(stage->forms().top(), &conversation());
        stage->tap(conversation().find_required_child(u"btnClose"));
        stage->settle();
    }

    // What the contacts rows in view show as their titles, in order.
    std::vector<std::u16string> row_titles() {
        std::vector<std::u16string> titles;
        for (ListItem* item : contacts().list().items())
            titles.push_back(dynamic_cast<TextWidget&>(item->find_required_child(u"title")).caption());
        return titles;
    }
    // Returns the first row in view with exactly that title, or nullptr.
    ContactItem* row_of(std::u16string_view title) {
        for (ListItem* item : contacts().list().items())
            if (dynamic_cast<TextWidget&>(item->find_required_child(u"title")).caption() == title)
                return dynamic_cast<ContactItem*>(item);
        return nullptr;
    }
    bool shows(Widget* item, const char16_t* id) { return item->find_required_child(id).effectively_visible(); }
    // Taps the entry of the open menu with that name.
    void pick_menu(std::u16string_view name, Menu& menu) {
        ASSERT_EQ(stage->forms().top(), &menu);
        for (std::size_t i = 0; i < menu.entries().size(); ++i)
            if (menu.entries()[i].name == name) {
                MenuEntryWidget* widget = menu.entry_widget(static_cast<int>(i));
                ASSERT_NE(widget, nullptr);
                stage->tap(*widget);
                stage->settle();
                return;
            }
        FAIL() << "no menu entry " << platform::utf16_to_utf8(name);
    }
    std::vector<std::u16string> menu_names(const Menu& menu) {
        std::vector<std::u16string> names;
        for (const MenuEntry& entry : menu.entries())
            names.push_back(entry.name);
        return names;
    }
    ::testing::AssertionResult frame_matches(const std::string& state) {
        return test::ReferenceFrames::of_build().matches(stage->screen(),
                                                         std::string("contacts-") + GetParam().name + "-" + state);
    }

    std::unique_ptr<ProgramStage> stage;
};

// Covers the ruler, the filter and the action button in PickOne mode. Sorted by name, the list
// runs Alex, Anna, Boris, Carl, Dan, Eva, Greta, Hugo, Ivan, Joanna, Kate, Katya and then Marta,
// so holding M scrolls index 12 to the top.
TEST_P(ContactsScenario, TheFilterNarrowsByWordStartOrDigitsAndTheRulerJumps) {
    start_to_list(*stage);
    open_contacts_from_main();
    EXPECT_EQ(contacts().mode(), ContactsMode::PickOne);
    ASSERT_EQ(contacts().visible().size(), model().number_list().size());
    EXPECT_EQ(row_titles().front(), u"Alex Roth") << "sorted by name";
    EXPECT_TRUE(frame_matches("pick"));

    // The ruler holds one letter per first letter of the names.
    EXPECT_EQ(contacts().ruler().shown_letters(), u"ABCDEGHIJKMNOSTZ");
    Widget& table = contacts().find_required_child(u"ruler_table");
    Widget* letter_m = nullptr;
    for (Widget* letter : table.children())
        if (dynamic_cast<TextWidget&>(*letter).caption() == u"M")
            letter_m = letter;
    ASSERT_NE(letter_m, nullptr);
    // The press lands at the centre of the M cell, and the release uses the same point.
    Point at = ProgramStage::centre(*letter_m);
    stage->platform().windows().input_pointer(platform::wm::left_button_down, at.x, at.y);
    stage->settle();
    Widget& hint = contacts().find_required_child(u"hint");
    EXPECT_TRUE(hint.effectively_visible()) << "the held letter shows big";
    EXPECT_EQ(dynamic_cast<OldTextWidget&>(hint.find_required_child(u"#text")).caption(), u"M");
    EXPECT_EQ(contacts().list().first_index(), 12) << "Marta Lopez, the first M, is at the top";
    EXPECT_EQ(row_titles().front(), u"Marta Lopez");
    EXPECT_TRUE(frame_matches("ruler"));
    // Releasing hides the hint but keeps the scroll position.
    stage->platform().windows().input_pointer(platform::wm::left_button_up, at.x, at.y);
    stage->settle();
    EXPECT_FALSE(hint.effectively_visible()) << "released, the letter goes";
    EXPECT_EQ(row_titles().front(), u"Marta Lopez");

    struct Case {
        const char16_t* typed;
        std::vector<std::u16string> titles;
        bool action;  // the write button shows
    };
    // "555" matches digits anywhere in five numbers, and "+7 9" matches the four numbers that
    // start that way. The write button shows only for dialable text, so it stays hidden for names
    // and for "+7 9x", which matches nothing.
    const Case cases[] = {
        {u"an", {u"Anna Petrova", u"Dan Andersen"}, false},  // not Joanna
        {u"AN", {u"Anna Petrova", u"Dan Andersen"}, false},
        {u"555", {u"Ivan Sokolov", u"Joanna Smith", u"Kate Wilson", u"Olga Orlova", u"Sven Dahl"}, true},
        {u"+7 9", {u"Anna Petrova", u"Boris Ivanov", u"Ivan Sokolov", u"Olga Orlova"}, true},
        {u"+7 9x", {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(platform::utf16_to_utf8(c.typed));
        // Cleared first so that each case filters from empty rather than adding to the last one.
        contacts().edit().set_text(u"");
        filter(c.typed);
        EXPECT_EQ(row_titles(), c.titles);
        EXPECT_EQ(contacts().action_button().effectively_visible(), c.action);
        EXPECT_FALSE(contacts().find_required_child(u"btnAdd").effectively_visible()) << "no adding in this mode";
    }
    contacts().edit().set_text(u"");
    filter(u"an");
    // Filtered to Anna and Dan, the ruler shrinks to their letters.
    EXPECT_EQ(contacts().ruler().shown_letters(), u"AD");
    EXPECT_TRUE(frame_matches("filtered"));
}

// A picked contact's chat is keyed by the last seven digits of the number: "+7 916 111-22-33"
// gives "1112233". The new chat goes to index 0 with the contact's name and the label "mobile".
TEST_P(ContactsScenario, APickedContactOrTypedNumberStartsItsConversation) {
    start_to_list(*stage);
    open_contacts_from_main();
    ContactItem* row = row_of(u"Anna Petrova");
    ASSERT_NE(row, nullptr);
    stage->tap(*row);
    stage->settle();
    EXPECT_FALSE(stage->forms().contains(contacts())) << "a pick closes the screen";
    EXPECT_EQ(main()->opened_chat(), u"1112233");
    ASSERT_TRUE(model().find_chat(u"1112233"));
    EXPECT_EQ(model().chat(0).name, u"Anna Petrova") << "the new conversation is on top";
    EXPECT_EQ(model().chat(0).label, u"mobile");

    // A number typed instead; nothing open now.
    close_conversation();
    open_contacts_from_main();
    // The typed number matches no contact, but it is dialable, so the action button opens a chat
    // keyed "5550199".
    filter(u"+1 650 555 0199");
    ASSERT_TRUE(contacts().action_button().effectively_visible());
    stage->tap(contacts().action_button());
    stage->settle();
    EXPECT_EQ(main()->opened_chat(), u"5550199");
    EXPECT_EQ(model().chat(0).number, u"+1 650 555 0199");
    EXPECT_EQ(stage->forms().top(), &conversation());
}

// show_contacts(0) while a chat is open sends the pick into that chat's composer instead of
// opening a chat. The result is the details text of the picked row.
TEST_P(ContactsScenario, PickingInAnOpenConversationPutsTheDetailsIntoItsComposer) {
    start_to_list(*stage);
    struct Case {
        const char16_t* filter;
        const char16_t* composer;
    };
    // The second chat's name is its number: only the number goes.
    Chat plain;
    // The name equals the number, so details() shows the number once.
    plain.number = u"+1 555 0100";
    plain.name = plain.number;
    plain.key = chat_key(plain.number);
    main()->open_chat(plain);
    const Case cases[] = {{u"zoe", u"Zoe Clark +44 20 7946 0018"}, {u"0100", u"+1 555 0100"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(platform::utf16_to_utf8(c.filter));
        main()->show_contacts(0);
        stage->settle();
        filter(c.filter);
        // Each filter must leave exactly one row, and that row is then tapped.
        ASSERT_EQ(contacts().list().items().size(), 1u);
        stage->tap(*contacts().list().items()[0]);
        stage->settle();
        EXPECT_EQ(conversation().edit().text(), c.composer);
        EXPECT_TRUE(model().pending_text().empty());
        EXPECT_FALSE(stage->forms().contains(contacts()));
    }
}

// show_contacts(1) on an open chat lists recipients. The chat's own number is marked, sorts first
// and shows "active" with no checkbox. The other rows show an empty checkbox place until they are
// tapped.
TEST_P(ContactsScenario, RecipientsAreMarkedExceptTheOwnNumberAndTypedOnesAdded) {
    start_to_list(*stage);
    main()->open_chat(model().chat(0));  // Boris's chat
    main()->show_contacts(1);
    stage->settle();
    EXPECT_EQ(row_titles().front(), u"Boris Ivanov") << "the marked number sorts first";
    ContactItem* own = row_of(u"Boris Ivanov");
    ContactItem* other = row_of(u"Carl Berg");
    ASSERT_TRUE(own && other);
    EXPECT_TRUE(shows(own, u"active"));
    EXPECT_FALSE(shows(own, u"checkbox"));
    EXPECT_TRUE(shows(other, u"checkbox_place"));
    EXPECT_FALSE(shows(other, u"checkbox"));

    // The own row is tapped too, to show that a tap cannot unmark it.
    stage->tap(*other);
    stage->tap(*own);
    stage->settle();
    EXPECT_TRUE(shows(other, u"checkbox")) << "tapping marks";
    EXPECT_TRUE(shows(own, u"active")) << "the own number cannot be unmarked";
    EXPECT_TRUE(frame_matches("recipients"));

    // Dialable text turns the action button into btnAdd. Tapping it adds the typed number to the
    // marked list and clears the filter.
    filter(u"+7 999 123-45-67");
    ButtonWidget& add = contacts().action_button();
    EXPECT_EQ(add.id(), u"btnAdd");
    ASSERT_TRUE(add.effectively_visible());
    stage->tap(add);
    stage->settle();
    EXPECT_TRUE(contacts().edit().text().empty()) << "the filter is cleared";
    EXPECT_FALSE(add.effectively_visible());
    std::vector<std::u16string> marked = model().marked_numbers();
    // The typed number comes first, then the own number, then Carl's.
    EXPECT_EQ(marked, (std::vector<std::u16string>{u"+7 999 123-45-67", u"+7 916 222-33-44", u"+46 8 301 22 11"}));

    stage->tap(contacts().find_required_child(u"btnClose"));
    stage->settle();
    EXPECT_TRUE(conversation().copy_button().visible()) << "the conversation shows its new recipients";
    EXPECT_FALSE(stage->forms().contains(contacts()));
    EXPECT_EQ(model().marked_numbers(), marked) << "the recipients stay when the screen closes";
}

// Six default templates come first. Their menu offers only Send and Cancel, while a user template
// also offers Delete. A user template is stored in the registry value "Templates" exactly as
// typed, slash and all.
TEST_P(ContactsScenario, TemplatesAreAddedSentAndDeletedFromTheMainMenu) {
    start_to_list(*stage);
    stage->tap(main()->find_required_child(u"btnMenu"));
    stage->settle();
    pick_menu(u"Templates", main()->menu());
    ASSERT_EQ(stage->forms().top(), &templates());
    const int defaults = 6;
    EXPECT_EQ(templates().templates().count(), defaults);
    EXPECT_EQ(templates().templates().user_count(), 0);
    EXPECT_TRUE(frame_matches("templates"));

    stage->tap(*templates().list().items()[0]);
    stage->settle();
    EXPECT_EQ(menu_names(templates().menu()), (std::vector<std::u16string>{u"Send", u"Cancel"}))
        << "a default template cannot be deleted";
    pick_menu(u"Cancel", templates().menu());

    stage->tap(templates().edit());
    stage->type(u"See you at 7/8");
    stage->tap(templates().find_required_child(u"btnAdd"));
    stage->settle();
    EXPECT_TRUE(templates().edit().text().empty());
    // The new user template is placed at index 0, ahead of the defaults.
    EXPECT_EQ(templates().templates().text(0), u"See you at 7/8");
    std::u16string stored;
    EXPECT_TRUE(reg_read_string(program_key, u"Templates", stored));
    EXPECT_EQ(stored, u"See you at 7/8") << "written unchanged";

    // Sent: a contact is picked next, whose conversation gets the text.
    stage->tap(*templates().list().items()[0]);
    stage->settle();
    EXPECT_EQ(menu_names(templates().menu()), (std::vector<std::u16string>{u"Delete", u"Send", u"Cancel"}));
    // Send closes the templates screen and opens contacts, and the text waits in the model as
    // pending text until a contact is picked.
    pick_menu(u"Send", templates().menu());
    EXPECT_EQ(stage->forms().top(), &contacts());
    EXPECT_FALSE(stage->forms().contains(templates()));
    EXPECT_EQ(model().pending_text(), u"See you at 7/8");
    filter(u"zoe");
    ASSERT_NE(row_of(u"Zoe Clark"), nullptr);
    stage->tap(*row_of(u"Zoe Clark"));
    stage->settle();
    EXPECT_EQ(main()->opened_chat(), chat_key(zoe));
    // Picking Zoe opens her chat, which takes the pending text into its composer and leaves
    // nothing pending.
    EXPECT_EQ(conversation().edit().text(), u"See you at 7/8") << "the new conversation's composer takes it";
    EXPECT_TRUE(model().pending_text().empty());
    model().clear_pending_text();
    close_conversation();


    // Deleted again, the last user template takes the value with it.
    stage->tap(main()->find_required_child(u"btnMenu"));
    stage->settle();
    pick_menu(u"Templates", main()->menu());
    stage->tap(*templates().list().items()[0]);
    stage->settle();
    pick_menu(u"Delete", templates().menu());
    // With the only user template deleted, the count and the list return to the defaults and the
    // registry value is removed.
    EXPECT_EQ(templates().templates().count(), defaults);
    EXPECT_EQ(templates().list().count(), defaults);
    EXPECT_FALSE(reg_read_string(program_key, u"Templates", stored));
}

// One run per profile, named by the profile's test_name.
INSTANTIATE_TEST_SUITE_P(Profiles, ContactsScenario, ::testing::ValuesIn(profiles),
                         [](const auto& info) { return std::string(info.param.test_name); });

// The rest needs fewer frames: the small screen serves.
class ContactsFlow : public ContactsScenario {};

// show_templates(1) picks straight into the open chat. The chosen text replaces the pending draft
// rather than being added to it, and the screen closes without a menu.
TEST_P(ContactsFlow, ATemplateChosenForAConversationReplacesItsComposerText) {
    start_to_list(*stage);
    main()->open_chat(model().chat(0));
    model().set_pending_text(u"draft that goes");
    main()->show_templates(1);
    stage->settle();
    ASSERT_EQ(stage->forms().top(), &templates());
    ASSERT_GE(templates().list().items().size(), 2u);
    stage->tap(*templates().list().items()[1]);
    stage->settle();
    EXPECT_EQ(conversation().edit().text(), u"I'm in a meeting, I'll call you later.");
    EXPECT_FALSE(stage->forms().contains(templates())) << "the choice closes the screen";
    EXPECT_FALSE(templates().menu().effectively_visible()) << "no menu when picking";
}

// run_for gives the stage time for the contact change to reach the model. The new entry is found
// by key "0001122", the last seven digits of "+7 903 000-11-22".
TEST_P(ContactsFlow, ContactsAddedWhileRunningReachTheNumberList) {
    start_to_list(*stage);
    stage->add_contact(u"Nina", u"Sokolova", u"+7 903 000-11-22");
    stage->run_for(1100);
    const auto& entries = model().number_list();
    auto found = std::find_if(entries.begin(), entries.end(), [](const PhoneEntry& e) { return e.key == u"0001122"; });
    ASSERT_NE(found, entries.end()) << "the change notification reached the chat model";
    EXPECT_EQ(found->name, u"Nina Sokolova");
}

// Skipped unless more than one language is present. The registry value is set before start, so the
// program loads it and splits it at the slash into the user templates "See you at 7" and "8". The
// six defaults in the new language follow at index 2, which makes eight in all.
TEST_P(ContactsFlow, ALanguageSwitchRebuildsTheScreensInItsTexts) {
    if (!has_languages())
        GTEST_SKIP() << "one language file only";
    // A user template from an earlier run, with a slash typed into it.
    stage->platform().registry().set(program_key, u"Templates", platform::RegistryValue::of_string(u"See you at 7/8"));
    start_to_list(*stage);
    stage->tap(main()->find_required_child(u"btnMenu"));
    stage->settle();
    pick_menu(u"Language", main()->menu());
    pick_menu(u"Language#russian", main()->menu());
    stage->settle();
    main()->show_contacts(0);
    stage->settle();
    EXPECT_EQ(dynamic_cast<TextWidget&>(contacts().find_required_child(u"title")).caption(), u"Выбор контакта");
    EXPECT_TRUE(frame_matches("russian"));
    const TemplateList& list = templates().templates();
    ASSERT_EQ(list.count(), 8);
    EXPECT_EQ(list.user_count(), 2) << "the slash split the stored template";
    EXPECT_EQ(list.text(0), u"See you at 7");
    EXPECT_EQ(list.text(2), u"Перезвоню позже.") << "the defaults of the new language follow";

    // The alert, made after the switch, speaks it too.
    stage->application().minimise();
    stage->frame();
    stage->deliver(u"+79162223344", u"Ты где?", ProgramStage::at(3, 3, 11));
    stage->run_for(1100);
    stage->settle();
    FormAlert* alert = stage->controller().alert();
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(dynamic_cast<ButtonWidget&>(alert->find_required_child(u"btnView")).caption(), u"Открыть");
    EXPECT_EQ(dynamic_cast<ButtonWidget&>(alert->find_required_child(u"btnCancel")).caption(), u"Отмена");
}

// After rotation the screen is wider than it is tall, and the contacts form follows its width. The
// shorter ruler column shows fewer than the sixteen letters, still starting with A.
TEST_P(ContactsFlow, TheRulerRefitsItsLettersWhenTheScreenTurns) {
    start_to_list(*stage);
    open_contacts_from_main();
    EXPECT_EQ(contacts().ruler().shown_letters(), u"ABCDEGHIJKMNOSTZ");
    stage->platform().windows().rotate_screen();
    stage->settle();
    const platform::Surface& screen = stage->screen();
    ASSERT_GT(screen.width(), screen.height());
    EXPECT_EQ(contacts().size().width, screen.width());
    // The shorter column holds fewer letters, sampled from all of them.
    std::u16string shown = contacts().ruler().shown_letters();
    EXPECT_LT(shown.size(), 16u);
    EXPECT_EQ(shown.front(), u'A');
    EXPECT_TRUE(frame_matches("landscape"));
}

// Only the first profile is used.
INSTANTIATE_TEST_SUITE_P(Profiles, ContactsFlow, ::testing::Values(profiles[0]),
                         [](const auto& info) { return std::string(info.param.test_name); });

}  // namespace
}  // namespace parlex
