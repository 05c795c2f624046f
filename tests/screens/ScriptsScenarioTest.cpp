// Messages from Arabic, Hebrew and Hindi speakers and with emoji sequences,
// as the chat list, a conversation and the alert show them: letters joined
// and in reading order, right-to-left lines from the right, conjuncts
// formed, a family, a flag, a skin tone and a keycap each one emoji.

#include <gtest/gtest.h>

#include "app/MainController.h"
#include "messaging/model/ChatModel.h"
#include "runtime/Application.h"
#include "screens/FormAlert.h"
#include "screens/FormChat.h"
#include "screens/FormMain.h"
#include "skin/forms/FormStack.h"
#include "skin/widgets/VlistWidget.h"
#include "testkit/ProgramStage.h"
#include "tests/screens/ScreenProfiles.h"
#include "tests/skin/scenario/ReferenceFrames.h"
#include "tests/support/ScenarioSteps.h"

namespace parlex {
namespace {

using testing::start_to_list;
using testkit::ProgramStage;

const std::u16string layla = u"+971501234567";
const std::u16string noa = u"+972529876543";
const std::u16string omar = u"+966551112233";
const std::u16string priya = u"+919812345678";
const std::u16string arabic = u"مرحبا كيف حالك؟";
const std::u16string hebrew = u"שלום, מה שלומך? נפגש ב-12:30 ליד Cafe Noir";
const std::u16string hindi = u"नमस्ते, आप कैसे हैं?";
const std::u16string arabic_long = u"مرحبا! هل ستأتي إلى العشاء الليلة مع العائلة والأصدقاء؟";
const std::u16string emoji = u"👨‍👩‍👧 🇺🇦 👍🏽 1️⃣ see you!";

// The program on a device with a conversation in every script with Layla,
// and chats with Noa in Hebrew, Omar in Arabic too long for its row and
// Priya in Hindi.
class ScriptsScenario : public ::testing::TestWithParam<Profile> {
protected:
    void SetUp() override {
        stage = std::make_unique<ProgramStage>(GetParam().screen);
        stage->add_contact(u"Layla", u"Haddad", layla);
        stage->deliver(layla, arabic, ProgramStage::at(3, 5, 10), u"", true);
        stage->sent(layla, u"Fine, thanks! And you? 👍🏽", ProgramStage::at(3, 5, 10, 2));
        stage->deliver(layla, hebrew, ProgramStage::at(3, 5, 10, 4), u"", true);
        stage->deliver(layla, hindi, ProgramStage::at(3, 5, 10, 6), u"", true);
        stage->sent(layla, emoji, ProgramStage::at(3, 5, 10, 8));
        stage->deliver(noa, hebrew, ProgramStage::at(3, 4, 9), u"Noa");
        stage->deliver(omar, arabic_long, ProgramStage::at(3, 3, 12), u"Omar");
        stage->deliver(priya, hindi, ProgramStage::at(3, 3, 9), u"Priya");
    }

    FormMain* main() { return stage->controller().main_form(); }
    ChatModel& model() { return *stage->controller().model(); }
    ::testing::AssertionResult frame_matches(const std::string& state) {
        return test::ReferenceFrames::of_build().matches(stage->screen(),
                                                         std::string("scripts-") + GetParam().name + "-" + state);
    }

    std::unique_ptr<ProgramStage> stage;
};

TEST_P(ScriptsScenario, TheChatListShowsEveryScriptReadable) {
    start_to_list(*stage);
    EXPECT_EQ(main()->list().count(), 4);
    EXPECT_TRUE(frame_matches("list"));
}

TEST_P(ScriptsScenario, TheConversationShowsEveryScriptReadable) {
    start_to_list(*stage);
    std::optional<int> position = model().find_chat(u"1234567");
    ASSERT_TRUE(position);
    for (ListItem* item : main()->list().items())
        if (item->index() == *position)
            stage->tap(*item);
    stage->settle();
    ASSERT_EQ(stage->forms().top(), &main()->chat_form());
    EXPECT_TRUE(frame_matches("conversation"));
}

TEST_P(ScriptsScenario, TheAlertShowsAnArabicMessageFromTheRight) {
    start_to_list(*stage);
    stage->application().minimise();
    stage->frame();
    stage->deliver(layla, arabic_long, ProgramStage::at(3, 6, 8));
    stage->run_for(1100);
    stage->settle();
    FormAlert* alert = stage->controller().alert();
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(stage->forms().top(), alert);
    EXPECT_TRUE(frame_matches("alert"));
}

INSTANTIATE_TEST_SUITE_P(Profiles, ScriptsScenario, ::testing::ValuesIn(profiles),
                         [](const auto& info) { return std::string(info.param.test_name); });

}  // namespace
}  // namespace parlex
