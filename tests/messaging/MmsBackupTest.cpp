/*
 * Tests import and export of XML backups holding SMS and MMS records. The fixture's backup text
 * has one SMS, three MMS with parts and address lists, a call and a foreign element. Each test
 * writes that text, or a changed copy of it, to a file and imports it with SmsBackup::import_file.
 * The store is then checked through counts, StoreWriter listings, SQL queries, the search, a
 * session read and part export. Further tests cover the free-space check, an export, reimport and
 * export round trip, a moved MMS, a gzip-compressed backup, and malformed records that must leave
 * the store empty.
 */
#include "tests/messaging/MessagingFixture.h"

#include <fstream>

#include <zlib.h>

#include "messaging/store/Base64.h"
#include "messaging/store/MessageSearch.h"
#include "messaging/store/PartExport.h"
#include "messaging/store/SmsBackup.h"
#include "messaging/store/SmsRecord.h"
#include "messaging/store/SmsSession.h"
#include "platform/HostFile.h"

namespace parlex::testing {
namespace {

// Bytes of every value, as a photo's are, and some that look like markup.
std::vector<std::uint8_t> photo_bytes() {
    // Makes 3000 bytes that cycle through all byte values; for example, i = 300 gives (2100 + 1) &
    // 0xFF = 53. The four characters that need escaping in XML follow, 3004 bytes in all.
    std::vector<std::uint8_t> bytes;
    for (int i = 0; i < 3000; ++i)
        bytes.push_back(static_cast<std::uint8_t>((i * 7 + i / 256) & 0xFF));
    for (char c : std::string("<\"&>"))
        bytes.push_back(static_cast<std::uint8_t>(c));
    return bytes;
}

std::string in_base64(const std::vector<std::uint8_t>& bytes) {
    std::string text;
    // add followed by finish gives the whole encoding in text.
    base64::Encoder encoder;
    encoder.add(bytes, text);
    encoder.finish(text);
    return text;
}

class MmsBackupTest : public MessagingFixture {
protected:
    // A backup as the phone writes one: an sms, an mms with text only, an
    // mms with a photo and a text, a group mms sent to two with one in
    // copy, a call record and an element of another converter.
    std::string backup() {
        // The photo goes in as base64, so the backup holds its bytes in a data attribute.
        const std::string photo = in_base64(photo_bytes());
        // The address lists hold two entries for each of the first two MMS and four for the group
        // one, eight in all. The parts number one, three and two, six in all.
        return "<?xml version='1.0' encoding='UTF-8' standalone='yes' ?>\n<smses count=\"6\">\n"
               "  <sms address=\"+15550001\" date=\"1714550400000\" type=\"1\" body=\"plain sms\" read=\"1\" />\n"
               "  <mms date=\"1714550460000\" msg_box=\"1\" read=\"0\" address=\"+15550001\" m_type=\"132\""
               " ct_t=\"application/vnd.wap.multipart.related\" sub=\"null\" contact_name=\"Ann\">\n"
               "    <parts>\n"
               "      <part seq=\"0\" ct=\"text/plain\" name=\"null\" chset=\"106\" cl=\"text_0.txt\""
               " text=\"Only words &amp; café\" />\n"
               "    </parts>\n"
               "    <addrs>\n"
               "      <addr address=\"+15550001\" type=\"137\" charset=\"106\" />\n"
               "      <addr address=\"+15559999\" type=\"151\" charset=\"106\" />\n"
               "    </addrs>\n"
               "  </mms>\n"
               "  <mms date=\"1714550520000\" msg_box=\"1\" read=\"1\" address=\"+15550002\" m_type=\"132\">\n"
               "    <parts>\n"
               "      <part seq=\"-1\" ct=\"application/smil\" name=\"null\" chset=\"null\" cl=\"smil.xml\""
               " text=\"&lt;smil&gt;&lt;body/&gt;&lt;/smil&gt;\" />\n"
               "      <part seq=\"0\" ct=\"image/jpeg\" name=\"../../evil/photo.jpg\" chset=\"null\""
               " cl=\"photo.jpg\" text=\"null\" data=\"" + photo + "\" />\n"
               "      <part seq=\"1\" ct=\"text/plain\" name=\"null\" chset=\"106\" text=\"Look at this\" />\n"
               "    </parts>\n"
               "    <addrs>\n"
               "      <addr address=\"+15550002\" type=\"137\" charset=\"106\" />\n"
               "      <addr address=\"+15559999\" type=\"151\" charset=\"106\" />\n"
               "    </addrs>\n"
               "  </mms>\n"
               "  <mms date=\"1714550580000\" msg_box=\"2\" read=\"1\" address=\"+15550003~+15550004\" m_type=\"128\">\n"
               "    <parts>\n"
               "      <part seq=\"0\" ct=\"text/plain\" name=\"null\" chset=\"106\" text=\"Hello all\" />\n"
               "      <part seq=\"1\" ct=\"text/x-vcard\" name=\"card.vcf\" chset=\"null\" text=\"null\""
               " data=\"QkVHSU46VkNBUkQNCkVORDpWQ0FSRA0K\" />\n"
               "    </parts>\n"
               "    <addrs>\n"
               "      <addr address=\"insert-address-token\" type=\"137\" charset=\"106\" />\n"
               "      <addr address=\"+15550003\" type=\"151\" charset=\"106\" />\n"
               "      <addr address=\"+15550004\" type=\"151\" charset=\"106\" />\n"
               "      <addr address=\"+15550005\" type=\"130\" charset=\"106\" />\n"
               "    </addrs>\n"
               "  </mms>\n"
               "  <call number=\"+15550001\" duration=\"12\" date=\"1714550640000\" type=\"1\" />\n"
               "  <contact name=\"from another converter\" />\n"
               "</smses>\n";
    }

