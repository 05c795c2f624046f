/*
 * Tests SmsSession over the fixture's device database: finding the message store, the row window
 * behind get_length and get_id, read flags and deletion, create_and_submit, and how damaged rows
 * are noted. Two helpers write straight to SQLite. fill_inbox adds messages in one locked
 * transaction, and rename_store renames the store whose id is 2. Each test opens its session once
 * the rows it reads are in place, except where a test changes the folder under an open session on
 * purpose.
 */
#include "tests/messaging/MessagingFixture.h"

#include "messaging/store/SmsSession.h"

namespace parlex::testing {
namespace {

class SmsSessionTest : public MessagingFixture {
protected:
    void fill_inbox(int count) {
        // The device lock is taken before the transaction begins, and the count adds commit
        // together. The empty sender name lets each message be read back.
        platform::DatabaseLock lock(m_device->database());
        platform::SqliteTransaction transaction(db());
        StoreWriter writer(db());
        for (int i = 0; i < count; ++i) {
            NewMessage m;
            m.subject = u"text";
            m.sender_address = u"+100";
            m.sender_name = u"";
            writer.add(m);
        }
        ASSERT_TRUE(transaction.commit());
    }
    void rename_store(const char16_t* name) {
        // Only the store row with id 2 is renamed; the store test below expects has_store to
        // follow that row's name.
        platform::SqliteStatement rename(db(), "UPDATE stores SET display_name = ? WHERE id = 2");
        rename.bind(1, std::u16string_view(name));
        ASSERT_TRUE(rename.run());
    }
};

TEST_F(SmsSessionTest, FindsTheStoreByCaseSensitiveSubstring) {
    struct Case {
        const char16_t* name;
        bool found;
    };
    // The name must contain SMS in capitals, so "sms" and "Sms box" are not found. For those names
    // the inbox then counts as empty and gives no identifiers.
    for (auto c : {Case{u"SMS", true}, Case{u"MySMSStore", true}, Case{u"sms", false}, Case{u"Sms box", false}}) {
        rename_store(c.name);
        // A message is received in each case so that a store that is found has something to count.
        receive(u"+1", u"hi", at(1));
        SmsSession session(m_device->database());
        EXPECT_EQ(session.has_store(), c.found);
        EXPECT_EQ(session.get_length(FolderKind::Inbox) > 0, c.found);
        EXPECT_EQ(session.get_id(FolderKind::Inbox, 0).empty(), !c.found);
    }
}

TEST_F(SmsSessionTest, RowWindowHoldsAThousandPositions) {
    fill_inbox(1100);
    SmsSession session(m_device->database());
    ASSERT_EQ(session.get_length(FolderKind::Inbox), 1100);
    EntryId first = session.get_id(FolderKind::Inbox, 0);
    // Positions 0 to 999 come from a single window query. Position 1000 needs a second query, and
    // that window also covers 1099.
    EntryId last_of_window = session.get_id(FolderKind::Inbox, 999);
    EXPECT_FALSE(first.empty());
    // Identifiers grow with position within the window.
    EXPECT_LT(first, last_of_window);
    EXPECT_EQ(session.window_queries(), 1);
    EXPECT_FALSE(session.get_id(FolderKind::Inbox, 1000).empty());
    EXPECT_EQ(session.window_queries(), 2);
    EXPECT_FALSE(session.get_id(FolderKind::Inbox, 1099).empty());
    EXPECT_EQ(session.window_queries(), 2);
    // Past the end the query returns no rows.
    EXPECT_TRUE(session.get_id(FolderKind::Inbox, 1100).empty());
}

TEST_F(SmsSessionTest, WindowIsNotAnsweredAfterTheFolderChanged) {
    std::vector<EntryId> ids;
    for (int i = 0; i < 10; ++i)
        ids.push_back(receive(u"+1", u"m", at(1, i)));
    SmsSession session(m_device->database());
    EXPECT_EQ(session.get_id(FolderKind::Inbox, 9), ids[9]);

    // Another program deletes the oldest message and a new one arrives.
    {
        // A second connection to the same database file changes the folder without going through
        // the session.
        platform::SqliteDatabase other;
        ASSERT_TRUE(other.open(m_device->device().database_path().string()));
        StoreWriter writer(other);
        ASSERT_TRUE(writer.remove(ids[0]));
    }
    EntryId newest = receive(u"+1", u"new", at(2));
    // One message removed and one added keep the length at 10, so the session must notice the
    // change itself rather than answer from its earlier window. Position 9 is now the newest
    // message and position 0 the second oldest.
    ASSERT_EQ(session.get_length(FolderKind::Inbox), 10);
    EXPECT_EQ(session.get_id(FolderKind::Inbox, 9), newest);
    EXPECT_EQ(session.get_id(FolderKind::Inbox, 0), ids[1]);
}

TEST_F(SmsSessionTest, ReadStateAndDeletion) {
    EntryId id = receive(u"+1", u"hi", at(1));
    SmsSession session(m_device->database());
    // Reads the stored read flags; value() assumes the message opens and has flags.
    auto flags = [&] { return session.read_flags(*session.open_message(id)).value(); };
    EXPECT_TRUE(session.set_sms_read(id, true));
    EXPECT_EQ(flags(), 1u);
    // Setting the same state twice succeeds and leaves the flags as they were.
    EXPECT_TRUE(session.set_sms_read(id, true));
    EXPECT_EQ(flags(), 1u);
    EXPECT_TRUE(session.set_sms_read(id, false));
    EXPECT_EQ(flags(), 0u);

    // Deleting needs the folder the message is in: naming Sent for an inbox message fails and the
    // message stays.
    EXPECT_FALSE(session.delete_message(FolderKind::Sent, id));
    EXPECT_TRUE(session.delete_message(FolderKind::Inbox, id));
    EXPECT_FALSE(session.open_message(id).has_value());
    EXPECT_FALSE(session.set_sms_read(id, true));
}

TEST_F(SmsSessionTest, CreateAndSubmitPutsOneMessageInTheOutbox) {
    SmsSession session(m_device->database());
    const std::u16string text = u"Привет, 😀 world";
    // There are three recipients, yet the test expects a single outbox row holding all three in
    // order.
    ASSERT_TRUE(session.create_and_submit({u"+111", u"+222", u"+333"}, text));
    EXPECT_EQ(session.get_length(FolderKind::Drafts), 0);
    ASSERT_EQ(session.get_length(FolderKind::Outbox), 1);
    auto row = StoreWriter(db()).find(session.get_id(FolderKind::Outbox, 0));
    ASSERT_TRUE(row.has_value());
    EXPECT_EQ(row->message.subject, text);
    // The flags and status values are pinned as stored. sms_unicode is set because the text holds
    // Cyrillic letters and an emoji.
    EXPECT_EQ(row->message.flags, 0x28u);
    EXPECT_EQ(row->message.status, 0x00040000u);
    EXPECT_TRUE(row->message.sms_unicode);
    ASSERT_EQ(row->message.recipients.size(), 3u);
    EXPECT_EQ(row->message.recipients[2].address, u"+333");
}

// A damaged store answers as a broken one must: neutrally, without
// reading past what it gave, and with the failure noted on the database.
// Each case breaks one thing a damaged file can break, in a store of 25
// inbox messages.
TEST_F(SmsSessionTest, DamagedRowsAreNotedFailedReads) {
    struct Case {
        const char* damage;
        const char* sql;
    };
    // Each case damages either the inbox count or the row three ids below the newest, so the
    // damaged row is among the first read from the end.
    const Case cases[] = {
        // Positions 20 to 39 then get a window of 15 rows.
        {"count above the rows", "UPDATE folders SET message_count = 50 WHERE kind = 0"},
        {"count of another type", "UPDATE folders SET message_count = 'many' WHERE kind = 0"},
        {"count out of range", "UPDATE folders SET message_count = 3000000000 WHERE kind = 0"},
        {"identifier as text", "UPDATE messages SET entry_id = 'id' WHERE id = (SELECT max(id) - 3 FROM messages)"},
        {"empty identifier", "UPDATE messages SET entry_id = x'' WHERE id = (SELECT max(id) - 3 FROM messages)"},
        {"oversized identifier",
         "UPDATE messages SET entry_id = zeroblob(70000) WHERE id = (SELECT max(id) - 3 FROM messages)"},
        {"flags as text", "UPDATE messages SET flags = 'read' WHERE id = (SELECT max(id) - 3 FROM messages)"},
        {"subject as blob", "UPDATE messages SET subject = x'00ff' WHERE id = (SELECT max(id) - 3 FROM messages)"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.damage);
        // Clears every message and zeroes the counts, so each case starts from the same 25
        // undamaged rows.
        ASSERT_TRUE(db().exec("DELETE FROM messages; UPDATE folders SET message_count = 0"));
        fill_inbox(25);
        ASSERT_TRUE(db().exec(c.sql));
        // The failure counter is taken after the damage and before the session opens, so any rise
        // comes from the reads below.
        std::uint64_t failures = db().read_failures();
        SmsSession session(m_device->database());
        {
            // As the poll reads: from the end of the folder, in one snapshot.
            SmsSession::Snapshot snapshot(session);
            // Positions count down from length - 1. A position whose identifier comes back empty
            // is skipped rather than opened.
            for (std::int32_t position = session.get_length(FolderKind::Inbox) - 1; position >= 0; --position) {
                EntryId id = session.get_id(FolderKind::Inbox, position);
                if (!id.empty())
                    session.open_message(id);
            }
        }
        // Every kind of damage must raise the counter and leave the inbox marked unreadable for
        // this session.
        EXPECT_GT(db().read_failures(), failures);
        EXPECT_FALSE(session.readable(FolderKind::Inbox));
        // Outside a snapshot, a window shorter than the count promised is
        // never indexed past its end either.
        SmsSession plain(m_device->database());
        // Walking positions up to 60, past the damaged count of 50, checks that get_id stays
        // within the rows it fetched.
        for (std::int32_t position = 0; position < 60; ++position)
            plain.get_id(FolderKind::Inbox, position);
    }
    EXPECT_EQ(db().read_failure(), "the message store is damaged: a folder holds fewer messages than it counts");
}

}  // namespace
}  // namespace parlex::testing
