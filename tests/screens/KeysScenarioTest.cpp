// The program used with keys alone, as on a handheld without a touch
// screen: no tap at all from the start to the end.

#include <gtest/gtest.h>

#include "app/MainController.h"
#include "messaging/model/ChatModel.h"
#include "messaging/settings/MessagingSettings.h"
#include "platform/MessageIds.h"
#include "platform/Registry.h"
#include "runtime/Application.h"
#include "screens/FormChat.h"
#include "screens/FormContacts.h"
#include "screens/FormMain.h"
#include "screens/FormTemplates.h"
#include "skin/forms/FormStack.h"
#include "skin/language/LanguageChoice.h"
#include "skin/look/SkinLook.h"
#include "skin/text/EditWidget.h"
#include "skin/widgets/TextWidget.h"
#include "skin/widgets/VlistWidget.h"
#include "testkit/ProgramStage.h"
#include "tests/screens/ScreenProfiles.h"
#include "tests/skin/scenario/ReferenceFrames.h"
#include "tests/support/ScenarioSteps.h"

namespace parlex {
namespace {

namespace vk = platform::vk;
namespace wm = platform::wm;
using testing::start_to_list;
using testkit::ProgramStage;

// The screens of the frame scenarios as a handheld without touch: the
// smartphone profile of each.
const Profile key_profiles[] = {
    {"Small96", "240x320-smartphone", {240, 320, 96, true, 0}},
    {"Large192", "480x800-192-smartphone", {480, 800, 192, true, 0}},
};

class KeysScenario : public ::testing::TestWithParam<Profile> {
protected:
    void SetUp() override {
        stage = std::make_unique<ProgramStage>(GetParam().screen);
        stage->add_contact(u"Anna", u"Petrova", u"+79161112233");
        stage->add_contact(u"Boris", u"Ivanov", u"+79162223344");
        stage->deliver(u"+14155550132", u"Lunch on Friday?", ProgramStage::at(3, 5, 10), u"Alice", true);
        stage->deliver(u"+14155550177", u"Count me in!", ProgramStage::at(3, 4, 9), u"Bob", true);
        stage->deliver(u"+14155550199", u"Your code is 4711.", ProgramStage::at(3, 3, 8), u"MyBank", true);
        stage->deliver(u"+14155550155", u"See you.", ProgramStage::at(3, 2, 8), u"Carl", true);
        start_to_list(*stage);
    }

    void press(std::uint32_t key, int times = 1) {
        for (int i = 0; i < times; ++i)
            stage->key(key);
        stage->settle();
    }
    // A key pressed with Ctrl held.
    void press_with_control(std::uint32_t key) {
        stage->platform().windows().input_key(wm::key_down, vk::control, false);
        stage->frame();
        stage->key(key);
        stage->platform().windows().input_key(wm::key_up, vk::control, false);
        stage->settle();
    }
    // Moves the menu's highlight to the entry of the command and runs it.
    void pick_by_keys(Menu& menu, const std::u16string& command) {
        int index = -1;
        for (std::size_t i = 0; i < menu.entries().size(); ++i)
            if (menu.entries()[i].name == command)
                index = static_cast<int>(i);
        ASSERT_GE(index, 0) << "no entry for the command";
        press(vk::home);
        press(vk::down, index);
        ASSERT_EQ(menu.list().highlighted(), index);
        press(vk::enter);
    }
    ::testing::AssertionResult frame_matches(const std::string& state) {
        return test::ReferenceFrames::of_build().matches(stage->screen(), std::string("keys-") + GetParam().name + "-" + state);
    }

    FormMain* main() { return stage->controller().main_form(); }
    FormChat& chat_form() { return main()->chat_form(); }
    ChatModel& model() { return *stage->controller().model(); }

