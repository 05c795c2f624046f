// Benchmarks of the chat model on the device store. Each prints
// "RATIO <name> <value>" against a peer measured in the same run: the same
// work on a small store, or a plain reading of the same data.

#include <benchmark/benchmark.h>

#include "bench/support/BenchRunner.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <vector>
#include <unistd.h>
#include <malloc.h>
#include <time.h>

#include "messaging/model/ChatModel.h"
#include "messaging/settings/DeviceNetwork.h"
#include "messaging/store/StoreWriter.h"
#include "platform/Platform.h"
#include "platform/Sqlite.h"
#include "runtime/File.h"

// Heap accounting for the bytes-per-record figure: every allocation of the
// process goes through these.
namespace {
std::atomic<long long> g_heap_bytes{0};
}  // namespace

void* operator new(std::size_t size) {
    void* p = std::malloc(size ? size : 1);
    if (!p)
        throw std::bad_alloc();
    g_heap_bytes += static_cast<long long>(malloc_usable_size(p));
    return p;
}
// The replacement pair allocates with malloc, so free is the matching release.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void* p) noexcept {
    if (p)
        g_heap_bytes -= static_cast<long long>(malloc_usable_size(p));
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept { operator delete(p); }
#pragma GCC diagnostic pop

namespace parlex::bench {
namespace {

constexpr int large_messages = 100000;
constexpr int large_chats = 1000;
constexpr int small_messages = 1000;
constexpr int small_chats = 10;

double g_bytes_per_record = 0;  // heap bytes of the model per cached record

std::filesystem::path temp_root() {
    static std::filesystem::path root = std::filesystem::temp_directory_path() /
                                        ("parlex-messaging-bench-" + std::to_string(::getpid()));
    return root;
}

// A device with a seeded store, built once per run and reused.
std::filesystem::path seeded_device(int chats, int messages) {
    auto root = temp_root() / ("store-" + std::to_string(messages));
    if (std::filesystem::exists(root / "seeded"))
        return root;
    std::filesystem::remove_all(root);
    std::filesystem::create_directories(root);
    platform::PlatformOptions options;
    options.device_root = root;
    options.data_dir = root / "data";
    auto device = platform::Platform::open(options);
    if (!device || !StoreWriter((*device)->database().sqlite()).seed(chats, messages, 133000000000000000ULL)) {
        std::fprintf(stderr, "cannot seed the benchmark store: %s\n", device.error().c_str());
        std::exit(1);
    }
    std::ofstream(root / "seeded") << "1";
    return root;
}

// A copy of the seeded device for a benchmark that writes into its store,
// so that the other benchmarks keep reading the store as seeded.
std::filesystem::path seeded_copy(int chats, int messages, const char* name) {
    auto seeded = seeded_device(chats, messages);
    auto root = temp_root() / ("store-" + std::to_string(messages) + "-" + name);
    std::filesystem::remove_all(root);
    std::filesystem::copy(seeded, root, std::filesystem::copy_options::recursive);
    return root;
}

std::unique_ptr<platform::Platform> open(const std::filesystem::path& root) {
    platform::PlatformOptions options;
    options.device_root = root;
    options.data_dir = root / "data";
    return std::move(platform::Platform::open(options).value());
}

// The machine is shared with other work: times are the CPU time of this
// thread, the same measure for every case and its peer, handed to the
// library as each iteration's manual time (set-up inside the loop, such as
// deleting the cache file, is left out).
struct Clock {
    using time_point = double;
    static double now() {
        timespec t{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
    }
};
double seconds_since(double start) { return Clock::now() - start; }

void poll_idle(benchmark::State& state, int chats, int messages) {
    auto device = open(seeded_device(chats, messages));
    ChatModel model(device->database());
    model.load_chats(nullptr);
    for (auto _ : state) {
        auto start = Clock::now();
        benchmark::DoNotOptimize(model.update_chats(true, nullptr));
        state.SetIterationTime(seconds_since(start));
    }
}

void BM_PollIdleLarge(benchmark::State& s) { poll_idle(s, large_chats, large_messages); }
void BM_PollIdleSmall(benchmark::State& s) { poll_idle(s, small_chats, small_messages); }

// The delivery into the store and the poll that picks the message up.
void new_message(benchmark::State& state, int chats, int messages) {
    auto device = open(seeded_copy(chats, messages, "deliveries"));
    ChatModel model(device->database());
    model.load_chats(nullptr);
    DeviceNetwork network(*device);
    int n = 0;
    for (auto _ : state) {
        auto start = Clock::now();
        network.deliver({u"", u"+1555" + std::u16string(1, static_cast<char16_t>(u'0' + n++ % 10)) + u"000001"},
                        u"new", DeviceNetwork::now_file_time());
        benchmark::DoNotOptimize(model.update_chats(true, nullptr));
        state.SetIterationTime(seconds_since(start));
    }
}

void BM_NewMessageLarge(benchmark::State& s) { new_message(s, large_chats, large_messages); }
void BM_NewMessageSmall(benchmark::State& s) { new_message(s, small_chats, small_messages); }

void BM_FirstLoad(benchmark::State& state) {
    auto root = seeded_device(large_chats, large_messages);
    auto device = open(root);
    for (auto _ : state) {
        delete_file(u"%app_path%/cache");
        ChatModel model(device->database());
        auto start = Clock::now();
        model.load_chats(nullptr);
        state.SetIterationTime(seconds_since(start));
    }
}

// The peer: one plain scan of the same columns of the same rows.
void BM_SqliteScan(benchmark::State& state) {
    auto device = open(seeded_device(large_chats, large_messages));
    auto& db = device->database().sqlite();
    for (auto _ : state) {
        auto start = Clock::now();
        platform::SqliteStatement scan(db,
                                       "SELECT entry_id, flags, subject, modified, sender_name, sender_address,"
                                       " message_class FROM messages ORDER BY id");
        std::size_t bytes = 0;
        while (scan.step() == platform::SqliteStatement::Step::Row) {
            EntryId id(scan.blob_view(0));
            std::u16string subject = scan.text(2);
            std::u16string name = scan.text(4);
            std::u16string address = scan.text(5);
            std::u16string message_class = scan.text(6);
            bytes += static_cast<std::size_t>(id.length()) + subject.size() + name.size() + address.size() +
                     message_class.size() + static_cast<std::size_t>(scan.int64(1) + scan.int64(3) % 2);
        }
        benchmark::DoNotOptimize(bytes);
        state.SetIterationTime(seconds_since(start));
    }
}

// Makes sure the large device has a cache file of all its records.
std::filesystem::path cached_device() {
    auto root = seeded_device(large_chats, large_messages);
    auto device = open(root);
    if (file_status(u"%app_path%/cache").attributes == -1) {
        ChatModel model(device->database());
        model.load_chats(nullptr);
    }
    return root;
}

void BM_CacheLoad(benchmark::State& state) {
    auto device = open(cached_device());
    ChatModel model(device->database());
    for (auto _ : state) {
        model.clear_chats();
        auto start = Clock::now();
        benchmark::DoNotOptimize(model.load_cache());
        state.SetIterationTime(seconds_since(start));
    }
}

// A start with the cache file: the load, its check against the store and
// the first update, which finds nothing new.
void BM_CachedStart(benchmark::State& state) {
    auto device = open(cached_device());
    for (auto _ : state) {
        auto start = Clock::now();
        ChatModel model(device->database());
        model.load_chats(nullptr);
        state.SetIterationTime(seconds_since(start));
    }
}

// The peer: one read of the file and a walk over its blocks into
// (folder, identifier slice) pairs.
void BM_CacheMinimalParse(benchmark::State& state) {
    auto device = open(cached_device());
    std::string path = host_path_of(u"%app_path%/cache", false);
    for (auto _ : state) {
        auto start = Clock::now();
        std::ifstream in(path, std::ios::binary);
        std::vector<char> bytes((std::istreambuf_iterator<char>(in)), {});
        std::vector<std::pair<int, std::string_view>> records;
        std::size_t at = 4;
        auto u8 = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
        auto skip_string = [&] {
            int first = static_cast<signed char>(bytes[at++]);
            std::size_t length = static_cast<std::size_t>(first);
            if (first < 0) {
                length = 0;
                for (int i = 0; i < -first; ++i)
                    length |= static_cast<std::size_t>(u8(at + static_cast<std::size_t>(i))) << (8 * i);
                at += static_cast<std::size_t>(-first);
            }
            at += 2 * length;
        };
        while (at < bytes.size()) {
            skip_string();
            skip_string();
            at += 4;
            std::size_t count = u8(at) | (u8(at + 1) << 8) | (u8(at + 2) << 16) | (static_cast<std::size_t>(u8(at + 3)) << 24);
            at += 4;
            for (std::size_t i = 0; i < count; ++i) {
                int folder = u8(at) | (u8(at + 1) << 8);
                std::size_t length = u8(at + 2) | (u8(at + 3) << 8);
                records.emplace_back(folder, std::string_view(bytes.data() + at + 4, length));
                at += 4 + length;
            }
        }
        benchmark::DoNotOptimize(records.data());
        state.SetIterationTime(seconds_since(start));
    }
}

void BM_ModelBytesPerRecord(benchmark::State& state) {
    auto device = open(cached_device());
    ChatModel model(device->database());
    std::size_t records = 0;
    double per_record = 0;
    for (auto _ : state) {
        model.clear_chats();
        malloc_trim(0);
        long long before = g_heap_bytes.load();
        model.load_cache();
        // Every chat's records made, as a model that has shown them holds them.
        records = 0;
        for (int i = 0; i < model.chat_count(); ++i) {
            const RecordList& messages = std::as_const(model.chat(i).messages);
            benchmark::DoNotOptimize(messages.begin());
            records += messages.size();
        }
        long long after = g_heap_bytes.load();
        per_record = static_cast<double>(after - before) / static_cast<double>(records ? records : 1);
    }
    g_bytes_per_record = per_record;
}

// The minimum time, the repetitions and their interleaving come from the
// command line (defaults in main), so a short CTest run and a long manual
// one use the same registrations.
BENCHMARK(BM_PollIdleSmall)->UseManualTime();
BENCHMARK(BM_PollIdleLarge)->UseManualTime();
BENCHMARK(BM_NewMessageSmall)->UseManualTime();
BENCHMARK(BM_NewMessageLarge)->UseManualTime();
BENCHMARK(BM_SqliteScan)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FirstLoad)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CacheMinimalParse)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CacheLoad)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CachedStart)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ModelBytesPerRecord)->Iterations(1);

}  // namespace
}  // namespace parlex::bench

