/*
 * Checks the contacts screen over three stored contacts in its two modes. In Recipients mode a tap
 * marks or unmarks numbers in the model's number list, and Back hands the change on. In PickOne
 * mode a tap or a typed number goes to the receiver and the screen closes. show() creates a new
 * screen each time and puts it on the stack. The helpers tap rows by number, read back the marked
 * entries and send Back as a press followed by a release.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "messaging/model/Chat.h"
#include "messaging/model/ChatModel.h"
#include "screens/ContactPickReceiver.h"
#include "screens/FormContacts.h"
#include "skin/forms/FormStack.h"
#include "skin/text/EditWidget.h"
#include "skin/widgets/ButtonWidget.h"
#include "skin/widgets/VlistWidget.h"
#include "tests/screens/ScreenTestContext.h"

namespace parlex {
namespace {

using testing::ScreenTestContext;

const std::u16string alice = u"+14155550132";
const std::u16string bob = u"+14155550177";
const std::u16string carol = u"+14155550199";

// Keeps what the contacts screen hands on.
class Receiver final : public ContactPickReceiver {
public:
    // Only the number of a picked entry is kept, in the order picks arrive.
    void pick_contact(const PhoneEntry& entry) override { picked.push_back(entry.number); }
    void recipients_changed() override { ++recipient_changes; }

    std::vector<std::u16string> picked;
    int recipient_changes = 0;
};

// The contacts screen on a context of its own, over three contacts, for a
// conversation with Alice when there is one.
class FormContactsTest : public ::testing::Test {
protected:
    FormContactsTest() {
        world.add_contact(u"Alice", u"Morgan", alice);
        world.add_contact(u"Bob", u"Lee", bob);
        world.add_contact(u"Carol", u"Diaz", carol);
    }
    void show(ContactsMode mode) {
        contacts = std::make_unique<FormContacts>(world.context(), world.skin(), receiver);
        contacts->set_mode(mode);
        world.forms().show_form(*contacts, false);
        world.draw();
    }
    // Taps the row of the number's entry.
    void tap_row(const std::u16string& number) {
        // Searches only the rows currently visible after filtering and clicks the first one whose
        // entry has that number.
        for (int row = 0; row < static_cast<int>(contacts->visible().size()); ++row)
            if (contacts->visible_entry(row)->number == number) {
                contacts->item_clicked(contacts->list(), row);
                return;
            }
        // The failure does not stop the test, so the assertions that follow still run.
        ADD_FAILURE() << "no row for the number";
    }
    std::vector<std::u16string> recipients() {
        std::vector<std::u16string> numbers;
        for (const PhoneEntry& entry : world.model().marked_entries())
            numbers.push_back(entry.number);
        return numbers;
    }
    // Back pressed and released; true when the screen took both.
    bool back() {
        // The release is sent even when the press was not taken, and the result is true only when
        // both were.
        bool pressed = contacts->key_event(KeyEvent{KeyCode::Backspace, 1});
        return contacts->key_event(KeyEvent{KeyCode::Backspace, 0}) && pressed;
    }

    ScreenTestContext world;
    Receiver receiver;
    std::unique_ptr<FormContacts> contacts;
};

TEST_F(FormContactsTest, ATapMarksOrUnmarksARecipientButTheConversationsOwnNumberStays) {
    // Marking Alice's key first makes her number the screen's own key, which it keeps marked.
    world.model().set_marked_key(chat_key(alice));
    show(ContactsMode::Recipients);
    ASSERT_EQ(contacts->visible().size(), 3u);
    EXPECT_EQ(contacts->own_key(), chat_key(alice));

    tap_row(bob);
    EXPECT_EQ(recipients(), (std::vector<std::u16string>{alice, bob}));
    tap_row(alice);
    // The second tap on Alice changes nothing, while a second tap on Bob unmarks him.
    EXPECT_EQ(recipients(), (std::vector<std::u16string>{alice, bob})) << "the own number cannot be unmarked";
    tap_row(bob);
    EXPECT_EQ(recipients(), std::vector<std::u16string>{alice});
    EXPECT_TRUE(receiver.picked.empty()) << "marking picks nobody";
    EXPECT_EQ(world.forms().top(), contacts.get()) << "the screen stays for more";
}

TEST_F(FormContactsTest, ATypedNumberJoinsTheRecipientsOnTopAndTheFilterEmpties) {
    world.model().set_marked_key(chat_key(alice));
    show(ContactsMode::Recipients);
    EXPECT_FALSE(contacts->action_button().visible());
    // The typed text matches no contact and so empties the list, and a number-like text shows the
    // action button.
    contacts->edit().set_text(u"+1 555 0100");
    EXPECT_TRUE(contacts->visible().empty()) << "no contact has that number";
    EXPECT_TRUE(contacts->action_button().visible()) << "a dialable text offers its button";

    contacts->clicked(contacts->action_button(), Point{});
    // The typed number joins the recipients as typed and is placed before Alice.
    EXPECT_EQ(recipients(), (std::vector<std::u16string>{u"+1 555 0100", alice}));
    EXPECT_TRUE(world.model().number_list()[0].marked) << "the marked entries come first";
    EXPECT_TRUE(world.model().number_list()[1].marked);
    EXPECT_EQ(contacts->filter_text(), u"");
    EXPECT_FALSE(contacts->action_button().visible());
    // With the filter emptied, the list shows the three contacts plus the typed number.
    EXPECT_EQ(contacts->visible().size(), 4u);
}

TEST_F(FormContactsTest, BackClosesTheScreenAndOnlyTheRecipientsAreHandedOn) {
    for (ContactsMode mode : {ContactsMode::Recipients, ContactsMode::PickOne}) {
        // The mode is traced as an int because the enum has no printer here.
        SCOPED_TRACE(static_cast<int>(mode));
        receiver.recipient_changes = 0;
        // A pending text is set before every show so that each pass can check it was dropped.
        world.model().set_pending_text(u"forwarded");
        show(mode);
        EXPECT_TRUE(back()) << "Back is taken, pressed and released";
        EXPECT_FALSE(world.forms().contains(*contacts));
        // Only Recipients mode reports a recipient change on Back; PickOne reports nothing.
        EXPECT_EQ(receiver.recipient_changes, mode == ContactsMode::Recipients ? 1 : 0);
        EXPECT_EQ(world.model().pending_text(), u"") << "a text waiting for a contact is dropped";
        EXPECT_TRUE(receiver.picked.empty());
    }
}

TEST_F(FormContactsTest, APickedContactOrTypedNumberGoesToTheReceiverAndTheScreenCloses) {
    show(ContactsMode::PickOne);
    tap_row(carol);
    EXPECT_EQ(receiver.picked, std::vector<std::u16string>{carol});
    EXPECT_FALSE(world.forms().contains(*contacts));

    // A fresh screen replaces the closed one, and the picked vector still holds Carol.
    show(ContactsMode::PickOne);
    contacts->edit().set_text(u"555 0100");
    contacts->clicked(contacts->action_button(), Point{});
    EXPECT_EQ(receiver.picked, (std::vector<std::u16string>{carol, u"555 0100"}));
    EXPECT_FALSE(world.forms().contains(*contacts));
    // Neither the tap nor the typed number marks any entry.
    EXPECT_TRUE(world.model().marked_entries().empty()) << "a pick marks nobody";
}

}  // namespace
}  // namespace parlex
