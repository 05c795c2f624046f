/*
 * Drives ChatModel against a fixture store. Messages are added with receive, sent or add;
 * load_chats then does the first full read, and update_chats polls for changes and returns whether
 * anything changed. A Recorder listener captures each event as a pair of kind and chat index, so
 * tests can check the exact sequence a poll sends. Several tests compare the model with a later
 * start from the cache, and with a fresh load after the cache file at %app_path%/cache is deleted.
 * Only one ChatModel may exist at once, so earlier models close in inner scopes.
 */
#include "tests/messaging/MessagingFixture.h"

#include <future>
#include <optional>
#include <tuple>

#include "messaging/model/ChatModel.h"
#include "runtime/File.h"

namespace parlex::testing {
namespace {

struct Recorder : ChatListener {
    std::vector<std::pair<int, int>> events;  // kind, index
    // Keeps only the kind and index of each event, in the order the events arrive.
    void on_document_refresh(const ChatEvent* event) override { events.emplace_back(event->kind, event->index); }
};

class ChatUpdateTest : public MessagingFixture {
protected:
    // file_status reports attributes of -1 when the file is missing.
    bool cache_exists() { return file_status(u"%app_path%/cache").attributes != -1; }
};

TEST_F(ChatUpdateTest, FirstLoadReadsTheWholeInboxInWindowsOfTen) {
    // Odd i go to the first number and even i to the second. The time at(1, 34 - i) makes i = 0
    // the newest message, at 01:34.
    for (int i = 0; i < 35; ++i)
        receive(i % 2 ? u"+7 916 111-11-11" : u"8 (916) 222 2222", u"m" + std::u16string(1, u'a' + i % 26),
                at(1, 34 - i));
    ChatModel model(m_device->database());
    Recorder recorder;
    model.add_listener(&recorder);
    model.load_chats(nullptr);
    // The first load sends no events to listeners.
    EXPECT_TRUE(recorder.events.empty());
    // The scan steps 25-34, 15-24, 5-14 and 0-4 are served by three row
    // windows, each below the last and twice its size: 25-34, 5-24, 0-4.
    EXPECT_EQ(model.session().window_queries(), 3);
    ASSERT_EQ(model.chat_count(), 2);
    EXPECT_EQ(model.known_ids(FolderKind::Inbox).size(), 35u);
    std::size_t total = 0;
    for (int c = 0; c < 2; ++c) {
        auto& messages = model.chat(c).messages;
        total += messages.size();
        // Each chat's messages must be strictly ordered, oldest first.
        for (std::size_t i = 1; i < messages.size(); ++i)
            EXPECT_LT(compare(messages[i - 1], messages[i]), 0);
    }
    EXPECT_EQ(total, 35u);
    // The newest message (position 0, 01:34) is from the second number.
    EXPECT_EQ(model.chat(0).key, u"2222222");
    // The second number received the 18 even values of i from 0 to 34, all of them unread.
    EXPECT_EQ(model.chat(0).unread, 18);
    EXPECT_TRUE(cache_exists());
}

TEST_F(ChatUpdateTest, IdlePollChangesNothing) {
    receive(u"+1", u"hi", at(1));
    ChatModel model(m_device->database());
    model.load_chats(nullptr);
    // With the cache gone, a poll that finds nothing returns false and writes no new file.
    ASSERT_TRUE(delete_file(u"%app_path%/cache"));
    EXPECT_FALSE(model.update_chats(true, nullptr));
    EXPECT_FALSE(cache_exists());
}

TEST_F(ChatUpdateTest, NewMessageInAnExistingChatSendsEvents341) {
    for (int alerts : {1, 0}) {
        SCOPED_TRACE(alerts);
        // The times at(1, i) make +70000000, keyed 0000000, the oldest chat, at index 5.
        for (int i = 0; i < 6; ++i)
            receive(u"+7000000" + std::u16string(1, u'0' + i), u"old", at(1, i), u"", 1);
        ChatModel model(m_device->database());
        model.set_alerts(alerts == 1);
        model.load_chats(nullptr);
        ASSERT_EQ(model.chat(5).key, u"0000000");
        // Unread is read before the poll so the new message's added one can be checked.
        int unread = model.chat(5).unread;
        Recorder recorder;
        model.add_listener(&recorder);
        receive(u"+70000000", u"new", at(2));
        ASSERT_TRUE(model.update_chats(true, nullptr));
        EXPECT_EQ(recorder.events, (std::vector<std::pair<int, int>>{{3, 5}, {4, 1}, {1, 0}}));
        EXPECT_EQ(model.chat(0).key, u"0000000");
        EXPECT_EQ(model.chat(0).unread, unread + 1);
        // An alert record is kept only when alerts are on.
        EXPECT_EQ(model.alert_record() != nullptr, alerts == 1);
        if (model.alert_record()) {
            EXPECT_EQ(model.alert_record()->text(), u"new");
        }
        // Removing the listener, the cache and every message lets the next pass start from an
        // empty store.
        model.remove_listener(&recorder);
        delete_file(u"%app_path%/cache");
        platform::SqliteStatement clear(db(), "DELETE FROM messages");
        ASSERT_TRUE(clear.run());
    }
}

TEST_F(ChatUpdateTest, GroupMessageShowsInEveryRecipientsChat) {
    // One message sent to three numbers becomes a record in each of their chats but adds only one
    // known identifier.
    EntryId id = sent({u"+111111111", u"+222222222", u"+333333333"}, u"party at 8", at(3));
    // Bob's reply is the newest, so his chat comes first and holds both messages.
    receive(u"+222222222", u"ok", at(4), u"Bob");
    ChatModel model(m_device->database());
    model.load_chats(nullptr);
    ASSERT_EQ(model.chat_count(), 3);
    EXPECT_EQ(model.chat(0).key, u"2222222");
    EXPECT_EQ(model.chat(0).messages.size(), 2u);
    // The two chats holding only the group message sort by key, greater first.
    EXPECT_EQ(model.chat(1).key, u"3333333");
    EXPECT_EQ(model.chat(2).key, u"1111111");
    EXPECT_EQ(model.chat(2).messages.front().id, id);
    EXPECT_EQ(model.known_ids(FolderKind::Sent).size(), 1u);
}

TEST_F(ChatUpdateTest, ReportsJoinTheChatOfTheReportedNumber) {
    receive(u"+7 916 123 45 67", u"hello", at(1), u"Ann");
    // A report whose subject names a number joins that number's chat, matched by its last seven
    // digits. A report without a number is keyed by its sender name.
    NewMessage report;
    report.subject = u"Message to +79161234567 delivered";
    report.sender_name = u"Delivery report";
    report.sender_address = u"";
    report.message_class = u"REPORT.IPM.SMStext.DR";
    report.flags = 1;
    report.modified_utc = at(2);
    add(report);
    report.subject = u"No number here";
    report.modified_utc = at(3);
    add(report);
    ChatModel model(m_device->database());
    model.load_chats(nullptr);
    ASSERT_EQ(model.chat_count(), 2);
    // The second report is the newest, so the chat keyed by the sender name is first.
    EXPECT_EQ(model.chat(0).key, u"Delivery report");
    EXPECT_EQ(model.chat(1).key, u"1234567");
    EXPECT_EQ(model.chat(1).messages.size(), 2u);
}

// An unsent message stays in the chat of each of its recipients for as
// long as it waits in the outbox, and leaves when the transport sends it.
TEST_F(ChatUpdateTest, OutboxMessageStaysUntilItIsSent) {
    using Events = std::vector<std::pair<int, int>>;
    struct Case {
        std::vector<std::u16string> numbers;
        Events submitted;  // events of the poll that finds it
        Events sent;       // events of the poll after the transport sent it
    };
    // Each case lists, as kind and index pairs, the events of the poll that finds the submitted
    // message and of the poll after it is sent. With two recipients each step happens once per
    // chat.
    const Case cases[] = {
        {{u"+5550001"}, {{4, 0}, {1, 0}}, {{6, 0}, {3, 0}, {4, 0}, {1, 0}}},
        {{u"+5550001", u"+5550002"},
         {{4, 0}, {4, 0}, {1, 0}, {1, 1}},
         {{6, 0}, {6, 0}, {3, 1}, {4, 0}, {3, 0}, {4, 0}, {1, 0}, {1, 1}}},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.numbers.size());
        // Each case starts from an empty store and no cache.
        ASSERT_TRUE(db().exec("DELETE FROM messages"));
        delete_file(u"%app_path%/cache");
        ChatModel model(m_device->database());
        model.load_chats(nullptr);
        ASSERT_TRUE(model.create_and_submit(c.numbers, u"out"));
        Recorder recorder;
        model.add_listener(&recorder);
        EXPECT_TRUE(model.update_chats(true, nullptr));
        EXPECT_EQ(recorder.events, c.submitted);
        // While the message waits in the outbox, three further polls report no change and send no
        // events.
        for (int poll = 1; poll < 4; ++poll) {
            recorder.events.clear();
            EXPECT_FALSE(model.update_chats(true, nullptr)) << poll;
            EXPECT_TRUE(recorder.events.empty()) << poll;
            ASSERT_EQ(model.chat_count(), static_cast<int>(c.numbers.size()));
            for (int i = 0; i < model.chat_count(); ++i) {
                ASSERT_EQ(model.chat(i).messages.size(), 1u);
                EXPECT_EQ(model.chat(i).messages[0].folder, FolderKind::Outbox);
            }
            EXPECT_EQ(model.known_ids(FolderKind::Outbox).size(), 1u);
        }
        // The transport moves it to sent: it leaves the outbox view and its sent copy comes in.
        {
            // The move runs under the database lock in one transaction, committed before the next
            // poll reads.
            platform::DatabaseLock lock(m_device->database());
            platform::SqliteTransaction transaction(db());
            StoreWriter writer(db());
            auto rows = writer.list(FolderKind::Outbox);
            ASSERT_EQ(rows.size(), 1u);
            ASSERT_FALSE(writer.move_as_copy(rows[0].id, FolderKind::Sent).empty());
            ASSERT_TRUE(transaction.commit());
        }
        recorder.events.clear();
        EXPECT_TRUE(model.update_chats(true, nullptr));
        EXPECT_EQ(recorder.events, c.sent);
        for (int i = 0; i < model.chat_count(); ++i) {
            ASSERT_EQ(model.chat(i).messages.size(), 1u);
            EXPECT_EQ(model.chat(i).messages[0].folder, FolderKind::Sent);
        }
        // No outbox identifier is left once the record has moved.
        EXPECT_TRUE(model.known_ids(FolderKind::Outbox).empty());
    }
}

TEST_F(ChatUpdateTest, UnreadableMessageIsRetriedEveryPoll) {
    // With no sender name or address the message yields no chat key.
    NewMessage nobody;
    nobody.subject = u"?";
    nobody.sender_name = u"";
    nobody.sender_address = u"";
    add(nobody);
    ChatModel model(m_device->database());
    // The message is neither added nor kept among the known identifiers, so each poll reads it
    // again and still returns false.
    EXPECT_FALSE(model.update_chats(true, nullptr));
    EXPECT_FALSE(model.update_chats(true, nullptr));
    EXPECT_EQ(model.chat_count(), 0);
    EXPECT_TRUE(model.known_ids(FolderKind::Inbox).empty());
}

// A store that fails a read is not taken for the whole history: the run
// saves no cache, and the next poll reads again on a new session.
TEST_F(ChatUpdateTest, DamagedStoreIsNeitherCachedNorKeptOn) {
    for (int i = 0; i < 25; ++i)
        receive(u"+1555000" + std::u16string(1, u'0' + i % 10), u"m", at(1, i));
    // The folder counts more messages than it holds.
    ASSERT_TRUE(db().exec("UPDATE folders SET message_count = 50 WHERE kind = 0"));
    // The failure counter is sampled before each start, so only that model's failed reads are
    // counted.
    std::uint64_t failures = db().read_failures();
    {
        ChatModel model(m_device->database());
        model.load_chats(nullptr);
        EXPECT_GT(db().read_failures(), failures);
        EXPECT_FALSE(cache_exists());
        // The session still treats the inbox as readable, so later polls try it again.
        EXPECT_TRUE(model.session().readable(FolderKind::Inbox));
    }
    // Once repaired, the next start reads the whole store.
    ASSERT_TRUE(db().exec("UPDATE folders SET message_count = 25 WHERE kind = 0"));
    failures = db().read_failures();
    ChatModel model(m_device->database());
    model.load_chats(nullptr);
    // The repaired store gives no failed read, all 25 messages become known, and the cache is
    // saved.
    EXPECT_EQ(db().read_failures(), failures);
    EXPECT_EQ(model.known_ids(FolderKind::Inbox).size(), 25u);
    EXPECT_TRUE(cache_exists());
}

// The database's lock is given back on every way out of a poll, so that
// the contact listener's thread and the registry are never kept waiting.
TEST_F(ChatUpdateTest, PollLeavesTheDatabaseUnlocked) {
    ChatModel model(m_device->database());
    // Tries the database mutex from another thread and gives it back at once, so the check sees
    // the lock as any other thread would.
    auto unlocked = [&] {
        return std::async(std::launch::async, [&] {
                   auto& mutex = m_device->database().mutex();
                   if (!mutex.try_lock())
                       return false;
                   mutex.unlock();
                   return true;
               }).get();
    };
    model.update_chats(true, nullptr);  // nothing new
    EXPECT_TRUE(unlocked());
    receive(u"+1234567", u"x", at(1));
    EXPECT_TRUE(model.update_chats(true, nullptr));  // a new message
    EXPECT_TRUE(unlocked());
    NewMessage nobody;
    nobody.subject = u"?";
    nobody.sender_name = u"";
    nobody.sender_address = u"";
    add(nobody);
    EXPECT_FALSE(model.update_chats(true, nullptr));  // an unreadable one
    EXPECT_TRUE(unlocked());
}

TEST_F(ChatUpdateTest, ChatKeyFallsBackToAddressThenName) {
    // MegaFon has no digits, so its address is the key. With an empty address, the sender name
    // Operator becomes the key.
    receive(u"MegaFon", u"promo", at(1));
    receive(u"", u"anon", at(2), u"Operator");
    receive(u"+44 20 7946 0958", u"a", at(3));
    // Both numbers end in 79460958, and the last seven digits, 9460958, key one chat that holds
    // both messages.
    receive(u"020 7946 0958", u"b", at(4));
    ChatModel model(m_device->database());
    model.load_chats(nullptr);
    ASSERT_EQ(model.chat_count(), 3);
    EXPECT_EQ(model.chat(0).key, u"9460958");
    EXPECT_EQ(model.chat(0).messages.size(), 2u);
    EXPECT_EQ(model.chat(1).key, u"Operator");
    EXPECT_EQ(model.chat(2).key, u"MegaFon");
}

// What a user sees of the model: the chats in list order, each with its
// unread count and its messages' texts, oldest first.
std::vector<std::u16string> shown(ChatModel& model) {
    std::vector<std::u16string> lines;
    for (int c = 0; c < model.chat_count(); ++c) {
        const Chat& chat = model.chat(c);
        // The unread count is written as one character, so a line reads right only for counts 0 to
        // 9.
        std::u16string line = chat.key + u" (" + std::u16string(1, char16_t(u'0' + chat.unread)) + u"):";
        for (std::size_t i = 0; i < chat.messages.size(); ++i) {
            // The copy takes the const element, so reading texts avoids the writable access that
            // the cache tests show the next save notices.
            SmsRecord record = std::as_const(chat.messages)[i];
            EXPECT_TRUE(ensure_read(model.session(), record));
            line += u" " + record.text();
        }
        lines.push_back(line);
    }
    return lines;
}

using Stored = std::tuple<std::u16string, std::u16string, std::uint64_t>;  // number, text, time

struct LateCase {
    const char* what;
    // Messages stored before the model first loads, then after it, each
    // batch found by one poll.
    std::vector<Stored> before;
    std::vector<std::vector<Stored>> after;
};

// Lets gtest print a case by its name.
void PrintTo(const LateCase& c, std::ostream* out) { *out << c.what; }

// One year of 365 days, in units of 10,000,000 per second, the scale of the times this is
// subtracted from.
constexpr std::uint64_t year = 365ULL * 24 * 3600 * 10000000ULL;

class LateMessageTest : public ChatUpdateTest, public ::testing::WithParamInterface<LateCase> {};

TEST_P(LateMessageTest, TakesItsPlaceAsAFreshStartWouldPlaceIt) {
    const LateCase& c = GetParam();
    for (auto& [number, text, time] : c.before)
        receive(number, text, time);
    {
        // This first load saves the cache that the next start reads.
        ChatModel first(m_device->database());
        first.load_chats(nullptr);
    }
    std::vector<std::u16string> updated;
    std::optional<SmsRecord> alert;
    {
        // A start from the cache, then the polls that find the rest.
        ChatModel model(m_device->database());
        model.set_alerts(true);
        model.load_chats(nullptr);
        for (auto& batch : c.after) {
            for (auto& [number, text, time] : batch)
                receive(number, text, time);
            ASSERT_TRUE(model.update_chats(true, nullptr));
        }
        updated = shown(model);
        ASSERT_NE(model.alert_record(), nullptr);
        // The alert record is copied out because the model that owns it closes at the end of this
        // scope.
        alert = *model.alert_record();
    }
    {
        ChatModel cached(m_device->database());  // what the cache kept
        // A start from the cache finds nothing new and must show the same chats.
        EXPECT_FALSE(cached.update_chats(true, nullptr));
        EXPECT_EQ(shown(cached), updated);
    }
    // With the cache gone, a fresh load reads the store from scratch and must place every message
    // the same way.
    ASSERT_TRUE(delete_file(u"%app_path%/cache"));
    ChatModel fresh(m_device->database());
    fresh.load_chats(nullptr);
    EXPECT_EQ(shown(fresh), updated);
    // The alert is for the newest of the messages the last poll found.
    auto newest = std::max_element(c.after.back().begin(), c.after.back().end(),
                                   [](const Stored& a, const Stored& b) { return std::get<2>(a) < std::get<2>(b); });
    ASSERT_TRUE(ensure_read(fresh.session(), *alert));
    EXPECT_EQ(alert->text(), std::get<1>(*newest));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LateMessageTest,
    ::testing::Values(
        LateCase{"OldMessageImportedIntoACachedChat",
                 {{u"+1111111", u"a1", MessagingFixture::at(9)},
                  {u"+2222222", u"b1", MessagingFixture::at(8)},
                  {u"+2222222", u"b2", MessagingFixture::at(10)}},
                 {{{u"+1111111", u"a0", MessagingFixture::at(7) - 4 * year}}}},
        LateCase{"OldMessageOfANewChat",
                 {{u"+1111111", u"a1", MessagingFixture::at(9)}, {u"+2222222", u"b1", MessagingFixture::at(8)}},
                 {{{u"+3333333", u"c0", MessagingFixture::at(1) - year}}}},
        LateCase{"DeliveriesOutOfTimeOrderInOnePoll",
                 {{u"+1111111", u"a1", MessagingFixture::at(9)}},
                 {{{u"+2222222", u"b5", MessagingFixture::at(15)},
                   {u"+1111111", u"a3", MessagingFixture::at(13)},
                   {u"+2222222", u"b4", MessagingFixture::at(14)},
                   {u"+1111111", u"a2", MessagingFixture::at(12)}}}},
        LateCase{"DeliveriesOutOfTimeOrderOverSeveralPolls",
                 {{u"+1111111", u"a1", MessagingFixture::at(9)}},
                 {{{u"+2222222", u"b5", MessagingFixture::at(15)}},
                  {{u"+1111111", u"a3", MessagingFixture::at(13)}},
                  {{u"+1111111", u"a2", MessagingFixture::at(12)}},
                  {{u"+2222222", u"b4", MessagingFixture::at(14)}}}}),
    [](const ::testing::TestParamInfo<LateCase>& info) { return std::string(info.param.what); });

TEST_F(ChatUpdateTest, ListenersAndSingleton) {
    ChatModel model(m_device->database());
    auto recorder = std::make_unique<Recorder>();
    model.add_listener(recorder.get());
    // The recorder is destroyed while still registered.
    recorder.reset();
    receive(u"+1234567", u"x", at(1));
    EXPECT_TRUE(model.update_chats(true, nullptr));  // no dangling listener is called
    // A second ChatModel while one lives ends the process with this message.
    EXPECT_DEATH({ ChatModel second(m_device->database()); }, "Singleton is already instantiated");
}

}  // namespace
}  // namespace parlex::testing
