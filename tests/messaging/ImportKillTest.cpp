#include "tests/messaging/MessagingFixture.h"

#include <csignal>
#include <fstream>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/wait.h>

#include "messaging/store/MessageSearch.h"
#include "testkit/ChildProgram.h"
#include "testkit/SyntheticBackup.h"
#include "tests/support/SearchIndexCheck.h"

namespace parlex::testing {
namespace {

// Records of the big backup, every tenth a multimedia message with a
// photo of 64 KiB: more than the store's page cache holds, so the import
// writes into the log well before it commits.
constexpr int backup_messages = 4000;
constexpr int backup_mms = 400;
constexpr std::size_t photo_bytes = 64 * 1024;
// The log size that shows the import part-way through its writing.
constexpr std::uintmax_t log_midway = 2 * 1024 * 1024;

class ImportKillTest : public MessagingFixture {
protected:
    std::int64_t count(const char* sql) {
        platform::SqliteStatement query(db(), sql);
        std::int64_t value = query.step() == platform::SqliteStatement::Step::Row ? query.int64(0) : -1;
        query.reset();
        return value;
    }
    pid_t start_import(const std::filesystem::path& backup) {
        return testkit::spawn_program({PARLEX_DEVICE_TOOL, "import", backup.string()},
                                      {"PARLEX_DEVICE=" + m_root.string()}, m_root / "import.txt");
    }
    // Waits on the file system's word until the store's log has grown past
    // the size, while the import runs; false when it ended first.
    bool wait_for_log(pid_t import) {
        int watch = ::inotify_init1(IN_CLOEXEC);
        if (watch < 0 || ::inotify_add_watch(watch, m_root.c_str(), IN_MODIFY | IN_CREATE) < 0)
            return false;
        const auto log = m_root / "device.db-wal";
        bool midway = false;
        char events[4096];
        for (;;) {
            std::error_code error;
            if (std::filesystem::file_size(log, error) > log_midway && !error) {
                midway = true;
                break;
            }
            int status = 0;
            if (::waitpid(import, &status, WNOHANG) != 0)
                break;
            // The wait ends at the next write; the bound only keeps a broken
            // import from hanging the test.
            pollfd ready{watch, POLLIN, 0};
            if (::poll(&ready, 1, 60000) <= 0)
                break;
            if (::read(watch, events, sizeof events) < 0)
                break;
        }
        ::close(watch);
        return midway;
    }
};

// A kill -9 in the middle of an import leaves the store as it was: none of
// the import's messages or parts, and a search index equal to one built
// afresh. The next import then goes through whole.
TEST_F(ImportKillTest, AnImportKilledMidWayLeavesTheStoreAsItWasAndTheNextOneSucceeds) {
    receive(u"+15550001", u"kept from before", at(9));
    const auto backup = m_root / "big.xml";
    testkit::write_backup(backup, backup_messages, backup_mms, photo_bytes);

    pid_t import = start_import(backup);
    ASSERT_NE(import, 0);
    bool midway = wait_for_log(import);
    EXPECT_EQ(testkit::stop_program(import, SIGKILL), 128 + SIGKILL);
    ASSERT_TRUE(midway) << "the import ended before it could be killed";

    reopen();
    EXPECT_EQ(count("SELECT count(*) FROM messages"), 1);
    EXPECT_EQ(count("SELECT count(*) FROM message_parts"), 0);
    EXPECT_EQ(count("SELECT held_from FROM message_search_build"), 0) << "no import holds the index";
    expect_index_in_step(db());

    int status = testkit::wait_program(start_import(backup));
    EXPECT_EQ(status, 0) << std::ifstream(m_root / "import.txt").rdbuf();
    EXPECT_EQ(count("SELECT count(*) FROM messages"), 1 + backup_messages);
    EXPECT_EQ(count("SELECT count(*) FROM message_parts WHERE data IS NOT NULL"), backup_mms);
    expect_index_in_step(db());
}

}  // namespace
}  // namespace parlex::testing
