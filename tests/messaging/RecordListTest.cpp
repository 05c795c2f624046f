#include <gtest/gtest.h>

#include <cstring>
#include <utility>

#include "messaging/model/RecordList.h"

namespace parlex {
namespace {

// Three record blocks (folder, length, identifier bytes) after a two-byte
// lead, as a cache file holds them.
EntryId three_blocks() {
    const std::uint8_t bytes[] = {9, 9,                       // not a block
                                  0, 0, 2, 0, 0xA1, 0xA2,     // inbox, 2 bytes
                                  1, 0, 1, 0, 0xB1,           // sent, 1 byte
                                  3, 0, 3, 0, 0xC1, 0xC2, 0xC3};  // outbox, 3 bytes
    EntryId buffer = EntryId::with_size(sizeof bytes);
    std::memcpy(buffer.mutable_data(), bytes, sizeof bytes);
    return buffer;
}

TEST(RecordListTest, BlocksBecomeRecordsWhenFirstReadWithoutANewStamp) {
    EntryId buffer = three_blocks();
    RecordList list;
    list.assign_blocks(buffer, 2, 3);
    std::uint64_t stamp = list.revision();
    EXPECT_EQ(list.size(), 3u);
    EXPECT_FALSE(list.empty());
    RecordList copy = list;  // before the records are made

    const RecordList& read = std::as_const(list);
    struct Expected {
        FolderKind folder;
        std::vector<std::uint8_t> id;
    };
    const Expected expected[] = {
        {FolderKind::Inbox, {0xA1, 0xA2}}, {FolderKind::Sent, {0xB1}}, {FolderKind::Outbox, {0xC1, 0xC2, 0xC3}}};
    for (const RecordList* records : {&read, static_cast<const RecordList*>(&copy)}) {
        ASSERT_EQ(records->size(), 3u);
        for (std::size_t i = 0; i < 3; ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ((*records)[i].folder, expected[i].folder);
            auto id = (*records)[i].id.bytes();
            EXPECT_EQ(std::vector<std::uint8_t>(id.begin(), id.end()), expected[i].id);
            // The identifiers are slices of the file's buffer, not copies.
            EXPECT_EQ(id.data(), buffer.data() + (*records)[i].id.offset());
        }
    }
    EXPECT_EQ(list.revision(), stamp) << "making the records changes nothing a reader sees";

    // A change stamps the list anew and works on the made records.
    list.erase_at(1);
    EXPECT_NE(list.revision(), stamp);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(std::as_const(list).back().folder, FolderKind::Outbox);

    // A change before anything was read starts from the blocks too.
    RecordList other;
    other.assign_blocks(buffer, 2, 3);
    other.push_back(SmsRecord(EntryId::with_size(1), FolderKind::Drafts));
    ASSERT_EQ(other.size(), 4u);
    EXPECT_EQ(std::as_const(other)[0].folder, FolderKind::Inbox);
    EXPECT_EQ(std::as_const(other)[3].folder, FolderKind::Drafts);
    other.clear();
    EXPECT_TRUE(other.empty());
}

}  // namespace
}  // namespace parlex