    std::unique_ptr<ProgramStage> stage;
};

TEST_P(KeysScenario, EveryScreenIsUsedWithKeysAlone) {
    // The first key shows the highlight on the top row. (Frames come before
    // the reply, whose time is the day the test runs.)
    press(vk::down, 3);
    EXPECT_EQ(main()->list().highlighted(), 2);
    EXPECT_TRUE(frame_matches("list"));

    // The language switched from the soft key's menu, and back.
    if (has_languages()) {
        press(vk::f2);
        ASSERT_EQ(stage->forms().top(), &main()->menu());
        pick_by_keys(main()->menu(), u"Language");
        EXPECT_TRUE(frame_matches("language"));
        pick_by_keys(main()->menu(), u"Language#russian");
        EXPECT_EQ(stage->forms().top(), main());
        press(vk::f2);
        pick_by_keys(main()->menu(), u"Language");
        pick_by_keys(main()->menu(), u"Language#english");
        EXPECT_EQ(stage->forms().top(), main());
    }

    // The dark look, at once and kept for the next start.
    press(vk::f2);
    pick_by_keys(main()->menu(), u"Appearance");
    ASSERT_EQ(main()->menu().entries().at(0).checked, 1) << "the light look is the one in use";
    pick_by_keys(main()->menu(), u"Appearance#Dark");
    EXPECT_EQ(stage->forms().top(), main());
    EXPECT_EQ(stored_skin_look(u"Parlex"), SkinLook::Dark);

    // The third chat.
    press(vk::down, 3);
    EXPECT_EQ(main()->list().highlighted(), 2);
    EXPECT_TRUE(frame_matches("dark-list"));
    press(vk::enter);
    ASSERT_EQ(stage->forms().top(), &chat_form());
    ASSERT_EQ(chat_form().chat(), &model().chat(2));

    // Down past the last message types into the composer; Ctrl+Enter sends.
    std::size_t before = chat_form().chat()->messages.size();
    press(vk::end);
    EXPECT_TRUE(frame_matches("dark-conversation"));
    press(vk::down);
    ASSERT_TRUE(chat_form().edit().active()) << "Down past the last message moves into the composer";
    stage->type(u"On my way");
    stage->settle();
    press_with_control(vk::enter);
    stage->run_for(1100);  // the store's change reaches the model
    stage->settle();
    EXPECT_EQ(chat_form().chat()->messages.size(), before + 1) << "Ctrl+Enter sends";
    EXPECT_EQ(chat_form().edit().text(), u"");

    // Up out of the composer onto the newest message; Enter opens its menu,
    // which forwards it to a contact found by typing in the filter.
    EXPECT_FALSE(chat_form().edit().active()) << "a send ends typing";
    press(vk::end);
    press(vk::down);
    ASSERT_TRUE(chat_form().edit().active());
    press(vk::up);
    EXPECT_FALSE(chat_form().edit().active()) << "Up leaves the composer";
    EXPECT_EQ(chat_form().list().highlighted(), static_cast<int>(before));
    press(vk::enter);
    ASSERT_EQ(stage->forms().top(), &chat_form().menu());
    pick_by_keys(chat_form().menu(), u"Forward");
    ASSERT_EQ(stage->forms().top(), &main()->contacts());
    press('B');
    EXPECT_EQ(main()->contacts().edit().text(), u"b") << "a letter typed over the list goes to the filter";
    stage->type(u"or");
    stage->settle();
    press(vk::down);
    press(vk::enter);
    ASSERT_EQ(stage->forms().top(), &chat_form());
    EXPECT_NE(chat_form().chat()->name.find(u"Boris"), std::u16string::npos);
    EXPECT_EQ(chat_form().edit().text(), u"On my way") << "the forwarded text waits in the composer";

    // A template from the chat menu takes the composer's place.
    press(vk::up);
    press(vk::f2);
    ASSERT_EQ(stage->forms().top(), &chat_form().menu());
    pick_by_keys(chat_form().menu(), u"Templates");
    ASSERT_EQ(stage->forms().top(), &main()->templates());
    press(vk::down);
    press(vk::enter);
    ASSERT_EQ(stage->forms().top(), &chat_form());
    EXPECT_EQ(chat_form().edit().text(), main()->templates().templates().text(0));

    // Back to the list; Back closes a menu the soft key opened.
    press(vk::up);
    press(vk::escape);
    ASSERT_EQ(stage->forms().top(), main());
    press(vk::f2);
    ASSERT_EQ(stage->forms().top(), &main()->menu());
    press(vk::escape);
    EXPECT_EQ(stage->forms().top(), main());

    // And the light look again.
    press(vk::f2);
    pick_by_keys(main()->menu(), u"Appearance");
    pick_by_keys(main()->menu(), u"Appearance#Light");
    EXPECT_EQ(stored_skin_look(u"Parlex"), SkinLook::Light);

    // Exit, the last button of the menu's first entry: Left goes round to it.
    press(vk::f2);
    press(vk::home);
    press(vk::left);
    EXPECT_FALSE(stage->quit_posted());
    press(vk::enter);
    EXPECT_TRUE(stage->quit_posted());
}

TEST(StoredLook, TheLookChosenBeforeIsTheOneOfTheNextStart) {
    ProgramStage stage(key_profiles[0].screen);
    stage.platform().registry().set(program_key, u"Skin", platform::RegistryValue::of_string(u"dark"));
    start_to_list(stage);
    EXPECT_EQ(skin_look_of(stage.controller().main_skin()), SkinLook::Dark);
    EXPECT_EQ(stage.controller().main_skin().skin_path(), main_skin_path(SkinLook::Dark));
}

INSTANTIATE_TEST_SUITE_P(Profiles, KeysScenario, ::testing::ValuesIn(key_profiles),
                         [](const auto& info) { return std::string(info.param.test_name); });

}  // namespace
}  // namespace parlex
