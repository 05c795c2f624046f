/*
 * Tests SmsBackup import and export of SMS backup XML files against the messaging store. The
 * fixture wraps a given body in an XML declaration and root element, and counts what the store
 * holds. An import is all or nothing: a malformed record, a stop from the progress callback or a
 * cut compressed file stores nothing. Errors name the file and, for a record, its line.
 * Re-importing a file or an export of the store counts duplicates instead of storing them. MMS,
 * calls and unknown elements and attributes are skipped and counted.
 */
#include "tests/messaging/MessagingFixture.h"

#include <fstream>

#include <zlib.h>

#include "messaging/model/ChatModel.h"
#include "messaging/store/SmsBackup.h"
#include "platform/HostFile.h"
#include "runtime/File.h"

namespace parlex::testing {
namespace {

using namespace std::literals;

class SmsBackupTest : public MessagingFixture {
protected:
    // The root's count is always 3 whatever the body holds. The stopped import still reports a
    // total of 1000, so that total is not taken from this attribute.
    std::string write(const std::string& name, const std::string& body) {
        auto path = (m_root / name).string();
        std::ofstream(path) << "<?xml version='1.0' encoding='UTF-8' standalone='yes' ?>\n<smses count=\"3\">\n"
                            << body << "</smses>\n";
        return path;
    }
    std::size_t stored() { return StoreWriter(db()).list_all().size(); }
};

const std::string good =
    "  <sms protocol=\"0\" address=\"+7 916 555-12-34\" date=\"1714550400000\" type=\"1\" subject=\"null\""
    " body=\"Привет &amp; &#55357;&#56832;\" read=\"0\" contact_name=\"Дима\" />\n"
    "  <mms date=\"1714550400000\" msg_box=\"1\" />\n"
    "  <sms address=\"89165551234\" date=\"1714550460000\" type=\"2\" body=\"Hi\" read=\"1\""
    " contact_name=\"(Unknown)\" />\n";

TEST_F(SmsBackupTest, ImportsAndExportsTheSameChats) {
    // The mms element is counted as skipped, not stored. The received sms reaches the Inbox with
    // its entity and surrogate-pair references decoded and its contact name kept.
    auto counts = SmsBackup::import_file(db(), write("in.xml", good));
    ASSERT_TRUE(counts) << counts.error();
    EXPECT_EQ(counts->messages, 2);
    EXPECT_EQ(counts->skipped_mms, 1);
    auto rows = StoreWriter(db()).list(FolderKind::Inbox);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].message.subject, u"Привет & \U0001F600");
    EXPECT_EQ(rows[0].message.sender_name, u"Дима");

    // Takes each chat's key, name, unread count and message count from a fresh model, so the chats
    // before and after a round trip can be compared.
    auto json = [&] {
        ChatModel model(m_device->database());
        model.load_chats(nullptr);
        std::vector<std::tuple<std::u16string, std::u16string, int, std::size_t>> chats;
        for (int i = 0; i < model.chat_count(); ++i)
            chats.emplace_back(model.chat(i).key, model.chat(i).name, model.chat(i).unread,
                               model.chat(i).messages.size());
        return chats;
    };
    auto before = json();
    ASSERT_EQ(before.size(), 1u);
    // The two differently written addresses end up as one chat with two messages.
    EXPECT_EQ(std::get<3>(before[0]), 2u);

    auto out = (m_root / "out.xml").string();
    auto exported = SmsBackup::export_file(db(), out);
    ASSERT_TRUE(exported) << exported.error();
    EXPECT_EQ(exported->messages, 2);
    // Empties the messages table and deletes the app cache, so the re-import must rebuild every
    // chat from the exported file alone.
    platform::SqliteStatement clear(db(), "DELETE FROM messages");
    ASSERT_TRUE(clear.run());
    delete_file(u"%app_path%/cache");
    counts = SmsBackup::import_file(db(), out);
    ASSERT_TRUE(counts) << counts.error();
    EXPECT_EQ(json(), before);
}

