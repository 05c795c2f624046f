// The modem bridge (parlex-device modem) as it runs on a phone: its own
// process, against a ModemManager stand-in on a private message bus.

#include <gtest/gtest.h>

#include <signal.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "messaging/settings/DeviceNetwork.h"
#include "messaging/settings/ModemExchange.h"
#include "messaging/store/PropertyTags.h"
#include "messaging/store/StoreWriter.h"
#include "platform/DeviceDatabase.h"
#include "platform/DeviceTransport.h"
#include "platform/Registry.h"
#include "platform/Sqlite.h"
#include "platform/Unicode.h"
#include "testkit/ChildProgram.h"
#include "testkit/HostFiles.h"
#include "testkit/ModemStandIn.h"

namespace parlex::testing {
namespace {

namespace fs = std::filesystem;
using testkit::ModemStandIn;

// How long a test waits for what must happen: a safety net, never a measure.
constexpr auto patience = std::chrono::seconds(30);

// Polls the condition every 20 ms until it holds, or until patience runs out.
bool eventually(const std::function<bool()>& condition) {
    auto deadline = std::chrono::steady_clock::now() + patience;
    while (std::chrono::steady_clock::now() < deadline) {
        if (condition())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // One last check after the deadline, so a condition that became true during the final sleep
    // still passes.
    return condition();
}

// A stored message as the tests compare it.
struct Row {
    // The fields hold plain strings, with empty text standing for an absent value, so that whole
    // rows compare simply.
    FolderKind folder;
    std::string from;
    std::string to;
    std::string text;
    std::u16string message_class;
    bool read = false;
};

class ModemBridgeTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_root = testkit::make_temp_dir("parlex-modem");
        m_device = m_root / "device";
        m_standin = std::make_unique<ModemStandIn>(m_root);
        ASSERT_TRUE(m_standin->ready()) << m_standin->error();
        // Every test begins on a device initialised for the modem transport; tool returns the exit
        // status of the device tool.
        ASSERT_EQ(tool({"init", "--transport", "modem"}), 0);
    }
    void TearDown() override {
        // A bridge asked to stop ends cleanly, leaking nothing.
        if (m_bridge) {
            EXPECT_EQ(stop_bridge(SIGTERM), 0) << bridge_log();
        }
        m_standin.reset();
        std::error_code error;
        fs::remove_all(m_root, error);
    }

    int tool(std::vector<std::string> words, const fs::path& output = {}) {
        words.insert(words.begin(), PARLEX_DEVICE_TOOL);
        // wait_program blocks until the tool exits, so tool is synchronous, unlike start_bridge.
        return testkit::wait_program(testkit::spawn_program(words, environment(), output));
    }
    std::vector<std::string> environment() const {
        // The notification broker must not start a program of ours.
        return {"PARLEX_DEVICE=" + m_device.string(), "PARLEX_PROGRAM=/bin/true"};
    }
    // Each run logs to its own numbered file, so a restarted bridge does not overwrite the log of
    // the run before it.
    void start_bridge() {
        m_bridge = testkit::spawn_program({PARLEX_DEVICE_TOOL, "modem", "--bus", m_standin->address()},
                                          environment(), m_root / ("bridge-" + std::to_string(++m_runs) + ".log"));
        ASSERT_GT(m_bridge, 0);
    }
    // Clearing m_bridge tells TearDown that there is nothing left to stop; a bridge killed with
    // SIGKILL is expected to report 128 + SIGKILL.
    int stop_bridge(int signal) {
        int status = testkit::stop_program(m_bridge, signal);
        m_bridge = 0;
        return status;
    }
    // Concatenates the logs of runs 1 to m_runs in run order, so a search with rfind sees the
    // latest run last.
    std::string bridge_log() const {
        std::string all;
        for (int run = 1; run <= m_runs; ++run)
            all += testkit::read_file(m_root / ("bridge-" + std::to_string(run) + ".log"));
        return all;
    }

