#include <gtest/gtest.h>

#include "runtime/Application.h"
#include "runtime/LinkActions.h"
#include "tests/support/RecordingOpener.h"
#include "tests/support/TestDevice.h"

namespace parlex {
namespace {

class LinkActionsTest : public ::testing::Test {
protected:
    testing::TestDevice device;
    testing::RecordingOpener opener{device.root()};
    Application application{u"Parlex"};
};

TEST_F(LinkActionsTest, CommandsReachTheOpenerAsOneWebOrTelUri) {
    struct Case {
        std::u16string_view command;
        std::string opened;  // the opener's arguments, each in brackets
    };
    const Case cases[] = {
        {u"Visit www.example.com/a?b=1", "[http://www.example.com/a?b=1]"},
        {u"Visit http://x.org/p", "[http://x.org/p]"},
        {u"Visit --version", "[http://--version]"},
        {u"Visit a.com/x; rm -rf ~", "[http://a.com/x;%20rm%20-rf%20~]"},
        // The scheme stays as written; outside ASCII the path is encoded, the host kept.
        {u"Visit HTTPS://bank.example.com/login", "[HTTPS://bank.example.com/login]"},
        {u"Visit https://пример.рф/путь?q=ё#я", "[https://пример.рф/%D0%BF%D1%83%D1%82%D1%8C?q=%D1%91#%D1%8F]"},
        {u"Call +7 (912) 345-67-89", "[tel:+79123456789]"},
        {u"Call 555-12-34", "[tel:5551234]"},
    };
    std::string expected;
    for (const Case& c : cases) {
        EXPECT_TRUE(run_link_command(c.command));
        expected += c.opened + "\n";
        // One at a time: the recorder's lines keep the order of the starts.
        EXPECT_EQ(opener.lines(), expected);
    }
    // Leaving for another program is not the user leaving this one.
    EXPECT_FALSE(application.is_active());
}

TEST_F(LinkActionsTest, OtherCommandsAndEmptyLinksStartNothing) {
    for (std::u16string_view command : {u"Copy", u"Visit", u"Calling 555", u"visit x.com"})
        EXPECT_FALSE(run_link_command(command)) << std::string(command.begin(), command.end());
    EXPECT_TRUE(application.is_active());
    device.set_log(true);
    EXPECT_TRUE(run_link_command(u"Call abc"));
    EXPECT_TRUE(run_link_command(u"Visit  "));
    EXPECT_FALSE(call_number(u"-e"));
    EXPECT_EQ(opener.lines(), "");
    // A failed start is only logged.
    std::string log = device.log_text();
    EXPECT_NE(log.find("make_phone_call(abc)\nmake_phone_call not placed: no digits to dial\n"), std::string::npos) << log;
    EXPECT_NE(log.find("execute_file not started: no link to open\n"), std::string::npos) << log;
}

}  // namespace
}  // namespace parlex
