/*
 * Tests SmsRecord as read_sms and ensure_read fill it through an SmsSession on the fixture's
 * device database. The cases cover the party and text of a received message, local time from a
 * time zone, which reads fail, how the recipient list is read, the report kind taken from the
 * message class, and the order compare gives. Messages are put in with the fixture's receive, sent
 * and add helpers before the session that reads them is opened.
 */
#include "tests/messaging/MessagingFixture.h"

#include "messaging/store/SmsRecord.h"
#include "messaging/store/SmsSession.h"

namespace parlex::testing {
namespace {

using Zone = platform::TimeZoneInformation;

class SmsRecordTest : public MessagingFixture {};

TEST_F(SmsRecordTest, ReadsAReceivedMessage) {
    EntryId id = receive(u"+79161234567", u"Hello", at(12), u"Ann");
    SmsSession session(m_device->database());
    // A zero bias in unknown mode leaves unchanged the 12 o'clock given to receive, as the hour
    // check below shows.
    session.set_time_zone(Zone{0, 0, 0, Zone::Mode::Unknown});
    SmsRecord record(id, FolderKind::Inbox);
    ASSERT_TRUE(ensure_read(session, record));
    EXPECT_EQ(record.party(), (Party{u"Ann", u"+79161234567"}));
    EXPECT_EQ(record.text(), u"Hello");
    EXPECT_EQ(record.content().time.calendar().hour, 12);
    EXPECT_FALSE(record.content().time_text.empty());
    EXPECT_FALSE(record.content().date_text.empty());
    EXPECT_EQ(record.report(), ReportKind::None);
}

TEST_F(SmsRecordTest, LocalTimeUsesWholeHoursOfTheZone) {
    struct Case {
        Zone zone;
        int hour;
        int minute;
    };
    // The hour is 12 minus the zone's offset in whole hours. A bias of -180 gives 15, and -330
    // gives 17:00 rather than 17:30. A bias of 60 with -60 in daylight mode gives 12, and 300 in
    // standard mode gives 7.
    const Case cases[] = {
        {{-180, 0, 0, Zone::Mode::Unknown}, 15, 0},
        {{-330, 0, 0, Zone::Mode::Unknown}, 17, 0},
        {{60, 0, -60, Zone::Mode::Daylight}, 12, 0},
        {{300, 0, -60, Zone::Mode::Standard}, 7, 0},
    };
    EntryId id = receive(u"+1", u"t", at(12));
    for (auto& c : cases) {
        SmsSession session(m_device->database());
        session.set_time_zone(c.zone);
        SmsRecord record(id, FolderKind::Inbox);
        ASSERT_TRUE(read_sms(session, id, record));
        EXPECT_EQ(record.content().time.calendar().hour, c.hour) << c.zone.bias;
        EXPECT_EQ(record.content().time.calendar().minute, c.minute);
    }
}

TEST_F(SmsRecordTest, FailuresAndRecipientRules) {
    NewMessage no_name;
    no_name.subject = u"text";
    no_name.sender_address = u"+1";
    EntryId nameless = add(no_name);

    EntryId no_recipients = sent({}, u"to nobody", at(1));

    NewMessage rows;
    rows.flags = message_flag::from_me;
    rows.folder = FolderKind::Sent;
    rows.subject = u"x";
    rows.recipients = {{u"", u"+1"}, {u"", u""}, {u"Bob", u"+2"}};
    EntryId ended = add(rows);

    SmsSession session(m_device->database());
    SmsRecord a(nameless, FolderKind::Inbox);
    // With no sender name set the read fails, yet the text is filled in before it does.
    EXPECT_FALSE(read_sms(session, nameless, a));
    EXPECT_EQ(a.text(), u"text");

    SmsRecord b(no_recipients, FolderKind::Sent);
    // read_sms accepts a sent message without recipients but ensure_read refuses it, so
    // ensure_read checks more than read_sms does.
    EXPECT_TRUE(read_sms(session, no_recipients, b));
    SmsRecord b2(no_recipients, FolderKind::Sent);
    EXPECT_FALSE(ensure_read(session, b2));

    SmsRecord c(ended, FolderKind::Sent);
    ASSERT_TRUE(ensure_read(session, c));
    // The second row has an empty name and address, and the recipients stop there: Bob's row after
    // it is not kept, and the party is the first row.
    ASSERT_EQ(c.content().recipients.size(), 1u);
    EXPECT_EQ(c.party(), (Party{u"", u"+1"}));
}

TEST_F(SmsRecordTest, ReportClassIsCaseSensitive) {
    struct Case {
        std::optional<std::u16string> message_class;
        ReportKind kind;
    };
    // Only the exact class strings select a report. The lower-case spelling and an absent class
    // both give None.
    const Case cases[] = {{u"REPORT.IPM.SMStext.DR", ReportKind::Delivery},
                          {u"REPORT.IPM.SMStext.NDR", ReportKind::NonDelivery},
                          {u"report.ipm.smstext.dr", ReportKind::None},
                          {std::nullopt, ReportKind::None}};
    SmsSession session(m_device->database());
    for (auto& c : cases) {
        NewMessage m;
        m.subject = u"r";
        // An empty sender name, unlike an unset one, lets the read succeed.
        m.sender_name = u"";
        m.sender_address = u"+1";
        m.message_class = c.message_class;
        EntryId id = add(m);
        SmsRecord record(id, FolderKind::Inbox);
        ASSERT_TRUE(ensure_read(session, record));
        EXPECT_EQ(record.report(), c.kind);
    }
}

TEST_F(SmsRecordTest, OrderIsTimeThenIdentifier) {
    EntryId late = receive(u"+1", u"a", at(2));
    EntryId early = receive(u"+1", u"b", at(1));
    EntryId same_time = receive(u"+1", u"c", at(2));
    SmsSession session(m_device->database());
    auto read = [&](const EntryId& id) {
        SmsRecord r(id, FolderKind::Inbox);
        EXPECT_TRUE(ensure_read(session, r));
        return r;
    };
    SmsRecord a = read(late), b = read(early), c = read(same_time);
    EXPECT_LT(compare(b, a), 0);
    EXPECT_GT(compare(a, b), 0);
    // late and same_time share time 2, so their identifiers decide, and late, which was added
    // first, sorts first.
    EXPECT_LT(compare(a, c), 0);  // same time: the identifier decides
    EXPECT_EQ(compare(a, read(late)), 0);
    // Neither record is read, and the one-byte identifier sorts before the two-byte one although
    // its byte is larger. So length is compared before the bytes.
    SmsRecord short_id(EntryId(std::vector<std::uint8_t>{9}), FolderKind::Inbox);
    SmsRecord long_id(EntryId(std::vector<std::uint8_t>{1, 1}), FolderKind::Inbox);
    EXPECT_LT(compare(short_id, long_id), 0);
}

}  // namespace
}  // namespace parlex::testing
