// A reply written through the real SDL window: a chat row is tapped, a
// reply typed on the keyboard and sent with the button; the message must
// reach the device's store.

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "tests/smoke/WindowSession.h"

namespace parlex::test {
namespace {

using namespace std::chrono_literals;

constexpr int edit_x = 90, edit_y = 295;

// The send button's centre: while typing, the soft-key bar takes the
// bottom of the screen and the composer moves up above it. The button is
// the lowest blue run at its column (sent bubbles above are blue too);
// -1 when none shows.
int send_button_y(const Frame& f) {
    int bottom = f.height - 1;
    while (bottom > f.height / 2 && !f.blue(205, bottom))
        --bottom;
    int top = bottom;
    while (top > 0 && f.blue(205, top - 1))
        --top;
    return bottom > f.height / 2 ? (top + bottom) / 2 : -1;
}
constexpr int send_x = 215;

TEST(WindowReplyTest, AReplyTypedInTheWindowReachesTheStore) {
    WindowSession session;
    ASSERT_TRUE(session.start()) << session.failure();
    // The top row is the newest chat (Dmitry's).
    Frame frame;
    ASSERT_TRUE(session.open_first_chat(frame)) << "the tapped chat did not open";

    // Typing goes to the focused window; the tapped edit takes it once the
    // frame shows it active (its caret).
    std::vector<unsigned char> before = frame.pixels;
    session.focus();
    session.click(edit_x, edit_y);
    ASSERT_TRUE(wait_for([&] { return session.read(frame) && frame.pixels != before; }))
        << "the edit did not take the tap";
    const std::string reply = "Window reply 42";
    before = frame.pixels;
    session.type(reply);
    ASSERT_TRUE(wait_for([&] { return session.read(frame) && frame.pixels != before; }))
        << "the typed text never showed";
    // The last key may still be on its way: the send waits until the
    // frame has stopped changing for a moment.
    std::vector<unsigned char> settled;
    wait_for([&] {
        bool same = session.read(frame) && frame.pixels == settled;
        settled = frame.pixels;
        if (!same)
            std::this_thread::sleep_for(500ms);
        return same;
    }, 20s);
    int send_y = send_button_y(frame);
    ASSERT_GT(send_y, 0) << "no send button shows";
    session.click(send_x, send_y);

    std::string listed;
    EXPECT_TRUE(wait_for([&] {
        listed = session.device_tool("list");
        return listed.find(reply) != std::string::npos;
    })) << "the reply never reached the store:\n" << listed;
    // The line: identifier, folder, time, flags, "to" and the recipients, text.
    std::string line = listed.substr(listed.rfind('\n', listed.find(reply)) + 1);
    line = line.substr(0, line.find('\n'));
    std::vector<std::string> fields;
    for (std::size_t start = 0, tab = 0; tab != std::string::npos; start = tab + 1)
        fields.push_back(line.substr(start, (tab = line.find('\t', start)) - start));
    ASSERT_EQ(fields.size(), 6u) << line;
    EXPECT_NE(fields[1], "inbox") << "a reply is an outgoing message: " << line;
    std::string digits;
    for (char c : fields[4])
        if (c >= '0' && c <= '9')
            digits += c;
    EXPECT_EQ(digits, "79165551234") << "the reply goes to the tapped chat's number: " << line;
    EXPECT_EQ(fields[5], reply);

    EXPECT_TRUE(session.program().running()) << "the program ended on its own";
    EXPECT_EQ(session.program().stop(), 0) << "a stop signal ends the program cleanly";
}

}  // namespace
}  // namespace parlex::test