    // Opened on first use, after SetUp's init has made the device, and kept open for the rest of
    // the test.
    platform::DeviceDatabase& database() {
        if (!m_database) {
            m_database = std::make_unique<platform::DeviceDatabase>();
            EXPECT_TRUE(m_database->open((m_device / "device.db").string()));
        }
        return *m_database;
    }
    // Flattens the stored messages of every folder. A missing sender or subject becomes an empty
    // string, and recipients are joined with commas, e.g. "+15550012,+15550013".
    std::vector<Row> rows() {
        std::vector<Row> rows;
        for (auto& stored : StoreWriter(database().sqlite()).list_all()) {
            Row row{stored.folder, platform::utf16_to_utf8(stored.message.sender_address.value_or(u"")), "",
                    platform::utf16_to_utf8(stored.message.subject.value_or(u"")),
                    stored.message.message_class.value_or(u""), (stored.message.flags & 1) != 0};
            for (auto& recipient : stored.message.recipients)
                row.to += (row.to.empty() ? "" : ",") + platform::utf16_to_utf8(recipient.address);
            rows.push_back(row);
        }
        return rows;
    }
    // Keeps the store's listing order, which later tests rely on when they index into the result.
    std::vector<Row> in(FolderKind folder) {
        std::vector<Row> found;
        for (auto& row : rows())
            if (row.folder == folder)
                found.push_back(row);
        return found;
    }
    // An ASSERT inside a void helper ends only this helper on failure; the test itself goes on.
    void set_dword(std::u16string_view key, std::u16string_view name, std::uint32_t value) {
        platform::Registry registry(database());
        ASSERT_TRUE(registry.set(key, name, platform::RegistryValue::of_dword(value)));
    }
    // Must be called before the bridge starts sending for status reports to be turned into inbox
    // rows.
    void reports_on() {
        set_dword(u"HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Inbox\\Settings", u"SMSDeliveryNotify", 1);
    }