    // Writes the text unchanged in binary mode and returns the path for import.
    std::string write(const std::string& name, const std::string& text) {
        auto path = (m_root / name).string();
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }

    // A failed read is a test failure and gives an empty string.
    std::string read(const std::string& path) {
        auto text = platform::HostFile::read_all(path);
        EXPECT_TRUE(text) << text.error();
        return text ? *text : std::string();
    }

    // Returns the first column of the first row, or -1 when the query gives no row.
    std::int64_t count(const char* sql) {
        platform::SqliteStatement query(db(), sql);
        std::int64_t value = query.step() == platform::SqliteStatement::Step::Row ? query.int64(0) : -1;
        query.reset();
        return value;
    }

    void empty_store() {
        // Only recipients and messages are deleted; the check after it expects the parts to go
        // with their messages.
        ASSERT_TRUE(db().exec("DELETE FROM recipients; DELETE FROM messages"));
        ASSERT_EQ(count("SELECT count(*) FROM message_parts"), 0);
    }
};

TEST_F(MmsBackupTest, AnMmsIsOneMessageWithItsPartsAndAddresses) {
    // Four messages: the SMS and the three MMS. Two attachments: the photo and the card. The call
    // and the contact element are counted as skipped.
    auto counts = SmsBackup::import_file(db(), write("in.xml", backup()));
    ASSERT_TRUE(counts) << counts.error();
    EXPECT_EQ(counts->messages, 4);
    EXPECT_EQ(counts->mms, 3);
    EXPECT_EQ(counts->attachments, 2);
    EXPECT_EQ(counts->skipped_calls, 1);
    EXPECT_EQ(counts->skipped_elements, 1);

    StoreWriter store(db());
    auto inbox = store.list(FolderKind::Inbox);
    // The inbox holds the SMS and the two MMS with msg_box 1; the text MMS is at index 1 and the
    // photo MMS at index 2.
    ASSERT_EQ(inbox.size(), 3u);
    // The &amp; entity is decoded to an ampersand, and the text part becomes the subject.
    EXPECT_EQ(inbox[1].message.subject, u"Only words & café");
    EXPECT_EQ(inbox[1].message.sender_address, u"+15550001");
    EXPECT_EQ(inbox[1].message.sender_name, u"Ann");
    // read="0" leaves the read flag clear.
    EXPECT_EQ(inbox[1].message.flags & message_flag::read, 0u);
    EXPECT_EQ(inbox[2].message.subject, u"Look at this");
    EXPECT_EQ(inbox[2].message.sender_address, u"+15550002");
    // The group message shows in the chat of its first recipient; the
    // others are its recipients too, the one in copy as such.
    auto sent = store.list(FolderKind::Sent);
    // msg_box 2 puts the group MMS in Sent.
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].message.subject, u"Hello all");
    ASSERT_EQ(sent[0].message.recipients.size(), 3u);
    EXPECT_EQ(sent[0].message.recipients[0].address, u"+15550003");
    EXPECT_EQ(sent[0].message.recipients[2].address, u"+15550005");
    // The address with type 130 is stored with recipient_type 2.
    EXPECT_EQ(count("SELECT recipient_type FROM recipients WHERE address = '+15550005'"), 2);
    // All 2 + 2 + 4 address elements of the three MMS are kept.
    EXPECT_EQ(count("SELECT count(*) FROM mms_addresses"), 8);

