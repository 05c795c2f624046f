/*
 * Tests the message search against a live store from the messaging fixture. Messages go in through
 * the fixture's receive and sent helpers, the SMS session, the store writer, backup import and
 * plain SQL deletes. MessageSearch::find is then asked for typed words, and the texts of its hits
 * are compared, newest first. After these writes, expect_index_in_step compares the search index
 * with the messages. The last test makes the store look older than the index, so its messages stay
 * unindexed until build_index runs with a progress callback.
 */
#include "tests/messaging/MessagingFixture.h"

#include <fstream>

#include "messaging/store/MessageSearch.h"
#include "messaging/store/SearchQuery.h"
#include "messaging/store/SmsBackup.h"
#include "messaging/store/SmsSession.h"
#include "tests/support/SearchIndexCheck.h"

namespace parlex::testing {
namespace {

class MessageSearchTest : public MessagingFixture {
protected:
    // The texts of the messages found, newest first.
    std::vector<std::u16string> found(std::u16string_view typed, MessageSearch::Options options = {}) {
        // A failed search records a test failure and yields no texts, so the test goes on.
        auto hits = MessageSearch(db()).find(typed, options);
        EXPECT_TRUE(hits) << hits.error();
        std::vector<std::u16string> texts;
        for (auto& hit : hits ? *hits : std::vector<SearchHit>{})
            texts.push_back(hit.text);
        return texts;
    }