    fs::path m_root;
    fs::path m_device;
    std::unique_ptr<ModemStandIn> m_standin;
    std::unique_ptr<platform::DeviceDatabase> m_database;
    pid_t m_bridge = 0;
    int m_runs = 0;
};

TEST_F(ModemBridgeTest, AReceivedMessageIsStoredUnreadThenDeletedFromTheModem) {
    // One waits on the modem from before the bridge started; one arrives while it runs.
    m_standin->receive("+15550001", "Waiting since this morning", 3, "2026-12-01T08:30:00+01:00");
    start_bridge();
    // The offset "+01" has no minutes; it is still read as one hour ahead of UTC.
    m_standin->receive("+15550002", "Привет, как дела?", 3, "2026-12-01T10:00:00+01");
    // Both conditions are needed: storing comes before deleting, so a full inbox alone does not
    // prove the modem is empty.
    ASSERT_TRUE(eventually([&] { return in(FolderKind::Inbox).size() == 2 && m_standin->messages().empty(); }))
        << bridge_log();
    // Which comes first is the bridge's business: the first may arrive while it lists the modem.
    StoreWriter writer(database().sqlite());
    auto stored = writer.list(FolderKind::Inbox);
    // Sorted by sender, so the order in which the bridge handled the two messages does not matter
    // to the checks.
    std::sort(stored.begin(), stored.end(), [](const StoredRow& a, const StoredRow& b) {
        return a.message.sender_address < b.message.sender_address;
    });
    EXPECT_EQ(stored[0].message.sender_address, u"+15550001");
    EXPECT_EQ(stored[0].message.subject, u"Waiting since this morning");
    EXPECT_EQ(stored[1].message.subject, u"Привет, как дела?");
    EXPECT_EQ(stored[1].message.flags & message_flag::read, 0u);
    // The service centre's time, zone and all.
    EXPECT_EQ(DeviceNetwork::format_iso8601(stored[0].message.modified_utc), "2026-12-01T07:30:00Z");
    EXPECT_EQ(DeviceNetwork::format_iso8601(stored[1].message.modified_utc), "2026-12-01T09:00:00Z");
    EXPECT_EQ(writer.unread_inbox_count(), 2);
    auto count = platform::Registry(database()).query(u"HKEY_CURRENT_USER\\System\\State\\Messages\\SMS\\Unread",
                                                      u"Count");
    ASSERT_TRUE(count);
    EXPECT_EQ(count->dword, 2u) << "the unread count tells the program";
    // Numbers and texts stay out of the log.
    std::string log = bridge_log();
    // Only fragments of a number and a text are searched for, so a shortened or reformatted leak
    // would be caught too.
    EXPECT_EQ(log.find("5550001"), std::string::npos) << log;
    EXPECT_EQ(log.find("morning"), std::string::npos) << log;
}

TEST_F(ModemBridgeTest, AMessageInPartsIsStoredOnceItsLastPartIsIn) {
    start_bridge();
    // Its first part has just come: far from the day the device waits.
    std::string path = m_standin->receive("+15550003", "", 2,
                                          DeviceNetwork::format_iso8601(DeviceNetwork::now_file_time()));
    std::vector<std::uint8_t> data = {0x01, 0x02, 0x03};
    m_standin->receive_data("+15550004", data);
    // Waiting for the bridge to log the data message proves it has already looked at the modem, so
    // the empty inbox checked next means something.
    ASSERT_TRUE(eventually([&] { return bridge_log().find("data message of 3 bytes") != std::string::npos; }))
        << bridge_log();
    EXPECT_TRUE(in(FolderKind::Inbox).empty()) << "nothing is stored before every part is in";
    m_standin->complete(path, "A long message that came in three parts");
    // Exactly one message remains on the modem, the data message; the completed text message has
    // been deleted.
    ASSERT_TRUE(eventually([&] { return in(FolderKind::Inbox).size() == 1 && m_standin->messages().size() == 1; }))
        << bridge_log();
    EXPECT_EQ(in(FolderKind::Inbox)[0].text, "A long message that came in three parts");
    EXPECT_EQ(m_standin->messages().size(), 1u) << "the data message stays on the modem";
}

TEST_F(ModemBridgeTest, AMessageWhosePartsNeverAllArriveIsStoredWithAMark) {
    // Its first part came two days ago; the device waits one day.
    m_standin->receive("+15550005", "The first half of", 2, "2026-01-10T09:00:00+00:00");
    start_bridge();
    ASSERT_TRUE(eventually([&] { return in(FolderKind::Inbox).size() == 1 && m_standin->messages().empty(); }))
        << bridge_log();
    // A message whose parts never all arrived is stored as what came, followed by " [" and an
    // ellipsis and "]".
    EXPECT_EQ(in(FolderKind::Inbox)[0].text, "The first half of [\u2026]");
}

TEST_F(ModemBridgeTest, AMessageDeliveredTwiceIsStoredOnce) {
    start_bridge();
    m_standin->receive("+15550006", "Same again", 3, "2026-12-01T11:00:00+00:00");
    m_standin->receive("+15550006", "Same again", 3, "2026-12-01T11:00:00+00:00");
    // A different message of the same sender in the same second is not a copy.
    m_standin->receive("+15550006", "Not the same", 3, "2026-12-01T11:00:00+00:00");
    // Three deliveries lead to two stored rows: the identical copy is dropped, while the different
    // text in the same second is kept.
    ASSERT_TRUE(eventually([&] { return m_standin->messages().empty(); })) << bridge_log();
    EXPECT_EQ(in(FolderKind::Inbox).size(), 2u);
}

TEST_F(ModemBridgeTest, AKillBetweenStoringAndDeletingLosesNothingAndDuplicatesNothing) {
    // With deleted messages kept, the modem still holds the message after storing, which is the
    // state a crash would leave behind.
    m_standin->keep_deleted(true);
    start_bridge();
    m_standin->receive("+15550007", "Survives a crash", 3, "2026-12-01T12:00:00+00:00");
    ASSERT_TRUE(eventually([&] { return in(FolderKind::Inbox).size() == 1; })) << bridge_log();
    EXPECT_EQ(stop_bridge(SIGKILL), 128 + SIGKILL);
    EXPECT_EQ(m_standin->messages().size(), 1u) << "the modem still has its copy";
    m_standin->keep_deleted(false);
    // The second run finds the message it already stored still on the modem, deletes it, and
    // stores nothing new.
    start_bridge();
    ASSERT_TRUE(eventually([&] { return m_standin->messages().empty(); })) << bridge_log();
    EXPECT_EQ(in(FolderKind::Inbox).size(), 1u);
}

TEST_F(ModemBridgeTest, ADaemonThatRestartsWithOldMessagesOnNewPathsDuplicatesNothing) {
    m_standin->keep_deleted(true);
    start_bridge();
    m_standin->receive("+15550008", "Before the restart", 3, "2026-12-01T13:00:00+00:00");
    ASSERT_TRUE(eventually([&] { return in(FolderKind::Inbox).size() == 1; })) << bridge_log();
    m_standin->stop_daemon();
    // The log line shows that the bridge has noticed the daemon is gone before a new one is
    // started.
    ASSERT_TRUE(eventually([&] { return bridge_log().find("waiting for ModemManager") != std::string::npos; }))
        << bridge_log();
    ASSERT_TRUE(m_standin->start_daemon()) << m_standin->error();
    m_standin->keep_deleted(false);
    // The new daemon numbers its objects from 0 again: the old message and a
    // new one, on paths the old daemon used for others.
    m_standin->receive("+15550008", "Before the restart", 3, "2026-12-01T13:00:00+00:00");
    m_standin->receive("+15550009", "After the restart", 3, "2026-12-01T13:05:00+00:00");
    ASSERT_TRUE(eventually([&] { return in(FolderKind::Inbox).size() == 2 && m_standin->messages().empty(); }))
        << bridge_log();
    // Index 1 is the newer message, because in() keeps the store's listing order.
    EXPECT_EQ(in(FolderKind::Inbox)[1].text, "After the restart");
}

TEST_F(ModemBridgeTest, AModemRemovedAndAddedBackIsUsedAgain) {
    // The daemon starts without a modem, so the bridge waits for one.
    ASSERT_TRUE(m_standin->start_daemon(false));
    start_bridge();
    ASSERT_TRUE(eventually([&] { return bridge_log().find("waiting for a modem") != std::string::npos; }))
        << bridge_log();
    // A message written while there is no modem waits in the outbox.
    ASSERT_EQ(tool({"send", "--to", "+15550010", "--text", "Sent when the modem is back"}), 0);
    // The modem comes first and messaging only later, so the bridge has to pick up messaging on a
    // modem it already sees.
    m_standin->add_modem(false);
    m_standin->add_messaging();  // once the SIM is unlocked
    ASSERT_TRUE(eventually([&] { return in(FolderKind::Sent).size() == 1; })) << bridge_log();
    m_standin->remove_modem();
    // The last "waiting for a modem" must come after the last "using the modem", so a message
    // logged before the removal does not count.
    ASSERT_TRUE(eventually([&] {
        std::string log = bridge_log();
        return log.rfind("waiting for a modem") > log.rfind("using the modem");
    })) << bridge_log();
    m_standin->add_modem(true);
    m_standin->receive("+15550011", "Hello again", 3, "2026-12-01T14:00:00+00:00");
    ASSERT_TRUE(eventually([&] { return in(FolderKind::Inbox).size() == 1; })) << bridge_log();
    // The outbox message was sent exactly once across the removal and return of the modem.
    ASSERT_EQ(m_standin->sent().size(), 1u);
    EXPECT_EQ(m_standin->sent()[0].text, "Sent when the modem is back");
}

TEST_F(ModemBridgeTest, SendsToEachRecipientAndTurnsStatusReportsIntoDeliveryReports) {
    reports_on();
    // The one-byte reference wraps between the two.
    m_standin->set_next_reference(255);
    m_standin->report_after_send(0);
    start_bridge();
    ASSERT_EQ(tool({"send", "--to", "+15550012,+15550013", "--text", "See you at eight"}), 0);
    ASSERT_TRUE(eventually([&] {
        auto inbox = in(FolderKind::Inbox);
        // One send to two recipients gives one row in Sent and one report row in the inbox for
        // each recipient.
        return in(FolderKind::Sent).size() == 1 && inbox.size() == 2 && m_standin->messages().empty();
    })) << bridge_log();
    auto sent = m_standin->sent();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].number, "+15550012");
    EXPECT_EQ(sent[0].reference, 255u);
    EXPECT_EQ(sent[1].reference, 0u);
    EXPECT_TRUE(in(FolderKind::Outbox).empty());
    // The Sent row keeps both recipients, in the order in which they were given.
    EXPECT_EQ(in(FolderKind::Sent)[0].to, "+15550012,+15550013");
    auto inbox = in(FolderKind::Inbox);
    EXPECT_EQ(inbox[0].text, "Message to +15550012 delivered");
    EXPECT_EQ(inbox[1].text, "Message to +15550013 delivered");
    EXPECT_EQ(inbox[0].message_class, u"REPORT.IPM.SMStext.DR");
    // Whatever the service centre's clock says, a report follows its message in the chat.
    {
        StoreWriter writer(database().sqlite());
        // Each report must be dated later than the message it reports on, whatever time the report
        // itself carries.
        auto sent_at = writer.list(FolderKind::Sent)[0].message.modified_utc;
        for (auto& report : writer.list(FolderKind::Inbox))
            EXPECT_GT(report.message.modified_utc, sent_at);
    }

    // A report the network repeats, one still pending, and a failure for a
    // newer message that reused a reference: each matched to the newest.
    m_standin->report_after_send(-1);
    // Reference 0 is used again, now by the newer message to "015550013".
    m_standin->set_next_reference(0);
    ASSERT_EQ(tool({"send", "--to", "015550013", "--text", "Later"}), 0);
    ASSERT_TRUE(eventually([&] { return in(FolderKind::Sent).size() == 2; })) << bridge_log();
    m_standin->receive_report("+15550012", 255, 0x00);
    m_standin->receive_report("+15550013", 0, 0x21);
    m_standin->receive_report("+15550013", 0, 0x41);
    // Of the three reports, only one adds an inbox row, taking the count from 2 to 3.
    ASSERT_TRUE(eventually([&] { return m_standin->messages().empty() && in(FolderKind::Inbox).size() == 3; }))
        << bridge_log();
    auto last = in(FolderKind::Inbox)[2];
    // The failure is matched to the newest message on reference 0, so the report names "015550013"
    // and not "+15550013".
    EXPECT_EQ(last.text, "Message to 015550013 failed");
    EXPECT_EQ(last.message_class, u"REPORT.IPM.SMStext.NDR");
}

