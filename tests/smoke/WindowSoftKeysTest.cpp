// The handheld's keys on the real SDL window, pressed with xdotool: F2 (the
// right soft key) opens the menu of the chat list, Escape (Back) closes it,
// and F1 (the left soft key) goes back from a conversation to the list.

#include <gtest/gtest.h>

#include "tests/smoke/WindowSession.h"

namespace parlex::test {
namespace {

TEST(WindowSoftKeysTest, F2OpensTheMenuEscapeClosesItAndF1LeavesTheConversation) {
    WindowSession session;
    ASSERT_TRUE(session.start()) << session.failure();
    session.focus();
    Frame frame;

    session.key("F2");
    ASSERT_TRUE(wait_for([&] { return session.read(frame) && shows_dimmed_title(frame); }))
        << "F2 opened no menu over the chat list";
    session.key("Escape");
    ASSERT_TRUE(wait_for([&] { return session.read(frame) && shows_chat_list(frame); }))
        << "Escape did not close the menu";

    ASSERT_TRUE(session.open_first_chat(frame)) << "the tapped chat did not open";
    session.key("F2");
    ASSERT_TRUE(wait_for([&] { return session.read(frame) && shows_dimmed_title(frame); }))
        << "F2 opened no menu over the conversation";
    session.key("Escape");
    ASSERT_TRUE(wait_for([&] { return session.read(frame) && shows_conversation(frame); }))
        << "Escape did not close the conversation's menu";
    session.key("F1");
    EXPECT_TRUE(wait_for([&] { return session.read(frame) && shows_chat_list(frame); }))
        << "F1 did not go back to the chat list";
    EXPECT_TRUE(session.program().running()) << "the program ended on its own";
}

}  // namespace
}  // namespace parlex::test
