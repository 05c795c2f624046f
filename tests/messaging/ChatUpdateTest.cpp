#include "tests/messaging/MessagingFixture.h"

#include "messaging/model/ChatModel.h"
#include "runtime/File.h"

namespace parlex::testing {
namespace {

struct Recorder : ChatListener {
    std::vector<std::pair<int, int>> events;  // kind, index
    void on_document_refresh(const ChatEvent* event) override { events.emplace_back(event->kind, event->index); }
};

class ChatUpdateTest : public MessagingFixture {
protected:
    bool cache_exists() { return file_status(u"%app_path%/cache").attributes != -1; }
};

TEST_F(ChatUpdateTest, FirstLoadReadsTheWholeInboxInWindowsOfTen) {
    for (int i = 0; i < 35; ++i)
        receive(i % 2 ? u"+7 916 111-11-11" : u"8 (916) 222 2222", u"m" + std::u16string(1, u'a' + i % 26),
                at(1, 34 - i));
    ChatModel model;
    Recorder recorder;
    model.add_listener(&recorder);
    model.load_chats(nullptr);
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
        for (std::size_t i = 1; i < messages.size(); ++i)
            EXPECT_LT(compare(messages[i - 1], messages[i]), 0);
    }
    EXPECT_EQ(total, 35u);
    // The newest message (position 0, 01:34) is from the second number.
    EXPECT_EQ(model.chat(0).key, u"2222222");
    EXPECT_EQ(model.chat(0).unread, 18);
    EXPECT_TRUE(cache_exists());
}

TEST_F(ChatUpdateTest, IdlePollChangesNothing) {
    receive(u"+1", u"hi", at(1));
    ChatModel model;
    model.load_chats(nullptr);
    ASSERT_TRUE(delete_file(u"%app_path%/cache"));
    EXPECT_FALSE(model.update_chats(true, nullptr));
    EXPECT_FALSE(cache_exists());
}

TEST_F(ChatUpdateTest, NewMessageInAnExistingChatSendsEvents341) {
    for (int alerts : {1, 0}) {
        SCOPED_TRACE(alerts);
        for (int i = 0; i < 6; ++i)
            receive(u"+7000000" + std::u16string(1, u'0' + i), u"old", at(1, i), u"", 1);
        ChatModel model;
        model.set_alerts(alerts == 1);
        model.load_chats(nullptr);
        ASSERT_EQ(model.chat(5).key, u"0000000");
        int unread = model.chat(5).unread;
        Recorder recorder;
        model.add_listener(&recorder);
        receive(u"+70000000", u"new", at(2));
        ASSERT_TRUE(model.update_chats(true, nullptr));
        EXPECT_EQ(recorder.events, (std::vector<std::pair<int, int>>{{3, 5}, {4, 1}, {1, 0}}));
        EXPECT_EQ(model.chat(0).key, u"0000000");
        EXPECT_EQ(model.chat(0).unread, unread + 1);
        EXPECT_EQ(model.alert_record() != nullptr, alerts == 1);
        if (model.alert_record()) {
            EXPECT_EQ(model.alert_record()->text(), u"new");
        }
        model.remove_listener(&recorder);
        delete_file(u"%app_path%/cache");
        platform::SqliteStatement clear(db(), "DELETE FROM messages");
        ASSERT_TRUE(clear.run());
    }
}

TEST_F(ChatUpdateTest, GroupMessageShowsInEveryRecipientsChat) {
    EntryId id = sent({u"+111111111", u"+222222222", u"+333333333"}, u"party at 8", at(3));
    receive(u"+222222222", u"ok", at(4), u"Bob");
    ChatModel model;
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
    ChatModel model;
    model.load_chats(nullptr);
    ASSERT_EQ(model.chat_count(), 2);
    EXPECT_EQ(model.chat(0).key, u"Delivery report");
    EXPECT_EQ(model.chat(1).key, u"1234567");
    EXPECT_EQ(model.chat(1).messages.size(), 2u);
}

TEST_F(ChatUpdateTest, OutboxMessageAlternatesUntilItIsSent) {
    ChatModel model;
    model.load_chats(nullptr);
    ASSERT_TRUE(model.create_and_submit({u"+5550001"}, u"out"));
    Recorder recorder;
    model.add_listener(&recorder);
    std::vector<std::pair<int, int>> expected;
    for (int poll = 0; poll < 4; ++poll) {
        recorder.events.clear();
        bool changed = model.update_chats(true, nullptr);
        EXPECT_EQ(changed, poll % 2 == 0) << poll;
        if (poll == 0)
            expected = {{4, 0}, {1, 0}};
        else if (poll == 2)
            expected = {{3, 0}, {4, 0}, {1, 0}};
        else
            expected = {{6, 0}};
        EXPECT_EQ(recorder.events, expected) << poll;
    }
    // The transport moves it to sent: it leaves the outbox view and its sent copy comes in.
    {
        std::lock_guard lock(m_device->database().mutex());
        platform::SqliteTransaction transaction(db());
        StoreWriter writer(db());
        auto rows = writer.list(FolderKind::Outbox);
        ASSERT_EQ(rows.size(), 1u);
        ASSERT_FALSE(writer.move_as_copy(rows[0].id, FolderKind::Sent).empty());
        ASSERT_TRUE(transaction.commit());
    }
    recorder.events.clear();
    EXPECT_TRUE(model.update_chats(true, nullptr));
    EXPECT_EQ(recorder.events, (std::vector<std::pair<int, int>>{{3, 0}, {4, 0}, {1, 0}}));
    ASSERT_EQ(model.chat(0).messages.size(), 1u);
    EXPECT_EQ(model.chat(0).messages[0].folder, FolderKind::Sent);
}

TEST_F(ChatUpdateTest, UnreadableMessageIsRetriedEveryPoll) {
    NewMessage nobody;
    nobody.subject = u"?";
    nobody.sender_name = u"";
    nobody.sender_address = u"";
    add(nobody);
    ChatModel model;
    EXPECT_FALSE(model.update_chats(true, nullptr));
    EXPECT_FALSE(model.update_chats(true, nullptr));
    EXPECT_EQ(model.chat_count(), 0);
    EXPECT_TRUE(model.known_ids(FolderKind::Inbox).empty());
}

TEST_F(ChatUpdateTest, ChatKeyFallsBackToAddressThenName) {
    receive(u"MegaFon", u"promo", at(1));
    receive(u"", u"anon", at(2), u"Operator");
    receive(u"+44 20 7946 0958", u"a", at(3));
    receive(u"020 7946 0958", u"b", at(4));
    ChatModel model;
    model.load_chats(nullptr);
    ASSERT_EQ(model.chat_count(), 3);
    EXPECT_EQ(model.chat(0).key, u"9460958");
    EXPECT_EQ(model.chat(0).messages.size(), 2u);
    EXPECT_EQ(model.chat(1).key, u"Operator");
    EXPECT_EQ(model.chat(2).key, u"MegaFon");
}

TEST_F(ChatUpdateTest, ListenersAndSingleton) {
    ChatModel model;
    auto recorder = std::make_unique<Recorder>();
    model.add_listener(recorder.get());
    recorder.reset();
    receive(u"+1234567", u"x", at(1));
    EXPECT_TRUE(model.update_chats(true, nullptr));  // no dangling listener is called
    EXPECT_DEATH({ ChatModel second; }, "Singleton is already instantiated");
}

}  // namespace
}  // namespace parlex::testing
