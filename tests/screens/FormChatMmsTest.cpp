/*
 * Checks how the conversation screen shows multimedia messages imported from an XML backup:
 * attachment chips under the text, the line naming a group message's other recipients, and opening
 * a part. SetUp writes the backup under the device root and imports it into the database while
 * holding the database lock, then shows the main screen. Each test opens one chat through the main
 * screen and works on the single item it lists. An opened part is checked through the service
 * requests the context records and through the bytes written into the device's Temp folder. A
 * separate test checks the size texts.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "messaging/model/ChatModel.h"
#include "messaging/store/SmsBackup.h"
#include "platform/DatabaseLock.h"
#include "platform/HostFile.h"
#include "platform/Unicode.h"
#include "screens/FormChat.h"
#include "screens/FormMain.h"
#include "screens/SMSItem.h"
#include "skin/forms/FormStack.h"
#include "skin/forms/Menu.h"
#include "skin/widgets/ButtonWidget.h"
#include "skin/widgets/OldTextWidget.h"
#include "skin/widgets/VlistWidget.h"
#include "tests/screens/ScreenTestContext.h"

namespace parlex {
namespace {

using testing::ScreenTestContext;

// A photo's bytes, zeros and 0xFF among them; the card is "BEGIN:VCARD\r\nEND:VCARD\r\n".
const std::string photo_base64 = "cGhvdG8gYnl0ZXMgAAEC/w==";
// The length is given explicitly because the literal holds a zero byte, and building the string
// from the bare character pointer would stop there.
const std::string photo_bytes = std::string("photo bytes \0\1\2\xFF", 16);

// Ann's photo with a line of text, and a message the user sent to Bob and
// Carol with Dan in copy, holding a contact card.
std::string backup() {
    // Two mms records. The first comes from one address and holds a smil part, an image part
    // carrying photo_base64 and a text part. The second has two addresses joined by "~" in its
    // address attribute and lists a third address only under addrs; it holds a text part and a
    // card part.
    return "<?xml version='1.0' encoding='UTF-8' standalone='yes' ?>\n<smses count=\"2\">\n"
           "  <mms date=\"1714550520000\" msg_box=\"1\" read=\"1\" address=\"+15550002\" m_type=\"132\">\n"
           "    <parts>\n"
           "      <part seq=\"-1\" ct=\"application/smil\" name=\"null\" text=\"&lt;smil/&gt;\" />\n"
           "      <part seq=\"0\" ct=\"image/jpeg\" name=\"photo.jpg\" text=\"null\" data=\"" + photo_base64 + "\" />\n"
           "      <part seq=\"1\" ct=\"text/plain\" name=\"null\" text=\"Look at this\" />\n"
           "    </parts>\n"
           "    <addrs><addr address=\"+15550002\" type=\"137\" charset=\"106\" /></addrs>\n"
           "  </mms>\n"
           "  <mms date=\"1714550580000\" msg_box=\"2\" read=\"1\" address=\"+15550003~+15550004\" m_type=\"128\">\n"
           "    <parts>\n"
           "      <part seq=\"0\" ct=\"text/plain\" name=\"null\" text=\"Hello all\" />\n"
           "      <part seq=\"1\" ct=\"text/x-vcard\" name=\"card.vcf\" text=\"null\""
           " data=\"QkVHSU46VkNBUkQNCkVORDpWQ0FSRA0K\" />\n"
           "    </parts>\n"
           "    <addrs>\n"
           "      <addr address=\"+15550003\" type=\"151\" charset=\"106\" />\n"
           "      <addr address=\"+15550004\" type=\"151\" charset=\"106\" />\n"
           "      <addr address=\"+15550005\" type=\"130\" charset=\"106\" />\n"
           "    </addrs>\n"
           "  </mms>\n"
           "</smses>\n";
}

// The conversation screen on a device that imported the backup, with Dan
// among the contacts.
class FormChatMmsTest : public ::testing::Test {
protected:
    void SetUp() override {
        world.add_contact(u"Dan", u"Reed", u"+15550005");
        // The backup is written to a real file under the device root because import_file reads it
        // from a path.
        auto path = world.device().device().root() / "in.xml";
        std::ofstream(path) << backup();
        {
            // The scope releases the lock before the main screen is created.
            platform::DatabaseLock lock(world.device().database());
            auto imported = SmsBackup::import_file(world.device().database().sqlite(), path.string());
            // A fatal assertion in SetUp skips the test body, and the import's error text is
            // printed.
            ASSERT_TRUE(imported) << imported.error();
        }
        main = std::make_unique<FormMain>(world.context(), world.skin());
        world.forms().show_form(*main, false);
    }
    // Opens the chat of the number and gives its only message's item.
    SMSItem& open(std::u16string_view number) {
        // value_or(0) keeps the calls below defined when the chat is missing; the expectation
        // above has already failed in that case.
        std::optional<int> position = world.model().find_chat(chat_key(number));
        EXPECT_TRUE(position);
        main->open_chat(world.model().chat(position.value_or(0)));
        world.draw();
        // Each backup message ends up in a chat of its own, so the opened chat lists exactly one
        // item.
        EXPECT_EQ(chat().list().items().size(), 1u);
        return dynamic_cast<SMSItem&>(*chat().list().items().at(0));
    }
    FormChat& chat() { return main->chat_form(); }
    std::u16string label(ButtonWidget& chip) {
        // A chip's text lives in its child named "label", which must be an old-style text widget.
        return dynamic_cast<OldTextWidget&>(chip.find_required_child(u"label")).caption();
    }
    std::string temp_file(const std::string& name) {
        auto bytes = platform::HostFile::read_all(world.device().device().root() / "Temp" / name);
        EXPECT_TRUE(bytes) << bytes.error();
        // On a failed read this returns an empty string, so the byte comparison fails instead of
        // dereferencing an error.
        return bytes ? *bytes : std::string();
    }

    ScreenTestContext world;
    std::unique_ptr<FormMain> main;
};

// A chip under the text names the part, its size and its kind, and the
// bubble grows around it above the time.
TEST_F(FormChatMmsTest, AChipUnderTheTextShowsThePartAndTheBubbleHoldsIt) {
    SMSItem& item = open(u"+15550002");
    ASSERT_EQ(item.chips().size(), 1u);
    ButtonWidget& chip = *item.chips()[0];
    // The name and size are joined by a middle dot. photo_bytes is 16 bytes, which is under 1024,
    // so the size stays in bytes.
    EXPECT_EQ(label(chip), u"photo.jpg \u00B7 16 B");
    // The chip holds one icon child for each kind, and only the one for the part's kind is
    // visible.
    for (const char16_t* icon : {u"image", u"audio", u"video", u"card", u"other"})
        EXPECT_EQ(chip.find_required_child(icon).visible(), std::u16string_view(icon) == u"image")
            << platform::utf16_to_utf8(icon);
    Widget& look = *item.shown_look();
    Widget& body = look.find_required_child(u"body");
    Widget& bubble = look.find_required_child(u"bubble");
    Widget& time = look.find_required_child(u"time");
    // The chip must start below the bottom of the body text, end above the time, and stay within
    // the bubble's right edge.
    EXPECT_GE(chip.position().y, body.position().y + body.size().height);
    EXPECT_LE(chip.position().y + chip.size().height, time.position().y);
    EXPECT_LE(chip.position().x + chip.size().width, bubble.position().x + bubble.size().width);
    EXPECT_GT(chip.size().width, 0);
    EXPECT_FALSE(item.find_required_child(u"also").visible()) << "a received message names nobody else";
}

TEST_F(FormChatMmsTest, AGroupMessageShowsOnceNamingTheOtherRecipientsAsTheChatsDo) {
    // The group message makes no chat for the other recipients; it appears only in the chat of the
    // first address.
    EXPECT_FALSE(world.model().find_chat(chat_key(u"+15550004")));
    EXPECT_FALSE(world.model().find_chat(chat_key(u"+15550005")));
    SMSItem& item = open(u"+15550003");
    Widget& also = item.find_required_child(u"also");
    EXPECT_TRUE(also.visible());
    EXPECT_EQ(dynamic_cast<OldTextWidget&>(also).caption(),
              world.skin().lookup_text(u"AlsoTo") + u" +15550004, Dan Reed");
    // The recipients line sits wholly above the message's bubble look.
    EXPECT_LE(also.position().y + also.size().height, item.shown_look()->position().y);
    ASSERT_EQ(item.chips().size(), 1u);
    // The card part is 24 bytes long, which is under 1024, so its size is shown in bytes.
    EXPECT_EQ(label(*item.chips()[0]), u"card.vcf \u00B7 24 B");
    EXPECT_TRUE(item.chips()[0]->find_required_child(u"card").visible());
}

TEST_F(FormChatMmsTest, ATappedChipOrTheMenuWritesThePartToTempAndOpensIt) {
    SMSItem& item = open(u"+15550002");
    ButtonWidget& chip = *item.chips().at(0);
    // The click is sent through the chip's listener, which is the path a tap takes.
    chip.button_listener()->clicked(chip, Point{});
    EXPECT_EQ(world.services().asked,
              (std::vector<std::u16string>{u"mark_external", u"execute \\Temp\\photo.jpg "}));
    EXPECT_EQ(temp_file("photo.jpg"), photo_bytes);

    // By keys: the message's menu has the entry.
    world.services().asked.clear();
    // Clicking the list item opens the message's menu. The entry's command name carries the chip's
    // index, 0.
    chat().item_clicked(chat().list(), 0);
    const std::vector<MenuEntry>& entries = chat().menu().entries();
    ASSERT_FALSE(entries.empty());
    EXPECT_EQ(entries[0].name, u"OpenAttachment 0");
    EXPECT_EQ(entries[0].text, world.skin().lookup_text(u"OpenAttachment"));
    chat().menu().item_clicked(0);
    EXPECT_EQ(world.services().asked,
              (std::vector<std::u16string>{u"mark_external", u"execute \\Temp\\photo (2).jpg "}));
    EXPECT_EQ(temp_file("photo (2).jpg"), photo_bytes);
}

TEST(SizeTextTest, SizesAreInTheLanguagesUnits) {
    ScreenTestContext world;
    struct Case {
        std::int64_t bytes;
        std::u16string text;
    };
    const Case cases[] = {
        {0, u"0 B"}, {1023, u"1023 B"}, {1024, u"1 KB"}, {186000, u"182 KB"},
        {1024 * 1024, u"1.0 MB"}, {1400000, u"1.4 MB"}, {30 * 1024 * 1024, u"30 MB"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SMSItem::size_text(world.skin(), c.bytes), c.text) << c.bytes;
}

}  // namespace
}  // namespace parlex
