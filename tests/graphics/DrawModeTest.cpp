/*
 * Checks each DrawMode row kernel against the per-pixel reference rules of ReferenceRows.
 * all_modes pairs each mode with the rule it must follow. The random tests run the plain,
 * stretched, shifted and wrapped row forms through run_fast, which places the row at an odd or
 * even offset between guard pixels, and compare them with the matching reference function applied
 * to a copy. Further tests pin down the colour fill at every alignment, clones, the alpha-to-level
 * and intensity-to-level mappings, and the key and solid levels on fixed pixels.
 */
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "graphics/ColourFillMode.h"
#include "graphics/FadeMode.h"
#include "graphics/MarkingMode.h"
#include "graphics/OpaqueCopyMode.h"
#include "graphics/PictureModes.h"
#include "tests/graphics/ReferenceRows.h"

namespace parlex {
namespace {

using test::PixelRule;

// Holds a mode under test, its name for traces, and the rule mapping (source, destination) to the
// result the mode must give.
struct ModeCase {
    std::string name;
    std::shared_ptr<DrawMode> mode;
    PixelRule rule;
};

std::vector<ModeCase> all_modes() {
    // The marking rule keeps the destination when it equals the source, and otherwise writes the
    // source with bit 0x20 set. The fill rule ignores both pixels and gives 0x1234.
    std::vector<ModeCase> cases = {
        {"opaque", std::make_shared<OpaqueCopyMode>(), [](std::uint16_t s, std::uint16_t) { return s; }},
        {"fill", std::make_shared<ColourFillMode>(0x1234), [](std::uint16_t, std::uint16_t) { return std::uint16_t{0x1234}; }},
        {"key", std::make_shared<KeyMode>(), test::reference_key},
        {"quarter", std::make_shared<TranslucentQuarterMode>(),
         [](std::uint16_t s, std::uint16_t d) { return test::reference_translucent(1, s, d); }},
        {"half", std::make_shared<TranslucentHalfMode>(),
         [](std::uint16_t s, std::uint16_t d) { return test::reference_translucent(2, s, d); }},
        {"three_quarters", std::make_shared<TranslucentThreeQuarterMode>(),
         [](std::uint16_t s, std::uint16_t d) { return test::reference_translucent(3, s, d); }},
        {"solid", std::make_shared<SolidOnlyMode>(), test::reference_solid_only},
        {"marking", std::make_shared<MarkingMode>(),
         [](std::uint16_t s, std::uint16_t d) { return s == d ? d : static_cast<std::uint16_t>(s | 0x20); }},
    };
    // Fade rules read only the destination. The lambda captures level by value, so each rule keeps
    // its own level after the loop moves on.
    for (int level : {0, 5, 8, 16})
        cases.push_back({"fade" + std::to_string(level), std::make_shared<FadeMode>(level),
                         [level](std::uint16_t, std::uint16_t d) { return test::reference_fade(level, d); }});
    return cases;
}

// Values that exercise every branch: the key, solid and translucent pixels,
// and destinations equal to the source for the marking copy.
std::uint16_t random_pixel(std::mt19937& random) {
    // Each case has a one-in-four chance. Case 1 sets bit 0x20 and case 2 clears it. Case 3 gives
    // only 0, 1 or 2, so a random source and destination often match.
    switch (random() % 4) {
    case 0: return 0xF81F;
    case 1: return static_cast<std::uint16_t>(random() | 0x20);
    case 2: return static_cast<std::uint16_t>(random() & ~0x20u);
    default: return static_cast<std::uint16_t>(random() % 3);
    }
}

std::vector<std::uint16_t> random_row(std::mt19937& random, int count) {
    std::vector<std::uint16_t> row(static_cast<std::size_t>(count));
    for (auto& pixel : row)
        pixel = random_pixel(random);
    return row;
}

// The fast form runs on a copy placed at an odd or even offset in a larger
// buffer, so aligned and unaligned starts are both covered and writes past
// either end would show up in the guard pixels.
template <typename Run>
std::vector<std::uint16_t> run_fast(const std::vector<std::uint16_t>& destination, int offset, Run run) {
    // Eight spare pixels of 0xBEEF, so the offset must be at most 8; the callers here pass 0 or 1.
    std::vector<std::uint16_t> buffer(destination.size() + 8, 0xBEEF);
    std::copy(destination.begin(), destination.end(), buffer.begin() + offset);
    run(buffer.data() + offset);
    // Guard failures use EXPECT, so the row is still returned and compared.
    for (int i = 0; i < offset; ++i)
        EXPECT_EQ(buffer[static_cast<std::size_t>(i)], 0xBEEF) << "guard before the row";
    for (std::size_t i = destination.size() + static_cast<std::size_t>(offset); i < buffer.size(); ++i)
        EXPECT_EQ(buffer[i], 0xBEEF) << "guard after the row";
    return std::vector<std::uint16_t>(buffer.begin() + offset, buffer.begin() + offset + static_cast<std::ptrdiff_t>(destination.size()));
}

// The fill kernel works in aligned blocks of 16 pixels, four at a time:
// rows around those sizes, started at every alignment, with guard pixels
// on both sides.
TEST(DrawModeTest, ColourFillCoversLongRowsAtEveryAlignment) {
    const ColourFillMode mode(0x1234);
    for (int count : {31, 32, 63, 64, 65, 79, 128, 200, 481}) {
        for (int offset = 0; offset < 16; ++offset) {
            // 32 spare pixels: offsets up to 15 leave at least 17 guard pixels after the row.
            std::vector<std::uint16_t> buffer(static_cast<std::size_t>(count) + 32, 0xBEEF);
            std::uint16_t* row = buffer.data() + offset;
            // The fill reads no source, so nullptr is passed.
            mode.row(row, row + count, nullptr);
            for (int i = 0; i < static_cast<int>(buffer.size()); ++i) {
                bool inside = i >= offset && i < offset + count;
                ASSERT_EQ(buffer[static_cast<std::size_t>(i)], inside ? 0x1234 : 0xBEEF)
                    << "count " << count << ", offset " << offset << ", pixel " << i;
            }
        }
    }
}

TEST(DrawModeTest, EveryRowFormMatchesTheReferenceOnRandomRows) {
    // The fixed seed makes every run test the same rows.
    std::mt19937 random(20240611);
    for (const ModeCase& c : all_modes()) {
        SCOPED_TRACE(c.name);
        for (int trial = 0; trial < 300; ++trial) {
            // Counts of 0-69 include empty rows, and an offset of 0 or 1 switches the alignment.
            int count = static_cast<int>(random() % 70);
            int offset = static_cast<int>(random() % 2);
            std::vector<std::uint16_t> source = random_row(random, 200);
            std::vector<std::uint16_t> destination = random_row(random, count);
            // Some destinations equal the source, as untouched text pixels do.
            for (int i = 0; i < count; i += 3)
                destination[static_cast<std::size_t>(i)] = source[static_cast<std::size_t>(i)];

            auto expected = destination;
            // reference_row reads the source from index 0, as row does through its direct source
            // pointer.
            test::reference_row(c.rule, expected, source, 0);
            auto row = run_fast(destination, offset, [&](std::uint16_t* d) { c.mode->row(d, d + count, source.data()); });
            EXPECT_EQ(row, expected) << "row, count " << count;

            int step = 1 + static_cast<int>(random() % 2500);
            int start = static_cast<int>(random() % 1024);
            // Keeps count * step at most 190 << 10, so with start below 1024 the stretched read
            // stays inside the 200-pixel source.
            if (count > 0)
                step = std::min(step, (190 << 10) / count);
            expected = destination;
            test::reference_stretched(c.rule, expected, source, start, step);
            auto stretched = run_fast(destination, offset, [&](std::uint16_t* d) {
                c.mode->stretched_row(d, d + count, source.data(), start, step);
            });
            EXPECT_EQ(stretched, expected) << "stretched, step " << step;

            // The shift of 0-2 is also used for the wrapped form below.
            int shift = static_cast<int>(random() % 3);
            int shifted_start = static_cast<int>(random() % 100);
            expected = destination;
            test::reference_shifted(c.rule, expected, source, shifted_start, shift);
            auto shifted = run_fast(destination, offset, [&](std::uint16_t* d) {
                c.mode->shifted_row(d, source.data(), shifted_start, count, shift);
            });
            EXPECT_EQ(shifted, expected) << "shifted, start " << shifted_start << " shift " << shift;

            int wrap_start = static_cast<int>(random() % 50);
            int wrap_end = wrap_start + 1 + static_cast<int>(random() % 40);
            // Places the start inside [wrap_start, wrap_end), the span the wrapped form repeats.
            int wrapped_start = wrap_start + static_cast<int>(random() % static_cast<unsigned>(wrap_end - wrap_start));
            expected = destination;
            test::reference_wrapped(c.rule, expected, source, wrapped_start, shift, wrap_start, wrap_end);
            auto wrapped = run_fast(destination, offset, [&](std::uint16_t* d) {
                c.mode->wrapped_row(d, source.data(), wrapped_start, count, shift, wrap_start, wrap_end);
            });
            EXPECT_EQ(wrapped, expected) << "wrapped " << wrap_start << ".." << wrap_end << " from " << wrapped_start;
        }
    }
}

// The narrow middle band of a framed picture repeated across a wide row:
// periods from one pixel up to past the narrow-band limit, rows long enough
// to go through the repeated strip several times, at each density shift.
TEST(DrawModeTest, ANarrowBandRepeatedAcrossAWideRowMatchesTheReference) {
    std::mt19937 random(20241217);
    std::vector<std::uint16_t> source = random_row(random, 200);
    for (const ModeCase& c : all_modes()) {
        SCOPED_TRACE(c.name);
        for (int period : {1, 2, 3, 7, 31, 32, 33}) {
            for (int shift : {0, 1, 2}) {
                // Rows of 200-899 pixels, a wrap start of 4-43, and a start inside one period.
                int count = 200 + static_cast<int>(random() % 700);
                int wrap_start = 4 + static_cast<int>(random() % 40);
                int start = wrap_start + static_cast<int>(random() % static_cast<unsigned>(period));
                std::vector<std::uint16_t> destination = random_row(random, count);
                auto expected = destination;
                test::reference_wrapped(c.rule, expected, source, start, shift, wrap_start, wrap_start + period);
                // count % 2 sets the offset, so odd and even counts land at different alignments.
                auto wrapped = run_fast(destination, count % 2, [&](std::uint16_t* d) {
                    c.mode->wrapped_row(d, source.data(), start, count, shift, wrap_start, wrap_start + period);
                });
                EXPECT_EQ(wrapped, expected) << "period " << period << ", shift " << shift << ", from " << start;
            }
        }
    }
}

TEST(DrawModeTest, ACloneBehavesAsItsOriginal) {
    // 0xF81F and three other values, drawn onto rows of 0x7BEF.
    std::vector<std::uint16_t> source = {0xF81F, 0x0020, 0x0841, 0xFFFF};
    for (const ModeCase& c : all_modes()) {
        std::vector<std::uint16_t> a(4, 0x7BEF), b(4, 0x7BEF);
        c.mode->row(a.data(), a.data() + 4, source.data());
        // Both calls write onto identically filled rows, so equal results show the clone draws
        // these pixels as its original does.
        c.mode->clone()->row(b.data(), b.data() + 4, source.data());
        EXPECT_EQ(a, b) << c.name;
    }
}

struct AlphaCase {
    int alpha;
    int level;
};

TEST(DrawModeTest, AlphaValuesChooseTheirLevel) {
    // The cases pin the level boundaries at alpha 64, 128, 192 and 256. Values below 0 clamp to
    // level 0 and values above 255 to level 4.
    const AlphaCase cases[] = {{-100, 0}, {0, 0}, {63, 0}, {64, 1}, {127, 1}, {128, 2}, {192, 3}, {255, 3}, {256, 4}, {1000, 4}};
    for (const AlphaCase& c : cases) {
        EXPECT_EQ(mode_level_for_alpha(c.alpha), c.level) << c.alpha;
        // Compares addresses: mode_for_alpha must return the very object that mode_for_level
        // gives.
        EXPECT_EQ(&mode_for_alpha(c.alpha), &mode_for_level(c.level)) << c.alpha;
    }
}

TEST(DrawModeTest, KeyAndSolidLevelsDrawOnlyTheirPixels) {
    const std::vector<std::uint16_t> source = {0xF81F, 0x0020, 0x1000, 0xFFDF};
    std::vector<std::uint16_t> key(4, 0x4208);
    mode_for_alpha(0).row(key.data(), key.data() + 4, source.data());
    // The key level leaves 0x4208 under 0xF81F and copies the other three pixels.
    EXPECT_EQ(key, (std::vector<std::uint16_t>{0x4208, 0x0020, 0x1000, 0xFFDF}));
    std::vector<std::uint16_t> solid(4, 0x4208);
    mode_for_alpha(256).row(solid.data(), solid.data() + 4, source.data());
    // Level 4 draws only 0x0020, the one source value here with bit 0x20 set.
    EXPECT_EQ(solid, (std::vector<std::uint16_t>{0x4208, 0x0020, 0x4208, 0x4208}));
}

TEST(DrawModeTest, FadeLevelsOfIntensities) {
    // The cases fit intensity / 16 rounded to nearest and clamped to 0-16: 8 gives 1, 128 gives 8,
    // and 248 gives 16.
    const std::pair<int, int> cases[] = {{-50, 0}, {0, 0}, {7, 0}, {8, 1}, {128, 8}, {248, 16}, {256, 16}, {400, 16}};
    for (auto [intensity, level] : cases)
        EXPECT_EQ(FadeMode::level_for(intensity), level) << intensity;
    std::vector<std::uint16_t> row = {0xFFFF, 0xFFFF};
    // Each call covers one pixel: level 0 turns 0xFFFF into 0, and level 16 leaves it unchanged.
    FadeMode(0).row(row.data(), row.data() + 1, nullptr);
    FadeMode(16).row(row.data() + 1, row.data() + 2, nullptr);
    EXPECT_EQ(row, (std::vector<std::uint16_t>{0x0000, 0xFFFF}));
}

}  // namespace
}  // namespace parlex