    // The photo is kept whole, with its type and its name as data only.
    platform::SqliteStatement photo(db(), "SELECT content_type, name, size, data FROM message_parts WHERE data IS NOT"
                                          " NULL ORDER BY id LIMIT 1");
    ASSERT_EQ(photo.step(), platform::SqliteStatement::Step::Row);
    EXPECT_EQ(photo.utf8(0), "image/jpeg");
    // The name with parent-directory steps is stored as text only, and no directory is made from
    // it.
    EXPECT_EQ(photo.utf8(1), "../../evil/photo.jpg");
    EXPECT_EQ(photo.int64(2), static_cast<std::int64_t>(photo_bytes().size()));
    // The blob equals the decoded photo, all 3004 bytes.
    EXPECT_EQ(photo.blob(3), photo_bytes());
    photo.reset();
    EXPECT_FALSE(std::filesystem::exists(m_root / "evil"));

    // Its text is searched as any other.
    auto found = MessageSearch(db()).find(u"cafe", {});
    // Only Ann's MMS matches, its café matching the typed cafe as a prefix.
    ASSERT_TRUE(found && found->size() == 1u);
    EXPECT_EQ(found->front().text, u"Only words & café");

    // A second import finds every message already there.
    auto again = SmsBackup::import_file(db(), write("in.xml", backup()));
    ASSERT_TRUE(again) << again.error();
    // The second import adds nothing: all four messages are reported as duplicates, and the part
    // count stays at 6 (1 + 3 + 2).
    EXPECT_EQ(again->messages, 0);
    EXPECT_EQ(again->duplicates, 4);
    EXPECT_EQ(count("SELECT count(*) FROM message_parts"), 6);
}

// A record lists the media parts without their bytes; an opened part is
// written whole under its safe name, beside whatever the folder holds and
// never through a link placed there.
TEST_F(MmsBackupTest, AnOpenedPartIsWrittenWholeUnderANewSafeName) {
    ASSERT_TRUE(SmsBackup::import_file(db(), write("in.xml", backup())));
    SmsSession session(m_device->database());
    auto inbox = StoreWriter(db()).list(FolderKind::Inbox);
    ASSERT_EQ(inbox.size(), 3u);
    SmsRecord record;
    // The photo MMS is read back through the session into an SmsRecord.
    ASSERT_TRUE(read_sms(session, inbox[2].id, record));
    EXPECT_TRUE(record.content().multimedia);
    ASSERT_EQ(record.content().attachments.size(), 1u) << "the layout and the text are no attachments";
    const MessagePart& photo = record.content().attachments[0];
    EXPECT_EQ(photo.content_type, u"image/jpeg");
    // The part keeps its name as stored; only the export makes a safe name from it.
    EXPECT_EQ(photo.name, u"../../evil/photo.jpg");
    EXPECT_EQ(photo.size, static_cast<std::int64_t>(photo_bytes().size()));

    auto folder = m_root / "Temp";
    std::filesystem::create_directories(folder);
    auto elsewhere = m_root / "elsewhere.jpg";
    std::ofstream(elsewhere) << "kept";
    // A link with the name the second export would try next, pointing outside the folder.
    std::filesystem::create_symlink(elsewhere, folder / "photo (2).jpg");
    std::vector<std::string> names;
    for (int i = 0; i < 2; ++i) {
        // Two exports of the same part: the first writes photo.jpg. The second finds photo.jpg and
        // the link at photo (2).jpg both taken, so it writes photo (3).jpg.
        auto written = export_part(session, photo, folder);
        ASSERT_TRUE(written) << written.error();
        EXPECT_EQ(written->parent_path(), folder);
        names.push_back(written->filename().string());
        std::string bytes = read(written->string());
        EXPECT_EQ(std::vector<std::uint8_t>(bytes.begin(), bytes.end()), photo_bytes());
    }
    EXPECT_EQ(names, (std::vector<std::string>{"photo.jpg", "photo (3).jpg"}));
    // The linked file outside the folder is left as it was.
    EXPECT_EQ(read(elsewhere.string()), "kept");
    EXPECT_FALSE(std::filesystem::exists(m_root / "evil"));
}