TEST_F(SmsBackupTest, AMalformedRecordImportsNothing) {
    struct Case {
        std::string record;
        std::string error;
    };
    const Case cases[] = {
        {"  <sms address=\"1\" date=\"x\" type=\"1\" body=\"b\" />\n", ":6: an sms without a valid date"},
        // Past the last time the store can hold (it would wrap to a time in the past).
        {"  <sms address=\"1\" date=\"922337203685477\" type=\"1\" body=\"b\" />\n",
         ":6: an sms without a valid date"},
        {"  <sms address=\"1\" date=\"1\" type=\"9\" body=\"b\" />\n", ":6: an sms without a type from 1 to 6"},
        {"  <sms address=\"\" date=\"1\" type=\"1\" body=\"b\" contact_name=\"null\" />\n",
         ":6: an sms without an address"},
        {"  <sms address=\"1\" date=\"1\" type=\"1\" body=\"\xFF\" />\n", ":6: text that is not valid UTF-8"},
        {"  <sms address=\"1\" date=\"1\" type=\"1\" body=\"&#55357;\" />\n", ":6: text that is not valid UTF-8"},
        {"  <sms address=\"1\" date=\"1\" type=\"1\" />\n", ":6: an sms without a body"},
        {"  <sms address=\"1\" date=\"1\" type=\"1\" body=\"b\" read=\"2\" />\n", ":6: an sms whose read"},
        {"  <sms address=\"1\" date=\"1\" type=\"1\" body=\"b\"\n", ":"},
        // A NUL would end the text where it stands.
        {"  <sms address=\"1\" date=\"1\" type=\"1\" body=\"ab&#0;cd\" />\n", ":6: a NUL character"},
        {"  <sms address=\"1\" date=\"1\" type=\"1\" body=\"ab&#x00;cd\" />\n", ":6: a NUL character"},
        {std::string("  <sms address=\"1\" date=\"1\" type=\"1\" body=\"ab\0cd\" />\n"sv),
         ":6: a NUL character"},
    };
    for (auto& c : cases) {
        auto path = write("bad.xml", good + c.record);
        auto counts = SmsBackup::import_file(db(), path);
        EXPECT_FALSE(counts) << c.record;
        // rfind from position 0 checks only that the error starts with the expected text, leaving
        // the rest of the message free.
        EXPECT_EQ(counts.error().rfind(path + c.error, 0), 0u) << counts.error();
        EXPECT_EQ(stored(), 0u);
    }
}

TEST_F(SmsBackupTest, NumericReferencesThatAreNotNulStay) {
    // Only a reference to code 0 is refused. Decimal and hex references to other characters decode
    // into the body: a newline, a digit and a letter.
    auto counts = SmsBackup::import_file(
        db(), write("refs.xml", "  <sms address=\"1\" date=\"1\" type=\"1\" body=\"&#10;&#x30;&#100;\" />\n"));
    ASSERT_TRUE(counts) << counts.error();
    EXPECT_EQ(StoreWriter(db()).list(FolderKind::Inbox).at(0).message.subject, u"\n0d");
}

TEST_F(SmsBackupTest, TheLineOfADefectDeepInALargeFile) {
    std::string body;
    for (int i = 0; i < 5000; ++i)
        body += "  <sms address=\"1\" date=\"" + std::to_string(i) + "\" type=\"1\" body=\"b\" />\n";
    body += "  <sms address=\"1\" date=\"1\" type=\"7\" body=\"b\" />\n";
    auto path = write("large.xml", body);
    auto counts = SmsBackup::import_file(db(), path);
    EXPECT_EQ(counts.error(), path + ":5003: an sms without a type from 1 to 6");
    EXPECT_EQ(stored(), 0u);
}

