// Benchmarks of the chat model on the device store. Each prints
// "RATIO <name> <value>" against a peer measured in the same run: the same
// work on a small store, or a plain reading of the same data.

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <mutex>
#include <new>
#include <string>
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

std::map<std::string, double> g_seconds;  // per-iteration time of each measured case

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
    platform::Platform device(options);
    if (!device.ok() || !StoreWriter(device.database().sqlite()).seed(chats, messages, 133000000000000000ULL)) {
        std::fprintf(stderr, "cannot seed the benchmark store: %s\n", device.error().c_str());
        std::exit(1);
    }
    std::ofstream(root / "seeded") << "1";
    return root;
}

std::unique_ptr<platform::Platform> open(const std::filesystem::path& root) {
    platform::PlatformOptions options;
    options.device_root = root;
    options.data_dir = root / "data";
    return std::make_unique<platform::Platform>(options);
}

void record(const std::string& name, double total_seconds, benchmark::IterationCount iterations) {
    g_seconds[name] = total_seconds / static_cast<double>(iterations);
}

// The machine is shared with other work: times are the CPU time of this
// thread, the same measure for every case and its peer.
struct Clock {
    using time_point = double;
    static double now() {
        timespec t{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
    }
};
double seconds_since(double start) { return Clock::now() - start; }

void poll_idle(benchmark::State& state, int chats, int messages, const char* name) {
    auto device = open(seeded_device(chats, messages));
    ChatModel model;
    model.load_chats(nullptr);
    double total = 0;
    for (auto _ : state) {
        auto start = Clock::now();
        benchmark::DoNotOptimize(model.update_chats(true, nullptr));
        total += seconds_since(start);
    }
    record(name, total, state.iterations());
}

void BM_PollIdleLarge(benchmark::State& s) { poll_idle(s, large_chats, large_messages, "poll_idle_large"); }
void BM_PollIdleSmall(benchmark::State& s) { poll_idle(s, small_chats, small_messages, "poll_idle_small"); }

void new_message(benchmark::State& state, int chats, int messages, const char* name) {
    auto device = open(seeded_device(chats, messages));
    ChatModel model;
    model.load_chats(nullptr);
    DeviceNetwork network(*device);
    double total = 0;
    double deliver_total = 0;
    int n = 0;
    for (auto _ : state) {
        auto start = Clock::now();
        network.deliver({u"", u"+1555" + std::u16string(1, static_cast<char16_t>(u'0' + n++ % 10)) + u"000001"},
                        u"new", DeviceNetwork::now_file_time());
        deliver_total += seconds_since(start);
        benchmark::DoNotOptimize(model.update_chats(true, nullptr));
        total += seconds_since(start);
    }
    record(name, total, state.iterations());
    record(std::string(name) + "_deliver", deliver_total, state.iterations());
}

void BM_NewMessageLarge(benchmark::State& s) { new_message(s, large_chats, large_messages, "new_message_large"); }
void BM_NewMessageSmall(benchmark::State& s) { new_message(s, small_chats, small_messages, "new_message_small"); }

void BM_FirstLoad(benchmark::State& state) {
    auto root = seeded_device(large_chats, large_messages);
    auto device = open(root);
    double total = 0;
    for (auto _ : state) {
        state.PauseTiming();
        delete_file(u"%app_path%/cache");
        {
            ChatModel model;
            state.ResumeTiming();
            auto start = Clock::now();
            model.load_chats(nullptr);
            total += seconds_since(start);
            state.PauseTiming();
        }
        state.ResumeTiming();
    }
    record("first_load", total, state.iterations());
}

// The peer: one plain scan of the same columns of the same rows.
void BM_SqliteScan(benchmark::State& state) {
    auto device = open(seeded_device(large_chats, large_messages));
    auto& db = device->database().sqlite();
    double total = 0;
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
        total += seconds_since(start);
    }
    record("sqlite_scan", total, state.iterations());
}

// Makes sure the large device has a cache file of all its records.
std::filesystem::path cached_device() {
    auto root = seeded_device(large_chats, large_messages);
    auto device = open(root);
    if (file_status(u"%app_path%/cache").attributes == -1) {
        ChatModel model;
        model.load_chats(nullptr);
    }
    return root;
}

void BM_CacheLoad(benchmark::State& state) {
    auto device = open(cached_device());
    ChatModel model;
    double total = 0;
    for (auto _ : state) {
        state.PauseTiming();
        model.clear_chats();
        state.ResumeTiming();
        auto start = Clock::now();
        benchmark::DoNotOptimize(model.load_cache());
        total += seconds_since(start);
    }
    record("cache_load", total, state.iterations());
}

// The peer: one read of the file and a walk over its blocks into
// (folder, identifier slice) pairs.
void BM_CacheMinimalParse(benchmark::State& state) {
    auto device = open(cached_device());
    std::string path = host_path_of(u"%app_path%/cache", false);
    double total = 0;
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
        total += seconds_since(start);
    }
    record("cache_minimal_parse", total, state.iterations());
}

void BM_ModelBytesPerRecord(benchmark::State& state) {
    auto device = open(cached_device());
    ChatModel model;
    std::size_t records = 0;
    double per_record = 0;
    for (auto _ : state) {
        model.clear_chats();
        malloc_trim(0);
        long long before = g_heap_bytes.load();
        model.load_cache();
        long long after = g_heap_bytes.load();
        records = 0;
        for (int i = 0; i < model.chat_count(); ++i)
            records += model.chat(i).messages.size();
        per_record = static_cast<double>(after - before) / static_cast<double>(records ? records : 1);
    }
    g_seconds["model_bytes_per_record"] = per_record;
}

BENCHMARK(BM_PollIdleSmall)->Unit(benchmark::kMicrosecond)->MinTime(0.2);
BENCHMARK(BM_PollIdleLarge)->Unit(benchmark::kMicrosecond)->MinTime(0.2);
BENCHMARK(BM_NewMessageSmall)->Unit(benchmark::kMicrosecond)->Iterations(200);
BENCHMARK(BM_NewMessageLarge)->Unit(benchmark::kMicrosecond)->Iterations(200);
BENCHMARK(BM_SqliteScan)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_FirstLoad)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_CacheMinimalParse)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_CacheLoad)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_ModelBytesPerRecord)->Iterations(1);

}  // namespace
}  // namespace parlex::bench

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    using parlex::bench::g_seconds;
    auto ratio = [](const char* name, const char* numerator, const char* denominator) {
        if (g_seconds.count(numerator) && g_seconds.count(denominator) && g_seconds[denominator] > 0)
            std::printf("RATIO %s %.3f\n", name, g_seconds[numerator] / g_seconds[denominator]);
    };
    ratio("poll_idle_growth", "poll_idle_large", "poll_idle_small");
    ratio("first_load_vs_sqlite_scan", "first_load", "sqlite_scan");
    ratio("cache_load_vs_minimal_parse", "cache_load", "cache_minimal_parse");
    ratio("new_message_growth", "new_message_large", "new_message_small");
    // The measured figures behind the ratios, seconds per iteration.
    for (auto& [name, seconds] : g_seconds)
        std::printf("# %s %.6f\n", name.c_str(), seconds);
    if (g_seconds.count("model_bytes_per_record"))
        std::printf("RATIO model_bytes_per_record %.1f\n", g_seconds["model_bytes_per_record"]);
    std::error_code error;
    std::filesystem::remove_all(parlex::bench::temp_root(), error);
    return 0;
}