// A part that would not leave the disk its margin fails the import before
// it is written, and nothing of the import stays; with room, it goes in.
TEST_F(MmsBackupTest, APartLargerThanTheFreeSpaceFailsTheImportCleanly) {
    const std::uint64_t photo = photo_bytes().size();
    // Free space is set to exactly the margin plus one photo.
    std::uint64_t free = free_space_margin + photo;
    int asked = 0;
    // The stub counts how often the import asks and answers with whatever free holds at that
    // moment.
    FreeSpace disk = [&]() -> platform::Expected<std::uint64_t> {
        ++asked;
        return free;
    };
    auto path = write("in.xml", backup());
    // The third argument is left at its default, and the stub answers for the disk.
    auto refused = SmsBackup::import_file(db(), path, {}, disk);
    ASSERT_FALSE(refused);
    EXPECT_NE(refused.error().find("an mms part of " + std::to_string(photo) + " bytes does not fit on the store's disk"),
              std::string::npos)
        << refused.error();
    // rfind at position 0 checks that the message starts with the backup's path and a colon.
    EXPECT_EQ(refused.error().rfind(path + ":", 0), 0u) << refused.error();
    EXPECT_EQ(asked, 1) << "asked before the photo, the first part with bytes";
    // The refusal leaves nothing, not even the plain SMS that comes before the photo in the file.
    EXPECT_EQ(count("SELECT count(*) FROM messages"), 0);
    EXPECT_EQ(count("SELECT count(*) FROM message_parts"), 0);

    // With room for the margin and twice the photo, the same file imports with both attachments.
    free = free_space_margin + 2 * photo;
    auto counts = SmsBackup::import_file(db(), path, {}, disk);
    ASSERT_TRUE(counts) << counts.error();
    EXPECT_EQ(counts->attachments, 2);
}

TEST_F(MmsBackupTest, ImportExportImportGivesTheSameFileByteForByte) {
    auto counts = SmsBackup::import_file(db(), write("in.xml", backup()));
    ASSERT_TRUE(counts) << counts.error();
    auto first = (m_root / "first.xml").string();
    // Exports the whole store to a new XML file.
    auto exported = SmsBackup::export_file(db(), first);
    ASSERT_TRUE(exported) << exported.error();
    EXPECT_EQ(exported->messages, 4);
    EXPECT_EQ(exported->mms, 3);
    EXPECT_EQ(exported->attachments, 2);
    std::string text = read(first);
    // The photo is written back as the same base64 text it came in as.
    EXPECT_NE(text.find("data=\"" + in_base64(photo_bytes()) + "\""), std::string::npos);
    // The copy recipient keeps its type 130 in the exported address list.
    EXPECT_NE(text.find("<addr address=\"+15550005\" type=\"130\" charset=\"106\" />"), std::string::npos);

    // The store is emptied, so the reimport adds every message again rather than finding
    // duplicates.
    empty_store();
    auto reimported = SmsBackup::import_file(db(), first);
    ASSERT_TRUE(reimported) << reimported.error();
    EXPECT_EQ(reimported->messages, 4);
    EXPECT_EQ(reimported->attachments, 2);
    auto second = (m_root / "second.xml").string();
    ASSERT_TRUE(SmsBackup::export_file(db(), second));
    // The second export must equal the first byte for byte.
    EXPECT_EQ(read(second), text);
}