TEST_F(SmsBackupTest, ReimportingSkipsWhatTheStoreHolds) {
    auto first = SmsBackup::import_file(db(), write("in.xml", good));
    ASSERT_TRUE(first) << first.error();
    auto again = SmsBackup::import_file(db(), write("in.xml", good));
    ASSERT_TRUE(again) << again.error();
    // Importing the same file again adds nothing and counts both stored sms as duplicates. The mms
    // is not among them.
    EXPECT_EQ(again->messages, 0);
    EXPECT_EQ(again->duplicates, 2);
    EXPECT_EQ(stored(), 2u);

    // Each differs from the stored received message in one part of the key.
    const std::string differing[] = {
        "<sms address=\"+7 916 555-12-35\" date=\"1714550400000\" type=\"1\" body=\"Привет &amp; &#55357;&#56832;\" />",
        "<sms address=\"+7 916 555-12-34\" date=\"1714550400001\" type=\"1\" body=\"Привет &amp; &#55357;&#56832;\" />",
        "<sms address=\"+7 916 555-12-34\" date=\"1714550400000\" type=\"2\" body=\"Привет &amp; &#55357;&#56832;\" />",
        "<sms address=\"+7 916 555-12-34\" date=\"1714550400000\" type=\"1\" body=\"Привет &amp;\" />",
    };
    // Changing any one of address, date, type or body makes the element new, while the two
    // elements of the good body are still duplicates.
    for (auto& element : differing) {
        auto counts = SmsBackup::import_file(db(), write("one.xml", good + element + "\n"));
        ASSERT_TRUE(counts) << counts.error();
        EXPECT_EQ(counts->messages, 1) << element;
        EXPECT_EQ(counts->duplicates, 2) << element;
    }
}

TEST_F(SmsBackupTest, AnExportOfTheStoreImportsAsDuplicates) {
    // Sent to two people at a time finer than the file's milliseconds: the
    // export has an element per recipient, each matching the one message.
    sent({u"+15550001", u"+15550002"}, u"to both", at(9) + 1234);
    receive(u"+15550001", u"back", at(10), u"Ann");
    auto out = (m_root / "out.xml").string();
    auto exported = SmsBackup::export_file(db(), out);
    ASSERT_TRUE(exported) << exported.error();
    // messages counts stored messages and elements counts XML elements written. The sent message
    // gives one element per recipient, and each of them imports as a duplicate.
    EXPECT_EQ(exported->messages, 2);
    EXPECT_EQ(exported->elements, 3);
    auto counts = SmsBackup::import_file(db(), out);
    ASSERT_TRUE(counts) << counts.error();
    EXPECT_EQ(counts->messages, 0);
    EXPECT_EQ(counts->duplicates, 3);
    EXPECT_EQ(stored(), 2u);
}

TEST_F(SmsBackupTest, StoppedImportStoresNothing) {
    std::string body;
    for (int i = 0; i < 1000; ++i)
        body += "  <sms address=\"1\" date=\"" + std::to_string(i) + "\" type=\"1\" body=\"b\" />\n";
    auto path = write("many.xml", body);
    std::size_t last_done = 0, last_total = 0;
    // The callback gets the records done and the total, and returning false stops the import. The
    // error is then the path followed by interrupted, and nothing is stored. The last done may
    // pass 600, since the callback is not shown to run for every record.
    auto stopped = SmsBackup::import_file(db(), path, [&](std::size_t done, std::size_t total) {
        last_done = done;
        last_total = total;
        return done < 600;
    });
    EXPECT_EQ(stopped.error(), path + ": interrupted");
    EXPECT_EQ(last_total, 1000u);
    EXPECT_GE(last_done, 600u);
    EXPECT_EQ(stored(), 0u);

    // A callback that keeps returning true lets the import finish, and its last call reports all
    // 1000 records done.
    auto whole = SmsBackup::import_file(db(), path, [&](std::size_t done, std::size_t total) {
        last_done = done;
        return total == 1000 || total == 0;
    });
    ASSERT_TRUE(whole) << whole.error();
    EXPECT_EQ(last_done, 1000u);
    EXPECT_EQ(stored(), 1000u);
}

