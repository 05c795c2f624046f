// Looking a property up where it lies in the skin file buffer (a search of
// the name tree, then a binary search of the element's section), against
// the same lookup in std::maps built from the file: widgets read their
// properties this way every time a screen is built, and the file is kept
// as it is instead of being parsed into containers.

#include <benchmark/benchmark.h>

#include <map>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "bench/support/BenchDevice.h"
#include "bench/support/BenchRunner.h"
#include "skin/file/Properties.h"
#include "testkit/TestSkinWriter.h"

namespace {

using namespace parlex;

constexpr int element_count = 64;

// Names as skins use them: element names of a few screens and widgets,
// property names of a few widget kinds, many sharing their beginnings.
std::u16string element_name(int i) {
    static const char16_t* const stems[] = {u"Form", u"Menu", u"Chat", u"Contact", u"Template", u"Alert",
                                            u"Splash", u"Button"};
    return stems[i % 8] + std::u16string(u"Element") + static_cast<char16_t>(u'A' + i / 8);
}

std::vector<std::u16string> property_names() {
    return {u"anchor_x",   u"anchor_y",    u"border_max",  u"border_min", u"cache",       u"cache_alpha",
            u"text_align", u"text_color",  u"text_font",   u"text2",      u"table_ratio", u"alpha",
            u"grow",       u"scroll_step", u"item_height", u"selected"};
}

struct Lookups {
    Properties skin;
    // The peer: element name -> property name -> value, built from the file.
    std::map<std::u16string, std::map<std::u16string, std::int32_t, std::less<>>, std::less<>> map;
    std::vector<std::pair<std::u16string, std::u16string>> queries;

    Lookups() {
        std::mt19937 random(7);
        testkit::TestSkin source;
        std::vector<std::u16string> names = property_names();
        for (int i = 0; i < element_count; ++i) {
            testkit::TestElement element;
            element.name = element_name(i);
            for (std::size_t p = 0; p < names.size(); ++p)
                element.integers.emplace_back(names[p], static_cast<std::int32_t>(random() % 1000));
            source.elements.push_back(std::move(element));
        }
        // Inserted in a random order, as a compiler walking a source would.
        std::shuffle(source.elements.begin(), source.elements.end(), random);
        if (!skin.load_skin(u"\\Temp\\bench.skin", testkit::write_test_skin(source).bytes, ScreenInfo{}))
            std::abort();
        build_map();
        for (int q = 0; q < 1024; ++q)
            queries.emplace_back(element_name(static_cast<int>(random() % element_count)),
                                 names[random() % names.size()]);
    }

    void build_map() {
        const SkinFile& file = skin.file();
        std::vector<std::int32_t> pending{file.header().root_offset};
        while (!pending.empty()) {
            std::int32_t offset = pending.back();
            pending.pop_back();
            if (offset == -1)
                continue;
            SkinTreeEntry entry = file.tree_entry(offset);
            auto& properties = map[file.text_at(entry.name)];
            for (std::size_t i = 0; i < entry.element.entry_count(SkinSection::Integer); ++i)
                properties[file.text_at(entry.element.name_offset(SkinSection::Integer, i))] =
                    entry.element.integer_at(i);
            pending.push_back(entry.left);
            pending.push_back(entry.right);
        }
    }
};

Lookups& lookups() {
    static Lookups instance;
    return instance;
}

void BM_skin_lookup(benchmark::State& state) {
    Lookups& data = lookups();
    std::size_t q = 0;
    for (auto _ : state) {
        const auto& [element, property] = data.queries[q++ & 1023];
        benchmark::DoNotOptimize(data.skin.get_integer(data.skin.find_element(element), property, -1));
    }
}

void BM_std_map_lookup(benchmark::State& state) {
    Lookups& data = lookups();
    std::size_t q = 0;
    for (auto _ : state) {
        const auto& [element, property] = data.queries[q++ & 1023];
        std::int32_t value = -1;
        auto found = data.map.find(element);
        if (found != data.map.end()) {
            auto hit = found->second.find(property);
            if (hit != found->second.end())
                value = hit->second;
        }
        benchmark::DoNotOptimize(value);
    }
}

// The minimum time, the repetitions and their interleaving come from the
// command line (defaults in main), so a short CTest run and a long manual
// one use the same registrations.
BENCHMARK(BM_skin_lookup);
BENCHMARK(BM_std_map_lookup);

}  // namespace

int main(int argc, char** argv) {
    parlex::bench::RatioReporter reporter(parlex::bench::RatioReporter::Clock::Cpu);
    {
        // Loading a skin logs through the device, so the benchmark runs on a headless one.
        parlex::bench::BenchDevice device;
        lookups();
        if (!parlex::bench::run_benchmarks(argc, argv, reporter, "0.02", 9))
            return 2;
    }

    // Our time over the peer's must stay at or below the maximum.
    parlex::bench::GoalCheck goals(reporter);
    goals.time_at_most("skin_lookup_vs_std_map", "BM_skin_lookup", "BM_std_map_lookup", 1.5);
    return goals.finish();
}