TEST_F(ModemBridgeTest, ASendTheNetworkRefusesIsTriedAgainUntilItLeaves) {
    // Outcomes are taken in order, one per try: two refusals and then a success.
    m_standin->script_sends({"fail", "fail", "ok"});
    start_bridge();
    ASSERT_EQ(tool({"send", "--to", "+15550014", "--text", "Third time lucky"}), 0);
    ASSERT_TRUE(eventually([&] { return in(FolderKind::Sent).size() == 1; })) << bridge_log();
    EXPECT_EQ(m_standin->sent().size(), 1u);
    EXPECT_TRUE(in(FolderKind::Outbox).empty());
    // The refused tries leave nothing on the modem, as the message below says.
    EXPECT_TRUE(m_standin->messages().empty()) << "failed tries leave nothing on the modem";
    std::string log = bridge_log();
    EXPECT_NE(log.find("trying again later"), std::string::npos) << log;
}

TEST_F(ModemBridgeTest, ASendThatCannotSucceedGoesBackToDraftsWithAFailedReport) {
    struct Case {
        const char* name;
        std::vector<std::string> outcomes;
        std::uint32_t retry_minutes;
    };
    // The daemon refusing the number is final at once; a refusing network
    // is given up when the device's retry time is over.
    const Case cases[] = {{"invalid number", {"invalid"}, 24 * 60}, {"retry time over", {"fail"}, 0}};
    // round keeps counting across cases, so the numbers are +15550020 and +15550021, and the
    // Drafts and inbox counts add up from case to case.
    int round = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        set_dword(platform::transport_key, platform::retry_minutes_value, c.retry_minutes);
        m_standin->script_sends(c.outcomes);
        start_bridge();
        std::string number = "+1555002" + std::to_string(round++);
        ASSERT_EQ(tool({"send", "--to", number, "--text", "Never leaves"}), 0);
        ASSERT_TRUE(eventually([&] { return in(FolderKind::Drafts).size() == static_cast<std::size_t>(round); }))
            << bridge_log();
        EXPECT_TRUE(in(FolderKind::Outbox).empty());
        auto inbox = in(FolderKind::Inbox);
        ASSERT_EQ(inbox.size(), static_cast<std::size_t>(round));
        EXPECT_EQ(inbox.back().text, "Message to " + number + " failed");
        EXPECT_TRUE(m_standin->sent().empty());
        // Each case stops its bridge, so the next case starts a new run that reads the retry time
        // just set.
        EXPECT_EQ(stop_bridge(SIGTERM), 0) << bridge_log();
    }
}

