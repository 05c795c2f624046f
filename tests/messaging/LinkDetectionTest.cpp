#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "messaging/store/LinkDetection.h"
#include "messaging/store/SmsRecord.h"

namespace parlex {
namespace {

using Links = std::vector<std::u16string>;

TEST(LinkDetectionTest, FindsNumbersAndWebLinksInOrder) {
    struct Case {
        std::u16string_view text;
        Links links;
    };
    const Case cases[] = {
        {u"call 555-12-34 today", {u"555-12-34"}},
        {u"+7 (912) 345-67-89", {u"+7 (912) 345-67-89"}},
        // "12" has too few digits; the full stop closing it starts nothing, so "05" is skipped.
        {u"12.05.2010", {u"2010"}},
        // A link found by its host is the whole host, every label of it.
        {u"visit shop.example.com, now", {u"shop.example.com"}},
        {u"see http://a.b/c?d=x.y/z now", {u"http://a.b/c?d=x.y/z"}},
        {u"the www.example.org/path", {u"www.example.org/path"}},
        // A secure link keeps its scheme rather than being found from "www." on.
        {u"menu: https://www.example.com/menu, see", {u"https://www.example.com/menu"}},
        {u"our.company is here", {}},
        {u"on the 12 at 9", {}},
        {u"room 123", {u"123"}},
        {u"ring 555-1234 or see x.net", {u"555-1234", u"x.net"}},
        // Digits inside a word are no number; a doubled plus sign starts one at the second.
        {u"code55123 or 12", {}},
        {u"++123", {u"+123"}},
        {u"", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(find_links(c.text), c.links) << std::string(c.text.begin(), c.text.end());
}

// What is shown is what is opened: a link never loses its scheme, its
// subdomains or its path, never splits into two addresses, and never runs
// on over white space or marks a reader cannot see.
TEST(LinkDetectionTest, ALinkIsTheWholeAddressAsWritten) {
    struct Case {
        std::u16string_view text;
        Links links;
    };
    const Case cases[] = {
        {u"Pay at HTTPS://bank.example.com/login", {u"HTTPS://bank.example.com/login"}},
        {u"Http://x.org/a", {u"Http://x.org/a"}},
        {u"track.example.com/p/123", {u"track.example.com/p/123"}},
        {u"paypal.com.evil.net", {u"paypal.com.evil.net"}},
        {u"my-shop.com:8080/a?b=1#c and 555-1234", {u"my-shop.com:8080/a?b=1#c", u"555-1234"}},
        {u"see x.com/a. Then call 555-1234!", {u"x.com/a", u"555-1234"}},
        {u"http://a.com\u00a0--help", {u"http://a.com"}},
        {u"www.a.com\u2028next", {u"www.a.com"}},
        {u"www.a.com\u3000next", {u"www.a.com"}},
        {u"www.a.com\u0085next", {u"www.a.com"}},
        {u"https://a.com/x\u202emoc.live", {u"https://a.com/x"}},
        {u"http://a.com/\u200fx", {u"http://a.com/"}},
        {u"x.company and com.example", {}},
        {u"a.com,b.net", {u"a.com", u"b.net"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(find_links(c.text), c.links) << std::string(c.text.begin(), c.text.end());
}

TEST(LinkDetectionTest, FillsTheRecordsLinkListAfresh) {
    SmsRecord message;
    message.edit().text = u"555-12-34 or example.com";
    message.edit().links = {u"stale"};
    detect_links(message);
    EXPECT_EQ(message.content().links, (Links{u"555-12-34", u"example.com"}));
}

TEST(LinkDetectionTest, MenuOffersEachLinkInTextOrder) {
    EXPECT_EQ(link_commands(find_links(u"ring 555-1234 or see x.net")), (Links{u"Call 555-1234", u"Visit x.net"}));
}

TEST(LinkDetectionTest, TellsWebLinksFromNumbers) {
    for (std::u16string_view web : {u"http://x", u"https://x", u"HTTPS://x", u"www.", u"a.com", u".net", u"b.org",
                                    u"a.com.b.net", u"x.org/p?q", u"a.com:80"})
        EXPECT_TRUE(is_web_link(web)) << std::string(web.begin(), web.end());
    for (std::u16string_view number : {u"555-12-34", u"+7 (912) 345-67-89", u"http:/", u"a.COM", u"x.company"})
        EXPECT_FALSE(is_web_link(number)) << std::string(number.begin(), number.end());
}

}  // namespace
}  // namespace parlex
