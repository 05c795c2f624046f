// Benchmarks of the message search. Each prints "RATIO <name> <value>"
// against a peer measured in the same run:
// - search_vs_fts_query: the search path (the query built from typed
//   words, the matches newest first, the excerpts of the first 50 ready to
//   draw) over a bare full-text MATCH of the same words, on one store of
//   100,000 messages.
// - indexed_insert_vs_plain: importing 100,000 messages with the index kept
//   in step by the store's triggers, over the same import into a store
//   without the index.

#include <benchmark/benchmark.h>

#include "testkit/SyntheticBackup.h"
#include "bench/support/BenchRunner.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>
#include <time.h>
#include <unistd.h>

#include "messaging/store/MessageSearch.h"
#include "messaging/store/PropertyTags.h"
#include "messaging/store/SearchQuery.h"
#include "messaging/store/SmsBackup.h"
#include "messaging/store/StoreWriter.h"
#include "platform/DeviceDatabase.h"
#include "platform/Sqlite.h"
#include "platform/Unicode.h"

using namespace parlex::testkit;

namespace parlex::bench {
namespace {

constexpr int store_messages = 100000;
constexpr int import_messages = 100000;
// What the user has typed: two words, the second still being typed.
const std::u16string typed = u"ладо mor";

std::filesystem::path temp_root() {
    static std::filesystem::path root =
        std::filesystem::temp_directory_path() / ("parlex-search-bench-" + std::to_string(::getpid()));
    return root;
}

// A device store of its own (the database alone: one process opens one
// whole device at a time, and the cases need several stores).
std::unique_ptr<platform::DeviceDatabase> fresh_store(const char* name) {
    auto root = temp_root() / name;
    std::filesystem::remove_all(root);
    std::filesystem::create_directories(root);
    auto store = std::make_unique<platform::DeviceDatabase>();
    if (auto opened = store->open((root / "device.db").string()); !opened) {
        std::fprintf(stderr, "cannot make the benchmark store: %s\n", opened.error().c_str());
        std::exit(1);
    }
    return store;
}

void must(bool ok, const char* what) {
    if (!ok) {
        std::fprintf(stderr, "%s failed\n", what);
        std::exit(1);
    }
}

// Texts of a few to a dozen words from a vocabulary of Latin and Cyrillic
// words with and without accents, so that a prefix matches some hundreds
// of messages, as a real history's words do.
std::u16string message_text(std::uint32_t& state) {
    static const std::u16string stems[] = {u"more", u"café", u"ладо", u"ещё", u"time", u"пора", u"note", u"zeal",
                                           u"дом",  u"road", u"bell", u"мир",  u"gate", u"week", u"час",  u"plan"};
    std::u16string text;
    auto next = [&] {
        state = state * 1103515245u + 12345u;
        return (state >> 8) & 0xFFFF;
    };
    int words = 3 + static_cast<int>(next() % 10);
    for (int w = 0; w < words; ++w) {
        if (!text.empty())
            text += u' ';
        text += stems[next() % std::size(stems)];
        text += platform::widen_utf8(std::to_string(next() % 40));
    }
    return text;
}

platform::SqliteDatabase& search_store() {
    static std::unique_ptr<platform::DeviceDatabase> store = [] {
        auto made = fresh_store("search");
        auto& db = made->sqlite();
        platform::SqliteTransaction transaction(db);
        StoreWriter writer(db);
        std::uint32_t state = 7;
        for (int i = 0; i < store_messages; ++i) {
            NewMessage m;
            m.folder = i % 2 ? FolderKind::Inbox : FolderKind::Sent;
            m.flags = i % 2 ? message_flag::read : message_flag::from_me | message_flag::read;
            m.subject = message_text(state);
            m.modified_utc = 132000000000000000ULL + static_cast<std::uint64_t>(i) * 600000000ULL;
            m.message_class = sms_message_class;
            m.status = sms_message_status;
            std::u16string number = platform::widen_utf8("+1555" + std::to_string(1000000 + i % 1000));
            if (i % 2)
                m.sender_address = number;
            else
                m.recipients.push_back({u"", number});
            must(!writer.add(m).empty(), "filling the search store");
        }
        must(transaction.commit(), "filling the search store");
        return made;
    }();
    return store->sqlite();
}

// The machine is shared with other work: every case is timed on this
// thread's processor time.
double thread_seconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

void BM_Search(benchmark::State& state) {
    auto& db = search_store();
    MessageSearch search(db);
    for (auto _ : state) {
        double start = thread_seconds();
        auto hits = search.find(typed, {});
        state.SetIterationTime(thread_seconds() - start);
        if (!hits || hits->size() != 50) {
            state.SkipWithError("the search did not find 50 messages");
            break;
        }
    }
}

void BM_FtsMatch(benchmark::State& state) {
    auto& db = search_store();
    std::u16string expression = SearchQuery(typed).expression();
    for (auto _ : state) {
        double start = thread_seconds();
        platform::SqliteStatement match(db, "SELECT rowid FROM message_search WHERE message_search MATCH ?");
        match.bind(1, std::u16string_view(expression));
        std::int64_t rows = 0;
        while (match.step() == platform::SqliteStatement::Step::Row)
            rows += match.int64(0) > 0;
        state.SetIterationTime(thread_seconds() - start);
        if (rows < 50) {
            state.SkipWithError("the bare match found fewer than 50 messages");
            break;
        }
    }
}

void import(benchmark::State& state, bool indexed) {
    auto path = temp_root() / "backup.xml";
    write_backup(path, import_messages);
    auto store = fresh_store(indexed ? "import-indexed" : "import-plain");
    auto& db = store->sqlite();
    if (!indexed)
        must(db.exec("DROP TRIGGER message_search_added; DROP TRIGGER message_search_removed;"
                     " DROP TRIGGER message_search_changed; DROP TABLE message_search;")
                 .ok(),
             "taking the index away");
    for (auto _ : state) {
        must(db.exec("DELETE FROM recipients; DELETE FROM messages").ok(), "emptying the store");
        if (indexed)
            must(db.exec("INSERT INTO message_search (message_search) VALUES ('optimize')").ok(), "merging the index");
        double start = thread_seconds();
        auto counts = SmsBackup::import_file(db, path.string());
        double seconds = thread_seconds() - start;
        if (!counts || counts->messages != import_messages) {
            state.SkipWithError(counts ? "the import stored too few messages" : counts.error().c_str());
            break;
        }
        state.SetIterationTime(seconds);
    }
}

void BM_ImportIndexed(benchmark::State& s) { import(s, true); }
void BM_ImportPlain(benchmark::State& s) { import(s, false); }

BENCHMARK(BM_Search)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(20);
BENCHMARK(BM_FtsMatch)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(20);
BENCHMARK(BM_ImportIndexed)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ImportPlain)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace parlex::bench

int main(int argc, char** argv) {
    using namespace parlex::bench;
    RatioReporter reporter(RatioReporter::Clock::Measured);
    if (!run_benchmarks(argc, argv, reporter, "0.01", 3))
        return 2;
    GoalCheck goals(reporter);
    goals.time_at_most("search_vs_fts_query", "BM_Search", "BM_FtsMatch", 2.0);
    goals.time_at_most("indexed_insert_vs_plain", "BM_ImportIndexed", "BM_ImportPlain", 1.4);
    int status = goals.finish();
    std::error_code error;
    std::filesystem::remove_all(temp_root(), error);
    return status;
}