TEST_F(ModemBridgeTest, OnlyAModemDeviceRunsTheBridgeAndOnlyASimulatedOneTheSimulation) {
    auto output = m_root / "tool.txt";
    // The device was initialised for the modem, so the transport tool refuses it and explains why.
    EXPECT_EQ(tool({"transport", "--once"}, output), 1);
    EXPECT_NE(testkit::read_file(output).find("through its modem"), std::string::npos);
    EXPECT_EQ(tool({"simulate"}, output), 1);
    EXPECT_EQ(tool({"init", "--demo", "--transport", "modem"}, output), 1);
    EXPECT_EQ(tool({"init", "--transport", "simulated"}, output), 0);
    // On a simulated device the bridge refuses to run and points to "init --transport modem".
    EXPECT_EQ(tool({"modem", "--once", "--bus", m_standin->address()}, output), 1);
    EXPECT_NE(testkit::read_file(output).find("init --transport modem"), std::string::npos);
    EXPECT_EQ(tool({"init", "--transport", "modem"}, output), 0);
    // One sync, then an end.
    m_standin->receive("+15550030", "Picked up by one sync", 3);
    // With --once the bridge does one sync and then exits with status 0.
    EXPECT_EQ(tool({"modem", "--once", "--bus", m_standin->address()}, output), 0) << testkit::read_file(output);
    EXPECT_EQ(in(FolderKind::Inbox).size(), 1u);
    EXPECT_TRUE(m_standin->messages().empty());
}

