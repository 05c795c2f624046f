/*
 * Imports a phone backup holding two multimedia messages, one received and one sent, into a staged
 * device's store, then starts the program on each screen profile and opens the one chat. The sent
 * message must show its attachments as chips under its text, mark the other recipients above it,
 * and match the reference frame named after the profile. SetUp writes the backup to a file in the
 * stage's root and imports it under the database lock before the test calls start_to_list, so the
 * first load already reads the imported messages.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "app/MainController.h"
#include "messaging/model/ChatModel.h"
#include "messaging/store/SmsBackup.h"
#include "platform/DatabaseLock.h"
#include "screens/FormChat.h"
#include "screens/FormMain.h"
#include "screens/SMSItem.h"
#include "skin/forms/FormStack.h"
#include "skin/widgets/ButtonWidget.h"
#include "skin/widgets/VlistWidget.h"
#include "testkit/ProgramStage.h"
#include "tests/screens/ScreenProfiles.h"
#include "tests/skin/scenario/ReferenceFrames.h"
#include "tests/support/ScenarioSteps.h"

namespace parlex {
namespace {

using testing::start_to_list;
using testkit::ProgramStage;

// This is the same number the backup uses for Anna's messages, so both messages land in her chat
// and are named from her contact.
const std::u16string anna = u"+79121234567";

// 183 KiB of a photo and 20 KiB of a voice note, as base64 of zeros.
std::string zeros_base64(std::size_t bytes) { return std::string(bytes / 3 * 4, 'A'); }

// Anna's photo with a line of text, and the user's answer to Anna, a
// number without a contact and Boris in copy, with a voice note and a card.
std::string backup() {
    // Part sizes are given as byte counts. zeros_base64 makes 4 characters for every 3 bytes, so
    // 186000 bytes become 248000 'A's and 20400 become 27200.
    return "<?xml version='1.0' encoding='UTF-8' standalone='yes' ?>\n<smses count=\"2\">\n"
           "  <mms date=\"1709632800000\" msg_box=\"1\" read=\"1\" address=\"+79121234567\" m_type=\"132\">\n"
           "    <parts>\n"
           "      <part seq=\"0\" ct=\"image/jpeg\" name=\"photo.jpg\" text=\"null\" data=\"" +
           zeros_base64(186000) + "\" />\n"
           "      <part seq=\"1\" ct=\"text/plain\" name=\"null\" text=\"The view from the top!\" />\n"
           "    </parts>\n"
           "    <addrs><addr address=\"+79121234567\" type=\"137\" charset=\"106\" /></addrs>\n"
           "  </mms>\n"
           "  <mms date=\"1709633100000\" msg_box=\"2\" read=\"1\" address=\"+79121234567\" m_type=\"128\">\n"
           "    <parts>\n"
           "      <part seq=\"0\" ct=\"text/plain\" name=\"null\" text=\"Wonderful! Here is the plan.\" />\n"
           "      <part seq=\"1\" ct=\"audio/amr\" name=\"voice note.amr\" text=\"null\" data=\"" +
           zeros_base64(20400) + "\" />\n"
           "      <part seq=\"2\" ct=\"text/x-vcard\" name=\"Guide.vcf\" text=\"null\""
           " data=\"QkVHSU46VkNBUkQNCkVORDpWQ0FSRA0K\" />\n"
           "    </parts>\n"
           "    <addrs>\n"
           "      <addr address=\"+79121234567\" type=\"151\" charset=\"106\" />\n"
           "      <addr address=\"+79125550123\" type=\"151\" charset=\"106\" />\n"
           "      <addr address=\"+79161112233\" type=\"130\" charset=\"106\" />\n"
           "    </addrs>\n"
           "  </mms>\n"
           "</smses>\n";
}

// The program on a device that imported the backup, with Anna and Boris
// among the contacts.
class MmsScenario : public ::testing::TestWithParam<Profile> {
protected:
    void SetUp() override {
        stage = std::make_unique<ProgramStage>(GetParam().screen);
        stage->add_contact(u"Anna", u"Petrova", anna);
        stage->add_contact(u"Boris", u"Orlov", u"+79161112233");
        auto path = stage->root() / "in.xml";
        // The unnamed stream is flushed and closed at the end of this statement, before the import
        // opens the file.
        std::ofstream(path) << backup();
        // The lock is held until SetUp returns, which covers the whole import.
        platform::DatabaseLock lock(stage->platform().database());
        auto imported = SmsBackup::import_file(stage->platform().database().sqlite(), path.string());
        // On failure the importer's error text is printed beside the assertion.
        ASSERT_TRUE(imported) << imported.error();
    }

    FormMain* main() { return stage->controller().main_form(); }
    FormChat& chat_form() { return main()->chat_form(); }
    ::testing::AssertionResult frame_matches(const std::string& state) {
        return test::ReferenceFrames::of_build().matches(stage->screen(),
                                                         std::string("mms-") + GetParam().name + "-" + state);
    }

    std::unique_ptr<ProgramStage> stage;
};

TEST_P(MmsScenario, TheConversationShowsChipsUnderTheTextsAndTheOtherRecipientsAbove) {
    start_to_list(*stage);
    // The sent message has three recipients, yet it must not start a chat of its own.
    ASSERT_EQ(stage->controller().model()->chat_count(), 1) << "the group message stays in Anna's chat";
    // Taps the row whose model index is 0, the only chat, among the rows created.
    for (ListItem* item : main()->list().items())
        if (item->index() == 0)
            stage->tap(*item);
    stage->settle();
    ASSERT_EQ(stage->forms().top(), &chat_form());
    ASSERT_EQ(chat_form().list().items().size(), 2u);
    // The list holds the messages oldest first, so the sent reply is item 1.
    auto* sent = dynamic_cast<SMSItem*>(chat_form().list().items()[1]);
    ASSERT_NE(sent, nullptr);
    // The text part becomes the bubble's body. Only the voice note and the card become chips.
    EXPECT_EQ(sent->chips().size(), 2u);
    EXPECT_TRUE(sent->find_required_child(u"also").visible());
    EXPECT_TRUE(frame_matches("conversation"));
}

// Each instance is named from the profile's test name, so gtest output shows which screen failed.
INSTANTIATE_TEST_SUITE_P(Profiles, MmsScenario, ::testing::ValuesIn(profiles),
                         [](const ::testing::TestParamInfo<Profile>& info) { return info.param.test_name; });

}  // namespace
}  // namespace parlex