TEST_F(SmsBackupTest, CallsAndUnknownElementsAndAttributesAreSkippedAndCounted) {
    const std::string others =
        "  <call number=\"+15550001\" duration=\"12\" date=\"1714550400000\" type=\"1\" />\n"
        "  <call number=\"+15550002\" duration=\"0\" date=\"1714550400001\" type=\"3\" />\n"
        "  <note text=\"kept by another converter\"><inner /></note>\n"
        "  <sms address=\"5\" date=\"7\" type=\"1\" body=\"b\" sim_slot=\"1\" color=\"red\"><extra /></sms>\n";
    // Calls are counted apart from other unknown elements. The sms with two unknown attributes and
    // a child element is still stored, and its attributes and child are counted as skipped.
    auto counts = SmsBackup::import_file(db(), write("others.xml", good + others));
    ASSERT_TRUE(counts) << counts.error();
    EXPECT_EQ(counts->messages, 3);
    EXPECT_EQ(counts->skipped_mms, 1);
    EXPECT_EQ(counts->skipped_calls, 2);
    EXPECT_EQ(counts->skipped_elements, 2);  // the note and the element inside an sms
    EXPECT_EQ(counts->skipped_attributes, 2);
    EXPECT_EQ(stored(), 3u);
}

TEST_F(SmsBackupTest, ACompressedBackupImportsAsThePlainOne) {
    auto plain = write("plain.xml", good);
    auto text = platform::HostFile::read_all(plain);
    ASSERT_TRUE(text);
    auto packed = (m_root / "packed.xml.gz").string();
    // Compresses the plain file's bytes with zlib; the import must give the same counts and text
    // as for the plain file.
    gzFile out = gzopen(packed.c_str(), "wb");
    ASSERT_NE(out, nullptr);
    ASSERT_EQ(gzwrite(out, text->data(), static_cast<unsigned>(text->size())), static_cast<int>(text->size()));
    ASSERT_EQ(gzclose(out), Z_OK);

    auto counts = SmsBackup::import_file(db(), packed);
    ASSERT_TRUE(counts) << counts.error();
    EXPECT_EQ(counts->messages, 2);
    EXPECT_EQ(StoreWriter(db()).list(FolderKind::Inbox).at(0).message.subject, u"Привет & \U0001F600");

    // A compressed file cut short fails as a file that cannot be read, and
    // imports nothing.
    auto bytes = platform::HostFile::read_all(packed);
    ASSERT_TRUE(bytes);
    auto cut = (m_root / "cut.xml.gz").string();
    // Dropping the last 12 bytes removes the 8-byte gzip trailer and some compressed data, so the
    // stream cannot be fully read.
    ASSERT_TRUE(platform::HostFile::write_all(cut, std::string_view(*bytes).substr(0, bytes->size() - 12)));
    // Clearing the table first lets stored() == 0 show that the cut file added nothing.
    platform::SqliteStatement clear(db(), "DELETE FROM messages");
    ASSERT_TRUE(clear.run());
    auto refused = SmsBackup::import_file(db(), cut);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().rfind(cut + ": cannot be read: ", 0), 0u) << refused.error();
    EXPECT_EQ(stored(), 0u);
}

TEST_F(SmsBackupTest, FileErrorsNameTheFileAndTheReason) {
    std::filesystem::create_directories(m_root / "folder");
    // The reasons are the system's error texts for a directory and a missing file. /dev/full opens
    // for writing, but every write to it fails for lack of space.
    const std::pair<std::string, std::string> cases[] = {
        {(m_root / "folder").string(), "cannot be read: Is a directory"},
        {(m_root / "missing.xml").string(), "cannot be read: No such file or directory"},
    };
    for (auto& [path, reason] : cases)
        EXPECT_EQ(SmsBackup::import_file(db(), path).error(), path + ": " + reason);
    EXPECT_EQ(SmsBackup::export_file(db(), "/dev/full").error(), "/dev/full: cannot be written: No space left on device");
    auto folder = (m_root / "folder").string();
    EXPECT_EQ(SmsBackup::export_file(db(), folder).error(), folder + ": cannot be written: Is a directory");
}

}  // namespace
}  // namespace parlex::testing
