// Benchmarks of the backup import on the device store. Each prints
// "RATIO <name> <value>" against a peer measured in the same run: the same
// import of a file a tenth the size, or the plainest insertion of the same
// rows. The backup files are made here, in the form the phone writes them.

#include <benchmark/benchmark.h>

#include "testkit/SyntheticBackup.h"
#include "bench/support/BenchRunner.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>
#include <time.h>
#include <unistd.h>

#include "messaging/store/PropertyTags.h"
#include "messaging/store/SearchIndexHold.h"
#include "messaging/store/SmsBackup.h"
#include "platform/Platform.h"
#include "platform/Sqlite.h"
#include "platform/Unicode.h"
#include "runtime/DateTime.h"

using namespace parlex::testkit;

namespace parlex::bench {
namespace {

constexpr int small_messages = 10000;
constexpr int large_messages = 100000;

std::filesystem::path temp_root() {
    static std::filesystem::path root =
        std::filesystem::temp_directory_path() / ("parlex-import-bench-" + std::to_string(::getpid()));
    return root;
}

// A backup of the messages, with every attribute the phone writes.
std::string backup_file(int messages) {
    auto path = temp_root() / ("backup-" + std::to_string(messages) + ".xml");
    write_backup(path, messages);
    return path.string();
}

std::unique_ptr<platform::Platform> fresh_device(const char* name) {
    auto root = temp_root() / name;
    std::filesystem::remove_all(root);
    std::filesystem::create_directories(root);
    platform::PlatformOptions options;
    options.device_root = root;
    options.data_dir = root / "data";
    auto device = platform::Platform::open(options);
    if (!device) {
        std::fprintf(stderr, "cannot make the benchmark device: %s\n", device.error().c_str());
        std::exit(1);
    }
    return std::move(*device);
}

void empty_store(platform::SqliteDatabase& db) {
    if (auto emptied = db.exec("DELETE FROM recipients; DELETE FROM messages"); !emptied) {
        std::fprintf(stderr, "cannot empty the benchmark store: %s\n", emptied.error().c_str());
        std::exit(1);
    }
}

// The machine is shared with other work: times are the CPU time of this
// thread, the same measure for every case and its peer. Each iteration
// reports its time per message, so that imports of different sizes
// compare directly.
double thread_seconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

void import(benchmark::State& state, int messages) {
    std::string path = backup_file(messages);
    auto device = fresh_device(messages == large_messages ? "import-large" : "import-small");
    auto& db = device->database().sqlite();
    for (auto _ : state) {
        empty_store(db);
        double start = thread_seconds();
        auto counts = SmsBackup::import_file(db, path);
        double seconds = thread_seconds() - start;
        if (!counts || counts->messages != messages) {
            state.SkipWithError(counts ? "the import stored too few messages" : counts.error().c_str());
            break;
        }
        state.SetIterationTime(seconds / messages);
    }
}

void BM_ImportSmall(benchmark::State& s) { import(s, small_messages); }
void BM_ImportLarge(benchmark::State& s) { import(s, large_messages); }

// The peer: the same rows with their recipients, already in memory, in one
// transaction with statements prepared once, the search index kept as the
// import keeps it.
void BM_SqliteInsertLarge(benchmark::State& state) {
    auto device = fresh_device("insert-large");
    auto& db = device->database().sqlite();
    struct Prepared {
        std::vector<std::uint8_t> entry_id;
        bool received;
        std::u16string address;
        std::int64_t modified;
        std::u16string body;
    };
    std::vector<Prepared> rows;
    for (int i = 0; i < large_messages; ++i) {
        BackupRow r = backup_row(i);
        std::vector<std::uint8_t> id(12, 0);
        id[4] = 2;
        for (int b = 0; b < 7; ++b)
            id[11 - b] = static_cast<std::uint8_t>((i + 1) >> (8 * b));
        rows.push_back({id, r.received, platform::widen_utf8(r.address),
                        r.date_ms * 10000 + static_cast<std::int64_t>(DateTime::unix_epoch_file_time),
                        platform::widen_utf8(r.body)});
    }
    for (auto _ : state) {
        empty_store(db);
        double start = thread_seconds();
        {
            platform::SqliteTransaction transaction(db);
            // The search index takes the rows in one statement, as the import gives them.
            auto hold = SearchIndexHold::begin(db);
            if (!hold) {
                state.SkipWithError("the peer could not hold the search index");
                return;
            }
            platform::SqliteStatement insert(
                db,
                "INSERT INTO messages (entry_id, folder_id, flags, status, subject, modified, sender_name,"
                " sender_address, message_class, sms_unicode) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, 1)");
            platform::SqliteStatement recipient(db,
                                                "INSERT INTO recipients (message_id, position, recipient_type,"
                                                " address_type, display_name, address) VALUES (?, 0, 1, 'SMS', '', ?)");
            for (auto& r : rows) {
                insert.bind_blob(1, r.entry_id).bind(2, r.received ? 1 : 2);
                insert.bind(3, r.received ? 1 : 0x21).bind(4, static_cast<std::int64_t>(sms_message_status));
                insert.bind(5, std::u16string_view(r.body)).bind(6, r.modified);
                if (r.received)
                    insert.bind(7, std::u16string_view(u"")).bind(8, std::u16string_view(r.address));
                else
                    insert.bind_null(7).bind_null(8);
                insert.bind(9, std::u16string_view(sms_message_class));
                if (!insert.run()) {
                    state.SkipWithError("the peer's insert failed");
                    return;
                }
                if (r.received)
                    continue;
                recipient.bind(1, db.last_insert_rowid()).bind(2, std::u16string_view(r.address));
                if (!recipient.run()) {
                    state.SkipWithError("the peer's recipient insert failed");
                    return;
                }
            }
            if (!hold->finish() || !transaction.commit()) {
                state.SkipWithError("the peer's commit failed");
                return;
            }
        }
        state.SetIterationTime((thread_seconds() - start) / large_messages);
    }
}

// One iteration per repetition: a large import is a second or more, and
// the minimum over the repetitions is the figure.
BENCHMARK(BM_ImportSmall)->UseManualTime()->Iterations(3)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ImportLarge)->UseManualTime()->Iterations(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SqliteInsertLarge)->UseManualTime()->Iterations(1)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace parlex::bench

int main(int argc, char** argv) {
    using namespace parlex::bench;
    RatioReporter reporter(RatioReporter::Clock::Measured);
    if (!run_benchmarks(argc, argv, reporter, "0.01", 3))
        return 2;

    GoalCheck goals(reporter);
    goals.time_at_most("import_growth", "BM_ImportLarge", "BM_ImportSmall", 1.3);
    goals.time_at_most("import_vs_sqlite_insert", "BM_ImportLarge", "BM_SqliteInsertLarge", 3.0);
    for (auto& [name, seconds] : reporter.times())
        std::printf("# %s %.9f seconds a message\n", name.c_str(), seconds);
    int status = goals.finish();
    std::error_code error;
    std::filesystem::remove_all(temp_root(), error);
    return status;
}
