// The search of every chat and "Find" in a conversation, in the whole
// program, used with keys alone: F1 on the chat list searches, the menu's
// "Find" opens the find bar. Frames of both screens are compared with the
// references.

#include <gtest/gtest.h>

#include "app/MainController.h"
#include "messaging/model/ChatModel.h"
#include "messaging/settings/MessagingSettings.h"
#include "platform/MessageIds.h"
#include "platform/Registry.h"
#include "screens/ChatFindBar.h"
#include "screens/FormChat.h"
#include "screens/FormMain.h"
#include "screens/FormSearch.h"
#include "skin/forms/FormStack.h"
#include "skin/text/EditWidget.h"
#include "skin/widgets/OldTextWidget.h"
#include "skin/widgets/VlistWidget.h"
#include "testkit/ProgramStage.h"
#include "tests/screens/ScreenProfiles.h"
#include "tests/skin/scenario/ReferenceFrames.h"
#include "tests/support/ScenarioSteps.h"

namespace parlex {
namespace {

namespace vk = platform::vk;
using testing::start_to_list;
using testkit::ProgramStage;

class SearchScenario : public ::testing::TestWithParam<Profile> {
protected:
    void SetUp() override {
        stage = std::make_unique<ProgramStage>(GetParam().screen);
        stage->add_contact(u"Anna", u"Petrova", u"+79161112233");
        stage->deliver(u"+79161112233", u"Shall we meet at the cafe near the station after work?",
                       ProgramStage::at(3, 2, 9), u"", true);
        stage->sent(u"+79161112233", u"Yes, the cafe at six.", ProgramStage::at(3, 2, 10));
        stage->deliver(u"+79161112233", u"Great, see you there!", ProgramStage::at(3, 2, 11), u"", true);
        stage->deliver(u"+14155550177", u"The new café on Main Street has excellent coffee", ProgramStage::at(3, 4, 9),
                       u"Bob", true);
        stage->deliver(u"+14155550199", u"Your code is 4711.", ProgramStage::at(3, 5, 8), u"MyBank", true);
    }

    // All presses come first, then one settle, so the states in between are never settled; times
    // of 0 only settles.
    void press(std::uint32_t key, int times = 1) {
        for (int i = 0; i < times; ++i)
            stage->key(key);
        stage->settle();
    }
    void type(std::u16string_view text) {
        stage->type(text);
        stage->settle();
    }
    ::testing::AssertionResult frame_matches(const std::string& state) {
        // The reference is named "search-<profile name>-<state>", for example
        // "search-240x320-find" on Small96.
        return test::ReferenceFrames::of_build().matches(stage->screen(),
                                                         std::string("search-") + GetParam().name + "-" + state);
    }
    // Opens the conversation's find bar through its menu, by keys.
    void open_find() {
        press(vk::f2);
        ASSERT_EQ(stage->forms().top(), &chat_form().menu());
        // Find is looked up by its caption, so the helper keeps working if the menu's order
        // changes; if the caption appears twice, the last one wins.
        const auto& entries = chat_form().menu().entries();
        int find = -1;
        for (std::size_t i = 0; i < entries.size(); ++i)
            if (entries[i].name == u"Find")
                find = static_cast<int>(i);
        ASSERT_GE(find, 0);
        // Home first, so the Down count starts from the top entry whatever was highlighted before.
        press(vk::home);
        press(vk::down, find);
        press(vk::enter);
        ASSERT_TRUE(chat_form().find_bar().is_open());
    }
    std::u16string find_count() {
        // A dynamic_cast to a reference throws std::bad_cast if find_count is not an
        // OldTextWidget.
        return dynamic_cast<OldTextWidget&>(chat_form().find_required_child(u"find_count")).caption();
    }

    FormMain* main() { return stage->controller().main_form(); }
    FormSearch& search() { return main()->search(); }
    FormChat& chat_form() { return main()->chat_form(); }