int main(int argc, char** argv) {
    using namespace parlex::bench;
    RatioReporter reporter(RatioReporter::Clock::Measured);
    // Well within the test's time limit.
    if (!run_benchmarks(argc, argv, reporter, "0.05", 12))
        return 2;

    GoalCheck goals(reporter);
    goals.time_at_most("poll_idle_growth", "BM_PollIdleLarge", "BM_PollIdleSmall", 1.5);
    goals.time_at_most("first_load_vs_sqlite_scan", "BM_FirstLoad", "BM_SqliteScan", 4.0);
    goals.time_at_most("cache_load_vs_minimal_parse", "BM_CacheLoad", "BM_CacheMinimalParse", 3.0);
    // Checking the file against the store must leave a start with the file
    // far cheaper than one that reads every message.
    goals.time_at_most("cached_start_vs_first_load", "BM_CachedStart", "BM_FirstLoad", 0.6);
    goals.time_at_most("new_message_growth", "BM_NewMessageLarge", "BM_NewMessageSmall", 2.0);
    goals.figure_at_most("model_bytes_per_record", g_bytes_per_record, 160);
    // The measured figures behind the ratios, least seconds per iteration.
    for (auto& [name, seconds] : reporter.times())
        std::printf("# %s %.6f\n", name.c_str(), seconds);
    int status = goals.finish();
    std::error_code error;
    std::filesystem::remove_all(temp_root(), error);
    return status;
}
