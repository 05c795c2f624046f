/*
 * Checks the entry identifier value type. It covers ordering by length and then by unsigned bytes,
 * and buffer sharing between slices and copies, with a private copy made on the first write. It
 * also covers the packer that lays several identifiers into one buffer, the empty and moved-from
 * states, and that sort_entry_ids gives exactly the order std::sort gives.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "messaging/store/EntryId.h"

namespace parlex {
namespace {

// Builds an identifier from a byte list so each case can be written inline.
EntryId id_of(std::vector<std::uint8_t> bytes) { return EntryId(bytes); }

TEST(EntryIdTest, OrdersByLengthThenUnsignedBytes) {
    struct Case {
        std::vector<std::uint8_t> a, b;
        int expected;
    };
    // Length decides before content: {FF FF} sorts before {00 00 00} because it is shorter. Among
    // equal lengths, {02 00} is above {01 FF} because the first bytes, 02 against 01, decide.
    const Case cases[] = {
        {{0x01, 0x02}, {0x01, 0x02, 0x03}, -1},
        {{0xFF, 0xFF}, {0x00, 0x00, 0x00}, -1},
        {{0x02, 0x00}, {0x01, 0xFF}, 1},
        {{0x01, 0x02}, {0x01, 0x02}, 0},
        {{}, {0x00}, -1},
    };
    for (auto& c : cases) {
        EXPECT_EQ(EntryId::compare(id_of(c.a), id_of(c.b)), c.expected);
        // Swapping the operands must negate the result, so the order is checked in both
        // directions.
        EXPECT_EQ(EntryId::compare(id_of(c.b), id_of(c.a)), -c.expected);
    }
}

TEST(EntryIdTest, CopiesShareTheBufferAndWritesCopyFirst) {
    EntryId whole = id_of({1, 2, 3, 4});
    // The slice keeps the whole's buffer, so that buffer now has two holders; bytes 1 and 2 of {1,
    // 2, 3, 4} give {2, 3}.
    EntryId part = whole.slice(1, 2);
    EXPECT_EQ(whole.share_count(), 2);
    EXPECT_EQ(part, id_of({2, 3}));
    {
        EntryId copy = part;
        EXPECT_EQ(whole.share_count(), 3);
    }
    // Leaving the block drops the copy's hold, so the count is back to two.
    EXPECT_EQ(whole.share_count(), 2);

    // The write moves part onto its own buffer before changing it, so whole still reads 1 2 3 4
    // and each count falls to one.
    part.mutable_data()[0] = 9;
    EXPECT_EQ(part, id_of({9, 3}));
    EXPECT_EQ(whole, id_of({1, 2, 3, 4}));
    EXPECT_EQ(whole.share_count(), 1);
    EXPECT_EQ(part.share_count(), 1);
}

// A packed window: same-length identifiers share one buffer, a longer one
// past the room gets its own, and a write to one slice leaves the others.
TEST(EntryIdTest, PackerSharesOneBufferAndKeepsSlicesApart) {
    EntryIdPacker packer(2);
    EntryId a = packer.add(id_of({1, 2}).bytes());
    EntryId b = packer.add(id_of({3, 4}).bytes());
    EntryId c = packer.add(id_of({5, 6, 7}).bytes());
    EntryId none = packer.add({});
    EXPECT_EQ(a, id_of({1, 2}));
    EXPECT_EQ(b, id_of({3, 4}));
    EXPECT_EQ(c, id_of({5, 6, 7}));
    EXPECT_TRUE(none.empty());
    // Equal buffer addresses show that a and b were packed together, while c, one byte longer,
    // sits elsewhere.
    EXPECT_EQ(a.buffer_bytes().data(), b.buffer_bytes().data());
    EXPECT_NE(a.buffer_bytes().data(), c.buffer_bytes().data());
    b.mutable_data()[0] = 9;
    EXPECT_EQ(a, id_of({1, 2}));
    EXPECT_EQ(b, id_of({9, 4}));
}

TEST(EntryIdTest, EmptyAndMovedFromAreEmpty) {
    EntryId empty;
    EXPECT_TRUE(empty.empty());
    EntryId id = id_of({7});
    EntryId moved = std::move(id);
    EXPECT_TRUE(id.empty());  // NOLINT(bugprone-use-after-move): a moved-from identifier stays usable
    EXPECT_EQ(moved, id_of({7}));
}

TEST(EntryIdTest, FastSortAgreesWithThePlainSort) {
    // Shared prefixes (the store's own identifiers), mixed lengths, long ones.
    std::uint32_t seed = 12345;
    // A linear congruential generator with a fixed seed, so every run sorts the same identifiers.
    auto next = [&] { return seed = seed * 1103515245u + 12345u; };
    for (int shape = 0; shape < 3; ++shape) {
        std::vector<EntryId> ids;
        for (int i = 0; i < 3000; ++i) {
            // Shape 0 is twelve bytes whose first eight stay zero, a shared prefix; shape 1 has
            // random lengths from 1 to 16; shape 2 is twenty random bytes.
            std::vector<std::uint8_t> bytes(shape == 1 ? 1 + next() % 16 : shape == 2 ? 20 : 12, 0);
            for (std::size_t b = shape == 0 ? 8 : 0; b < bytes.size(); ++b)
                bytes[b] = static_cast<std::uint8_t>(next() >> 16);
            ids.emplace_back(bytes);
        }
        auto expected = ids;
        std::sort(expected.begin(), expected.end());
        sort_entry_ids(ids);
        // The shape number is printed on failure to tell which set disagreed.
        EXPECT_EQ(ids, expected) << shape;
    }
}

}  // namespace
}  // namespace parlex