    std::unique_ptr<ProgramStage> stage;
};

TEST_P(SearchScenario, SearchAndFindWithKeysAlone) {
    start_to_list(*stage);
    // F1 on the chat list: the search, typing at once.
    press(vk::f1);
    ASSERT_EQ(stage->forms().top(), &search());
    ASSERT_TRUE(search().edit().active());
    type(u"caf");
    // Both "cafe" and "café" start with "caf", so Bob's chat and Anna's messages match. Bob's row
    // comes first.
    ASSERT_EQ(search().rows().size(), 3u);
    EXPECT_EQ(search().rows()[0].title, u"Bob");
    EXPECT_EQ(search().rows()[1].title, u"Anna Petrova");
    EXPECT_TRUE(frame_matches("results"));
    // The words are now "cafx", which nothing contains.
    type(u"x");
    EXPECT_TRUE(search().rows().empty());
    EXPECT_TRUE(frame_matches("none"));

    // Down into the rows, Enter on the second: Anna's conversation at it.
    press(vk::back);
    press(vk::down);
    EXPECT_FALSE(search().edit().active());
    press(vk::down);
    EXPECT_EQ(search().list().highlighted(), 1);
    // Only one frame runs here, not a settle, so the flash on the found message is still on when
    // it is checked. After 1600 ms it is gone and reads -1.
    stage->key(vk::enter);
    stage->frame();
    ASSERT_EQ(stage->forms().top(), &chat_form());
    EXPECT_EQ(chat_form().chat()->name, u"Anna Petrova");
    EXPECT_EQ(chat_form().flashed_message(), 1) << "the sent message, marked";
    stage->run_for(1600);
    stage->settle();
    EXPECT_EQ(chat_form().flashed_message(), -1);

    // Back: the search again; Back once more: the chat list.
    press(vk::escape);
    ASSERT_EQ(stage->forms().top(), &search());
    press(vk::escape);
    ASSERT_EQ(stage->forms().top(), main());

    // The conversation's menu: Find. Up goes to older matches, Down back.
    press(vk::down, 3);
    press(vk::enter);
    ASSERT_EQ(stage->forms().top(), &chat_form());
    ASSERT_EQ(chat_form().chat()->name, u"Anna Petrova");
    open_find();
    ASSERT_TRUE(chat_form().find_bar().edit().active());
    type(u"cafe");
    // Counting starts at the newest match: message 1, the sent "Yes, the cafe at six.", is "1 of
    // 2". Up moves to the older message 0, and a further Up stays there.
    EXPECT_EQ(find_count(), u"1 of 2");
    EXPECT_EQ(chat_form().find_bar().current_message(), 1);
    EXPECT_TRUE(frame_matches("find"));
    press(vk::up);
    EXPECT_EQ(find_count(), u"2 of 2");
    EXPECT_EQ(chat_form().find_bar().current_message(), 0);
    press(vk::up);
    EXPECT_EQ(find_count(), u"2 of 2") << "the oldest match is the end";
    press(vk::down);
    EXPECT_EQ(find_count(), u"1 of 2");

    // Back empties the words first, then closes the bar; then the chat.
    press(vk::back, 4);
    EXPECT_TRUE(chat_form().find_bar().is_open());
    EXPECT_EQ(chat_form().find_bar().edit().text(), u"");
    press(vk::back);
    EXPECT_FALSE(chat_form().find_bar().is_open());
    EXPECT_EQ(stage->forms().top(), &chat_form());
    press(vk::back);
    EXPECT_EQ(stage->forms().top(), main());
}

TEST_P(SearchScenario, TheDarkLookDrawsBothScreens) {
    // The Skin value is written before the start, so the program comes up in the dark look.
    stage->platform().registry().set(program_key, u"Skin", platform::RegistryValue::of_string(u"dark"));
    start_to_list(*stage);
    press(vk::f1);
    type(u"caf");
    EXPECT_TRUE(frame_matches("dark-results"));
    // As in the first test, the first Down only leaves the edit, so two Downs highlight row 1. The
    // 1600 ms wait lets the flash end before the find frame is compared.
    press(vk::down, 2);
    press(vk::enter);
    stage->run_for(1600);
    stage->settle();
    ASSERT_EQ(stage->forms().top(), &chat_form());
    open_find();
    type(u"cafe");
    EXPECT_TRUE(frame_matches("dark-find"));
}

// One instance runs for each screen profile, named by its test_name.
INSTANTIATE_TEST_SUITE_P(Profiles, SearchScenario, ::testing::ValuesIn(profiles),
                         [](const auto& info) { return std::string(info.param.test_name); });

}  // namespace
}  // namespace parlex
