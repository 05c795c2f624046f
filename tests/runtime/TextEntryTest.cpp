/*
 * Tests the native text box that Application opens when a text edit is attached. Attaching with
 * set_text_edit(&edit, true) leaves direct mode, creates a focused edit window and turns on the
 * backend's text input. Typed keys and characters then pass through translate and dispatch into
 * the FakeTextEdit, which records each changed text, each caret and what it painted. Detaching
 * with nullptr destroys the box, returns to direct mode and writes a registry preference. The
 * tests read the backend's last screen to check that the box's drawing reaches the display.
 */
#include <gtest/gtest.h>

#include "platform/MessageIds.h"
#include "platform/NativeEditBox.h"
#include "runtime/Application.h"
#include "runtime/NativeTextEdit.h"
#include "runtime/RegistryAccess.h"
#include "tests/runtime/FakeTextEdit.h"
#include "tests/support/TestDevice.h"

namespace parlex {
namespace {

namespace wm = platform::wm;

class TextEntryTest : public ::testing::Test {
protected:
    testing::TestDevice device;
    Application application{u"Parlex"};
    testing::FakeTextEdit edit;

    // This pump translates each message before dispatching it, so a key-down such as Back also
    // yields the character message the box acts on.
    void pump() {
        platform::Message message;
        while (device.windows().peek_message(message)) {
            device.windows().translate_message(message);
            device.windows().dispatch_message(message);
        }
    }
};

TEST_F(TextEntryTest, TheTextBoxTakesTypingAndReportsEachChange) {
    application.set_direct_mode(0);
    ASSERT_TRUE(application.engine().has_display());
    application.set_text_edit(&edit, true);
    EXPECT_FALSE(application.engine().has_display()) << "text entry draws through the paint path";
    platform::WindowHandle box = application.engine().native_edit_window();
    ASSERT_NE(box, platform::no_window);
    EXPECT_EQ(device.windows().focus(), box);
    EXPECT_TRUE(device.backend().text_input());
    // The fake edit's starting text is two units long, "Hi", as the first recorded change "Hi!"
    // shows, so the caret starts at 2.
    EXPECT_EQ(platform::NativeEditBox::caret(device.windows(), box), 2u) << "the caret starts at the end";

    auto& ws = device.windows();
    ws.input_character(u'!');
    ws.input_key(wm::key_down, platform::vk::home, false);
    // After Home the caret is at 0, so this letter goes in front. The following Back removes it
    // again, which makes three changes in all.
    ws.input_character(u'О');
    ws.input_key(wm::key_down, platform::vk::back, false);  // translated to a backspace character
    pump();
    ASSERT_EQ(edit.changes.size(), 3u);
    EXPECT_EQ(edit.changes[0], u"Hi!");
    EXPECT_EQ(edit.changes[1], u"ОHi!");
    EXPECT_EQ(edit.changes[2], u"Hi!");

    // The box draws itself over the frames of the window.
    platform::Message message;
    // Three more messages are taken and dispatched so the box gets to paint. The test then counts
    // dark pixels in a band 300 wide and 40 high, starting 600 pixels below the window's top.
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(ws.get_message(message));
        ws.dispatch_message(message);
    }
    platform::Rect window = ws.window_rect(application.window());
    const platform::Surface& screen = device.backend().last_screen();
    int dark = 0;
    for (int y = window.y + 600; y < window.y + 640; ++y)
        for (int x = 10; x < 310; ++x)
            dark += screen.pixel(x, y) < 0x8000;
    EXPECT_GT(dark, 20) << "the typed text is visible in the box";

