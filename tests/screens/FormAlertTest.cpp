/*
 * Checks the new-message alert form, built on the context's form stack with the alert skin and a
 * receiver that records every button the alert reports. The fixture stores a contact and delivers
 * two messages: one from that contact's number written without its formatting, and one from a
 * number that no contact has. The first test fills the alert from each chat's newest message and
 * checks its title, text and view action. The second clicks each button in turn and checks which
 * button was reported and that the alert left the stack.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "messaging/model/Chat.h"
#include "messaging/model/ChatModel.h"
#include "messaging/store/SmsRecord.h"
#include "platform/Unicode.h"
#include "screens/FormAlert.h"
#include "skin/forms/FormStack.h"
#include "skin/tree/RequiredChild.h"
#include "skin/widgets/ButtonWidget.h"
#include "tests/screens/ScreenTestContext.h"

namespace parlex {
namespace {

using testing::ScreenTestContext;

// Keeps each reported button in the order it arrived, so a test reads the latest one from the
// back.
class Receiver final : public AlertResultReceiver {
public:
    void alert_result(AlertButton button) override { buttons.push_back(button); }
    std::vector<AlertButton> buttons;
};

// The new-message alert on the alert skin, on a context of its own, over a
// message from a contact (the number written otherwise) and one from a
// number of no contact.
class FormAlertTest : public ::testing::Test {
protected:
    FormAlertTest() {
        ScreenTestContext::load_skin(skin, u"%app_path%/skins/bin/default_alert.skin");
        world.add_contact(u"Alice", u"Morgan", u"+1 (415) 555-0132");
        // The contact's number is "+1 (415) 555-0132" and this one is "4155550132", so matching it
        // to the contact cannot rely on comparing the strings as written.
        world.deliver(u"4155550132", u"Lunch?", ScreenTestContext::at(10));
        world.deliver(u"+14155550177", u"Hi", ScreenTestContext::at(11));
    }
    // The newest message from the number, as the update hands it to the alert.
    SmsRecord& newest(const std::u16string& number) {
        // The optional from find_chat is dereferenced without a check, so only numbers delivered
        // in the constructor may be passed here.
        Chat& chat = world.model().chat(*world.model().find_chat(chat_key(number)));
        // The last message must pass ensure_read on the model's session before it is handed on. A
        // failure is reported but does not stop the test, and the record is still returned.
        EXPECT_TRUE(ensure_read(world.model().session(), chat.messages.back()));
        return chat.messages.back();
    }

    ScreenTestContext world;
    Properties skin;
    Receiver receiver;
};

TEST_F(FormAlertTest, TheTitleIsTheContactOfTheSameLastSevenDigitsElseTheSender) {
    FormAlert alert(world.forms(), skin, receiver);
    struct Case {
        std::u16string number;
        std::u16string title;
        std::u16string message;
    };
    // The first number gets the contact's full name as its title. The second has no contact, so
    // its title is the number exactly as it was delivered.
    const Case cases[] = {
        {u"4155550132", u"Alice Morgan", u"Lunch?"},
        {u"+14155550177", u"+14155550177", u"Hi"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(platform::utf16_to_utf8(c.number));
        alert.fill_alert(newest(c.number), world.model().contact_store());
        EXPECT_EQ(alert.title(), c.title);
        EXPECT_EQ(alert.message(), c.message);
        // The action is "open:" followed by the delivered number, not the contact's formatted
        // number.
        EXPECT_EQ(alert.view_action(), u"open:" + c.number) << "the view opens the sender's chat";
    }
}

TEST_F(FormAlertTest, AButtonIsReportedAndTheAlertCloses) {
    FormAlert alert(world.forms(), skin, receiver);
    alert.fill_alert(newest(u"4155550132"), world.model().contact_store());
    struct Case {
        const char16_t* id;
        AlertButton button;
    };
    // The view button reports View and the cancel button reports Dismiss, and the same filled
    // alert is used for both.
    for (const Case& c : {Case{u"btnView", AlertButton::View}, Case{u"btnCancel", AlertButton::Dismiss}}) {
        SCOPED_TRACE(platform::utf16_to_utf8(c.id));
        // The form is shown again on each pass because the previous click closed it.
        world.forms().show_form(alert, true);
        auto& button = required_child<ButtonWidget>(alert, c.id);
        alert.clicked(button, Point{});
        // A fatal assertion here keeps back() from being read on an empty vector.
        ASSERT_FALSE(receiver.buttons.empty());
        EXPECT_EQ(receiver.buttons.back(), c.button);
        EXPECT_FALSE(world.forms().contains(alert));
    }
}

}  // namespace
}  // namespace parlex