TEST(ModemExchangeTest, RetryPausesDoubleUpToTenMinutesAndModemTimesRead) {
    // The pause doubles with each try: 2^(tries-1) seconds, so 10 tries gives 512, and from 11
    // tries on the 1024 seconds is capped at 600.
    const std::pair<int, std::uint32_t> pauses[] = {{1, 1}, {2, 2}, {3, 4}, {10, 512}, {11, 600}, {40, 600}};
    for (auto [tries, seconds] : pauses)
        EXPECT_EQ(ModemExchange::retry_pause_seconds(tries), seconds) << tries;
    // 10:00 at -0230 is 12:30 UTC; offsets are accepted with a colon, without one, or as hours
    // alone.
    const std::pair<const char*, const char*> times[] = {
        {"2026-12-01T10:00:00+01:00", "2026-12-01T09:00:00Z"},
        {"2026-12-01T10:00:00+01", "2026-12-01T09:00:00Z"},
        {"2026-12-01T10:00:00-0230", "2026-12-01T12:30:00Z"},
        {"2026-12-01T10:00:00Z", "2026-12-01T10:00:00Z"},
    };
    for (auto [text, utc] : times) {
        auto parsed = DeviceNetwork::parse_iso8601(text);
        ASSERT_TRUE(parsed) << text;
        EXPECT_EQ(DeviceNetwork::format_iso8601(*parsed), utc);
    }
    // Refused offsets: a one-digit hour, a non-digit in the minutes, and an hour of 25.
    for (const char* bad : {"2026-12-01T10:00:00+1", "2026-12-01T10:00:00+01:0x", "2026-12-01T10:00:00+25"})
        EXPECT_FALSE(DeviceNetwork::parse_iso8601(bad)) << bad;
}

}  // namespace
}  // namespace parlex::testing