    application.set_text_edit(nullptr, true);
    EXPECT_EQ(application.engine().native_edit_window(), platform::no_window);
    EXPECT_FALSE(ws.is_window(box));
    EXPECT_TRUE(application.engine().has_display()) << "back to direct mode";
    std::uint32_t preference = 7;
    // Detaching writes SIPPreference under the program's key; reading 0 over the seeded 7 shows
    // the value was written.
    EXPECT_TRUE(reg_read_dword(u"HKEY_CURRENT_USER\\Software\\Korva", u"SIPPreference", preference));
    EXPECT_EQ(preference, 0u);
}

TEST_F(TextEntryTest, TheCaretAndDeletionTakeAnEmojiWhole) {
    // Each emoji is a surrogate pair of two UTF-16 units, so the text is 6 units long: "a" at 0,
    // the first pair at 1–2, "b" at 3 and the second pair at 4–5.
    edit.text = u"a\U0001F600b\U0001F389";
    application.set_direct_mode(0);
    application.set_text_edit(&edit, true);
    platform::WindowHandle box = application.engine().native_edit_window();
    ASSERT_NE(box, platform::no_window);
    auto& ws = device.windows();
    auto caret = [&] { return platform::NativeEditBox::caret(ws, box); };
    struct Step {
        std::uint32_t key;
        std::size_t caret;
    };
    // From the end (6 units): over the pair, over "b", over the pair, over "a".
    const Step steps[] = {{platform::vk::left, 4}, {platform::vk::left, 3}, {platform::vk::left, 1},
                          {platform::vk::left, 0}, {platform::vk::right, 1}, {platform::vk::right, 3}};
    // Moving right from 0 goes over "a" to 1, then over the whole pair to 3, not to 2 in its
    // middle.
    for (const Step& step : steps) {
        ws.input_key(wm::key_down, step.key, false);
        pump();
        EXPECT_EQ(caret(), step.caret);
    }
    // With the caret at 3, Back removes both units of the first pair, leaving 4 units. End puts
    // the caret at 4 and Left puts it at 2, before the last pair, which Del removes, leaving "ab".
    ws.input_key(wm::key_down, platform::vk::back, false);  // the grinning face before the caret
    pump();
    ws.input_key(wm::key_down, platform::vk::end, false);
    ws.input_key(wm::key_down, platform::vk::left, false);
    ws.input_key(wm::key_down, platform::vk::del, false);  // the party popper after the caret
    pump();
    ASSERT_FALSE(edit.changes.empty());
    EXPECT_EQ(edit.changes.back(), u"ab");
    application.set_text_edit(nullptr, true);
}

TEST_F(TextEntryTest, TheTextBoxIsDrawnByItsEditOverTheEditsRectangle) {
    application.set_direct_mode(0);
    application.set_text_edit(&edit, true);
    auto& ws = device.windows();
    platform::WindowHandle box = application.engine().native_edit_window();
    ASSERT_NE(box, platform::no_window);
    // Holding Shift while pressing Left selects the last letter from the end. The caret reported
    // to the edit is therefore 1, and the typed "o" replaces "i".
    ws.input_key(wm::key_down, platform::vk::shift, false);
    ws.input_key(wm::key_down, platform::vk::left, false);  // selects the "i"
    ws.input_key(wm::key_up, platform::vk::shift, false);
    pump();
    ASSERT_FALSE(edit.carets.empty()) << "the edit follows the box's caret";
    EXPECT_EQ(edit.carets.back(), 1u);
    ws.input_character(u'o');  // takes the selection's place
    pump();
    ASSERT_FALSE(edit.changes.empty());
    EXPECT_EQ(edit.changes.back(), u"Ho");

    // Without focus the box is still drawn, by its edit, with no caret.
    ws.set_focus(application.window());
    pump();
    // Focus has moved to the application window. Invalidating it forces a repaint, in which the
    // edit itself draws the box's content with no caret.
    ws.invalidate(application.window());
    platform::Message message;
    ASSERT_TRUE(ws.get_message(message));
    ws.dispatch_message(message);

    platform::Rect window = ws.window_rect(application.window());
    // native_rect is relative to the window, so the window's origin is added before comparing it
    // with the painted rectangle in screen coordinates.
    platform::Rect rect = edit.native_rect();
    rect.x += window.x;
    rect.y += window.y;
    EXPECT_EQ(edit.painted, rect) << "the box stands exactly over its edit";
    EXPECT_EQ(edit.painted_text, u"Ho");
    // The "o" replaced the selection, so caret and anchor both sit at 2, the end of "Ho", with
    // nothing selected.
    EXPECT_EQ(edit.content.caret, 2u);
    EXPECT_EQ(edit.content.anchor, 2u);
    EXPECT_FALSE(edit.content.focused);
    const platform::Surface& screen = device.backend().last_screen();
    int ink = 0;
    for (int y = rect.y; y < rect.bottom(); ++y)
        for (int x = rect.x; x < rect.right(); ++x)
            ink += screen.pixel(x, y) == edit.native_text_colour();
    // Every pixel in the rectangle that has the edit's text colour is counted. The total must
    // equal 2 * 4 * 8, so the screen shows the edit's drawing and no other ink of that colour
    // there.
    EXPECT_EQ(ink, 2 * 4 * 8) << "what the edit drew is what the screen shows";
    application.set_text_edit(nullptr, true);
}

}  // namespace
}  // namespace parlex