TEST_F(MmsBackupTest, AnMmsMovedToAnotherFolderKeepsItsParts) {
    std::string text = backup();
    // The 11 characters of msg_box="2" become msg_box="4", which puts the group MMS in the Outbox.
    text.replace(text.find("msg_box=\"2\""), 11, "msg_box=\"4\"");
    ASSERT_TRUE(SmsBackup::import_file(db(), write("in.xml", text)));
    StoreWriter store(db());
    auto outbox = store.list(FolderKind::Outbox);
    ASSERT_EQ(outbox.size(), 1u);
    {
        // The move runs inside a transaction committed here.
        platform::SqliteTransaction transaction(db());
        ASSERT_FALSE(store.move_as_copy(outbox[0].id, FolderKind::Sent).empty());
        ASSERT_TRUE(transaction.commit());
    }
    // The joins count only parts and addresses whose message still exists, so all 6 and 8 must
    // still be attached after the move.
    EXPECT_EQ(count("SELECT count(*) FROM message_parts p JOIN messages m ON m.id = p.message_id"), 6);
    EXPECT_EQ(count("SELECT count(*) FROM mms_addresses a JOIN messages m ON m.id = a.message_id"), 8);
    auto out = (m_root / "out.xml").string();
    auto exported = SmsBackup::export_file(db(), out);
    ASSERT_TRUE(exported) << exported.error();
    // Both attachments are still exported after the move.
    EXPECT_EQ(exported->attachments, 2);
}

TEST_F(MmsBackupTest, ACompressedBackupWithMmsImportsAsThePlainOne) {
    std::string text = backup();
    auto packed = (m_root / "in.xml.gz").string();
    // Writes the same backup gzip-compressed under a .gz name; the import must read it as it reads
    // the plain file.
    gzFile out = gzopen(packed.c_str(), "wb");
    ASSERT_NE(out, nullptr);
    // gzwrite returns the number of uncompressed bytes it took, so it must equal the text size.
    ASSERT_EQ(gzwrite(out, text.data(), static_cast<unsigned>(text.size())), static_cast<int>(text.size()));
    ASSERT_EQ(gzclose(out), Z_OK);
    auto counts = SmsBackup::import_file(db(), packed);
    ASSERT_TRUE(counts) << counts.error();
    EXPECT_EQ(counts->mms, 3);
    EXPECT_EQ(counts->attachments, 2);
    EXPECT_EQ(count("SELECT count(*) FROM message_parts WHERE data IS NOT NULL"), 2);
}

TEST_F(MmsBackupTest, AMalformedMmsImportsNothing) {
    struct Case {
        std::string from, to, error;
    };
    // Each case changes one spot of the good backup: a character that is not base64 in the card's
    // data, a msg_box outside 1 to 4, and a date that is not a number.
    const Case cases[] = {
        {"data=\"QkVHSU46", "data=\"Qk!HSU46", "an mms part whose data is not base64"},
        {"msg_box=\"2\"", "msg_box=\"9\"", "an mms without a msg_box from 1 to 4"},
        {"<mms date=\"1714550520000\"", "<mms date=\"soon\"", "an mms without a valid date"},
    };
    for (auto& c : cases) {
        std::string text = backup();
        auto at = text.find(c.from);
        ASSERT_NE(at, std::string::npos) << c.from;
        text.replace(at, c.from.size(), c.to);
        auto path = write("bad.xml", text);
        auto counts = SmsBackup::import_file(db(), path);
        ASSERT_FALSE(counts) << c.to;
        EXPECT_NE(counts.error().find(c.error), std::string::npos) << counts.error();
        // Every error starts with the file's path and a colon.
        EXPECT_EQ(counts.error().rfind(path + ":", 0), 0u) << counts.error();
        // The whole import is undone, even the records before the bad one.
        EXPECT_EQ(count("SELECT count(*) FROM messages"), 0);
        EXPECT_EQ(count("SELECT count(*) FROM message_parts"), 0);
    }
}

}  // namespace
}  // namespace parlex::testing