    // Shorthand for the shared index check on this fixture's database.
    void expect_index_in_step() { testing::expect_index_in_step(db()); }
};

TEST_F(MessageSearchTest, FindsEveryWordAsThePrefixOfAWordWhateverItsCaseAndMarks) {
    const std::u16string texts[] = {
        u"Ещё раз спасибо",        u"еще один вопрос",    u"Meet at the Café at noon", u"cafe closed",
        u"He said \"hi\" *loudly*", u"Straße und Platz",   u"NOT a keyword OR two",     u"deadline moved",
        u"Встретимся в кафе",       u"x-ray results ready",
    };
    // Each message gets its own sender, +15550000 to +15550009, and message i arrives i minutes
    // after nine, so a higher index is newer and comes first in results.
    for (std::size_t i = 0; i < std::size(texts); ++i)
        receive(u"+1555000" + std::u16string(1, static_cast<char16_t>(u'0' + i)), texts[i], at(9, static_cast<int>(i)));
    struct Case {
        std::u16string typed;
        std::vector<std::u16string> found;  // newest first
    };
    // Every typed word must start a word of the text, whatever its case and accents: ЕЩЕ finds
    // both Ещё and еще, and caf finds both café texts. All the words must match, so cafe dinner
    // finds nothing. Quotes, stars, OR, NOT and NEAR( act as plain text rather than operators, and
    // ß is not folded to ss.
    const Case cases[] = {
        {u"ещё", {texts[1], texts[0]}},
        {u"ЕЩЕ", {texts[1], texts[0]}},
        {u"café", {texts[3], texts[2]}},
        {u"CAFE", {texts[3], texts[2]}},
        {u"caf", {texts[3], texts[2]}},
        {u"кафе", {texts[8]}},
        {u"встр каф", {texts[8]}},
        {u"cafe noon", {texts[2]}},
        {u"  meet   café  ", {texts[2]}},
        {u"cafe dinner", {}},
        {u"zebra", {}},
        {u"ead", {}},  // inside a word, not its start
        {u"\"hi", {texts[4]}},
        {u"\"hi\"", {texts[4]}},
        {u"*loud*", {texts[4]}},
        {u"hi\"\" OR", {}},
        {u"NOT", {texts[6]}},
        {u"or two", {texts[6]}},
        {u"NEAR(", {}},
        {u"x-ra", {texts[9]}},
        {u"*", {}},
        {u"\"", {}},
        {u"", {}},
        {u"strasse", {}},  // a different spelling, not a mark
        {u"straße", {texts[5]}},
    };
    for (auto& c : cases)
        EXPECT_EQ(found(c.typed), c.found) << platform::utf16_to_utf8(c.typed);
}

TEST_F(MessageSearchTest, KeepsToOneChatAndTheLimit) {
    // Odd i go to +15550001, so that chat receives note b, note d and note f; even i go to
    // +15550002.
    for (int i = 0; i < 6; ++i)
        receive(i % 2 ? u"+15550001" : u"+15550002", u"note " + std::u16string(1, u'a' + i), at(9, i));
    // Sent an hour after the received ones, so it is the newest in the chat.
    sent({u"+15550001"}, u"note from me", at(10));
    MessageSearch::Options one_chat;
    // in_chat filters by the conversation's number, so the notes from +15550002 drop out.
    one_chat.in_chat = [](const std::u16string& number) { return number == u"+15550001"; };
    EXPECT_EQ(found(u"note", one_chat),
              (std::vector<std::u16string>{u"note from me", u"note f", u"note d", u"note b"}));
    // The limit cuts the newest-first list after two.
    one_chat.limit = 2;
    EXPECT_EQ(found(u"note", one_chat), (std::vector<std::u16string>{u"note from me", u"note f"}));
}

TEST_F(MessageSearchTest, TheExcerptIsALineAroundTheFirstMatchWithEveryMatchMarked) {
    receive(u"+15550001",
            u"A long first line that says nothing much at all\nthen the Café opens, and the cafe closes at ten",
            at(9));
    auto hits = MessageSearch(db()).find(u"cafe", {});
    ASSERT_TRUE(hits && hits->size() == 1u);
    const SearchExcerpt& excerpt = hits->front().excerpt;
    // The excerpt starts with an ellipsis and a little context before the first match, and the
    // line break becomes a space.
    EXPECT_EQ(excerpt.text, u"…at all then the Café opens, and the cafe closes at ten");
    std::vector<std::u16string> marked;
    // Each match is a start and a length into the excerpt's text; here they cover both spellings
    // of the word.
    for (auto& match : excerpt.matches)
        marked.push_back(excerpt.text.substr(match.start, match.length));
    EXPECT_EQ(marked, (std::vector<std::u16string>{u"Café", u"cafe"}));
}

TEST_F(MessageSearchTest, TheIndexKeepsInStepWithEveryWriter) {
    // Its id is kept so the session below can delete it.
    EntryId first = receive(u"+15550001", u"first words", at(9));
    receive(u"+15550002", u"second words", at(10));
    sent({u"+15550001", u"+15550003"}, u"sent words", at(11));
    {
        // The session is destroyed at the end of the block, before the store writer uses the
        // database.
        SmsSession session(m_device->database());
        ASSERT_TRUE(session.create_and_submit({u"+15550004"}, u"submitted words"));
        ASSERT_TRUE(session.delete_message(FolderKind::Inbox, first));
    }
    StoreWriter writer(db());
    auto outbox = writer.list(FolderKind::Outbox);
    ASSERT_EQ(outbox.size(), 1u);
    // Moving the submitted message from the outbox to Sent is one more writer the index must
    // follow.
    ASSERT_FALSE(writer.move_as_copy(outbox[0].id, FolderKind::Sent).empty());
    std::string backup = (m_root / "in.xml").string();
    // A one-message backup whose date is 7, so its message sorts last among the results.
    std::ofstream(backup) << "<smses><sms address=\"5\" date=\"7\" type=\"1\" body=\"imported words\" /></smses>";
    ASSERT_TRUE(SmsBackup::import_file(db(), backup));
    receive(u"+15550005", u"later words", at(12));
    expect_index_in_step();
    // The deleted inbox message is gone, and the moved message shows once as submitted words.
    EXPECT_EQ(found(u"words"), (std::vector<std::u16string>{u"submitted words", u"later words", u"sent words",
                                                            u"second words", u"imported words"}));
    // A plain SQL delete, with no store code involved, must still empty both the results and the
    // index.
    ASSERT_TRUE(db().exec("DELETE FROM messages"));
    expect_index_in_step();
    EXPECT_EQ(found(u"words"), std::vector<std::u16string>{});
}

TEST_F(MessageSearchTest, AStoreOlderThanTheIndexIsIndexedOnceWithProgress) {
    // "Message 0 in conversation 0" to "Message 2499 in conversation 0".
    ASSERT_TRUE(StoreWriter(db()).seed(1, 2500, at(0)));
    // The store as it was before the index: the upgrade makes an empty index.
    testing::make_older_than_search_index(db());
    // Opening again finds the older store, which then gets the empty index, as the next program to
    // use it would.
    reopen();
    MessageSearch search(db());
    EXPECT_EQ(search.unindexed(), 2500u);
    // Writes while the older messages wait: a new one, a deleted old one.
    receive(u"+15550002", u"new message", at(12));
    ASSERT_TRUE(db().exec("DELETE FROM messages WHERE subject = 'Message 7 in conversation 0'"));
    // Only the message written after the upgrade is searchable yet; the seeded ones wait for the
    // build.
    EXPECT_EQ(found(u"message"), std::vector<std::u16string>{u"new message"});

    std::vector<std::pair<std::size_t, std::size_t>> steps;
    // Each call records the done and total counts it reports.
    auto built = search.build_index([&](std::size_t done, std::size_t total) {
        steps.emplace_back(done, total);
        return true;
    });
    ASSERT_TRUE(built) << built.error();
    // The total is 2499, not 2500, because one seeded message was deleted before the build.
    EXPECT_EQ(steps.front(), std::make_pair(std::size_t{0}, std::size_t{2499}));
    EXPECT_EQ(steps.back(), std::make_pair(std::size_t{2499}, std::size_t{2499}));
    // More reports than the first and the last show that the progress came in steps.
    EXPECT_GT(steps.size(), 2u);
    EXPECT_EQ(search.unindexed(), 0u);
    expect_index_in_step();
    EXPECT_EQ(found(u"message 2499"), std::vector<std::u16string>{u"Message 2499 in conversation 0"});
    auto sevens = found(u"message 7", {.limit = 1000});
    // Prefix matching of 7 hits Message 70 to 79 and 700 to 799, ten plus a hundred. Message 7
    // itself was deleted, and numbers such as 17 do not start with 7.
    EXPECT_EQ(sevens.size(), 110u);  // 70 to 79 and 700 to 799, not the deleted 7
    EXPECT_EQ(std::count(sevens.begin(), sevens.end(), u"Message 7 in conversation 0"), 0);
}

}  // namespace
}  // namespace parlex::testing
