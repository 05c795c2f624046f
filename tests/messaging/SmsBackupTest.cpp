#include "tests/messaging/MessagingFixture.h"

#include <fstream>

#include "messaging/model/ChatModel.h"
#include "messaging/store/SmsBackup.h"
#include "runtime/File.h"

namespace parlex::testing {
namespace {

class SmsBackupTest : public MessagingFixture {
protected:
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
    SmsBackup::ImportCounts counts;
    std::string error;
    ASSERT_TRUE(SmsBackup::import_file(db(), write("in.xml", good), counts, error)) << error;
    EXPECT_EQ(counts.messages, 2);
    EXPECT_EQ(counts.skipped_mms, 1);
    auto rows = StoreWriter(db()).list(FolderKind::Inbox);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].message.subject, u"Привет & \U0001F600");
    EXPECT_EQ(rows[0].message.sender_name, u"Дима");

    auto json = [&] {
        ChatModel model;
        model.load_chats(nullptr);
        std::vector<std::tuple<std::u16string, std::u16string, int, std::size_t>> chats;
        for (int i = 0; i < model.chat_count(); ++i)
            chats.emplace_back(model.chat(i).key, model.chat(i).name, model.chat(i).unread,
                               model.chat(i).messages.size());
        return chats;
    };
    auto before = json();
    ASSERT_EQ(before.size(), 1u);
    EXPECT_EQ(std::get<3>(before[0]), 2u);

    SmsBackup::ExportCounts exported;
    auto out = (m_root / "out.xml").string();
    ASSERT_TRUE(SmsBackup::export_file(db(), out, exported, error)) << error;
    EXPECT_EQ(exported.messages, 2);
    platform::SqliteStatement clear(db(), "DELETE FROM messages");
    ASSERT_TRUE(clear.run());
    delete_file(u"%app_path%/cache");
    ASSERT_TRUE(SmsBackup::import_file(db(), out, counts, error)) << error;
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
    };
    for (auto& c : cases) {
        auto path = write("bad.xml", good + c.record);
        SmsBackup::ImportCounts counts;
        std::string error;
        EXPECT_FALSE(SmsBackup::import_file(db(), path, counts, error)) << c.record;
        EXPECT_EQ(error.rfind(path + c.error, 0), 0u) << error;
        EXPECT_EQ(stored(), 0u);
    }
}

}  // namespace
}  // namespace parlex::testing
