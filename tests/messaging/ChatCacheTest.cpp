/*
 * Checks the chat cache file against bytes built by hand: a four-byte version followed by one
 * block per chat. Each block holds a name behind a length prefix the caller chooses, a number
 * counted by one byte, the unread count and a counted list of folder-and-identifier records. Each
 * test writes a file with write_cache and has a ChatModel load it, through load_cache or the
 * constructor. It then changes the model, calls save_cache and compares read_cache with the
 * expected bytes. Only one ChatModel may live at a time, so models built in a loop or before
 * another live in their own scopes.
 */
#include "tests/messaging/MessagingFixture.h"

#include <fstream>
#include <iterator>

#include "messaging/model/ChatModel.h"
#include "messaging/store/StoreWriter.h"
#include "runtime/File.h"
#include "tests/messaging/CacheFile.h"

namespace parlex::testing {
namespace {

using Bytes = std::vector<std::uint8_t>;

class ChatCacheTest : public MessagingFixture {
protected:
    // Appends the low size bytes of value, least significant first: append(out, 0x0102, 2) adds
    // 0x02 then 0x01.
    static void append(Bytes& out, std::uint64_t value, int size) {
        for (int i = 0; i < size; ++i)
            out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
    }
    // The name's length prefix is taken as given rather than computed, so tests can write both the
    // shortest and the longer prefix forms. Characters are two bytes, least significant first. The
    // number's length is a single byte, so a number must stay under 256 characters. Each record is
    // a two-byte folder, a two-byte identifier length and the identifier bytes.
    static Bytes chat_block(const Bytes& name_prefix, std::u16string name, std::u16string number, int unread,
                            std::vector<std::pair<int, Bytes>> records) {
        Bytes out = name_prefix;
        for (char16_t c : name)
            append(out, c, 2);
        out.push_back(static_cast<std::uint8_t>(number.size()));
        for (char16_t c : number)
            append(out, c, 2);
        append(out, static_cast<std::uint32_t>(unread), 4);
        append(out, records.size(), 4);
        for (auto& [folder, id] : records) {
            append(out, static_cast<std::uint64_t>(folder), 2);
            append(out, id.size(), 2);
            out.insert(out.end(), id.begin(), id.end());
        }
        return out;
    }
    // Every valid file starts with these four bytes; a file starting {2, 0, 0, 0} is rejected
    // below.
    static Bytes version() { return {1, 0, 0, 0}; }
    // An identifier of the store's form with the given message number.
    static Bytes id(std::uint64_t number) {
        // Five fixed bytes, then the number's low seven bytes most significant first, unlike
        // append: id(0xAABB) is 12 bytes ending 0xAA, 0xBB.
        Bytes bytes = {0, 0, 0, 0, 1};
        for (int i = 6; i >= 0; --i)
            bytes.push_back(static_cast<std::uint8_t>(number >> (8 * i)));
        return bytes;
    }
    // Loads a file without a store behind it into a model made before the
    // file was written: the chats it holds, or -1 when it is rejected.
    int load_file(ChatModel& model, const Bytes& file) {
        // Clearing first makes the result count only this file's chats, and clearing after a
        // rejection keeps a partial load from reaching the next case that shares the model.
        model.clear_chats();
        write_cache(file);
        if (model.load_cache())
            return model.chat_count();
        model.clear_chats();
        return -1;
    }
};

TEST_F(ChatCacheTest, WritesTheLayoutByteForByte) {
    // Ann's key is the digits of her number. The second chat has an empty number, so it is keyed
    // by its 200-character name, which needs the three-byte prefix FE C8 00.
    ChatModel model(m_device->database());
    Bytes long_name_prefix = {0xFE, 200, 0};
    Bytes expected = version();
    Bytes a = chat_block({3}, u"Ann", u"+7916", 2, {{0, id(0xAABB)}, {1, id(0x01)}});
    Bytes b = chat_block(long_name_prefix, std::u16string(200, u'я'), u"", 0, {{3, id(0x050607)}});
    expected.insert(expected.end(), a.begin(), a.end());
    expected.insert(expected.end(), b.begin(), b.end());
    write_cache(expected);
    ASSERT_TRUE(model.load_cache());
    ASSERT_EQ(model.chat_count(), 2);
    EXPECT_EQ(model.chat(0).key, u"7916");
    EXPECT_EQ(model.chat(1).key, std::u16string(200, u'я'));
    // Only the second chat's single record carries folder value 3, and that value is read as the
    // outbox.
    EXPECT_EQ(model.known_ids(FolderKind::Outbox).size(), 1u);
    // Removing the file first means a save that wrote nothing would fail the comparison instead of
    // passing on the old bytes.
    std::filesystem::remove(cache_file());
    model.save_cache();
    EXPECT_EQ(read_cache(), expected);
}

// A save copies the blocks it finds unchanged in the bytes read from the
// file; whatever changed since must come out as a fresh write would put it.
TEST_F(ChatCacheTest, SaveAfterChangesWritesWhatAFreshWriteWould) {
    Bytes file = version();
    for (const Bytes& block : {chat_block({0xFF, 3}, u"Ann", u"+7916", 2, {{0, id(0xAABB)}, {1, id(0x01)}}),
                               chat_block({3}, u"Bob", u"+7917", 0, {{0, id(0x10)}, {2, id(0x1112)}, {3, id(0x13)}}),
                               chat_block({3}, u"Cid", u"+7918", 1, {{1, id(0x202122)}})})
        file.insert(file.end(), block.begin(), block.end());
    ChatModel model(m_device->database());
    // Ann's block uses the longer FF 03 form of the prefix for a three-character name, so copying
    // her block unchanged would differ from a fresh write.
    ASSERT_EQ(load_file(model, file), 3);
    Chat& ann = model.chat(0);
    Chat& bob = model.chat(1);
    ann.unread = 3;
    // A sent record is stored as folder 1 and an outbox record as 3, as the expected blocks below
    // carry.
    ann.messages.emplace_back(EntryId(id(0x3031)), FolderKind::Sent);
    bob.messages[1].folder = FolderKind::Outbox;
    // Removes Bob's third record, the one with folder 3 and identifier 0x13.
    model.remove_message(bob, 2);
    model.save_cache();

    // Ann's name prefix comes out in its shortest form.
    Bytes expected = version();
    for (const Bytes& block :
         {chat_block({3}, u"Ann", u"+7916", 3, {{0, id(0xAABB)}, {1, id(0x01)}, {1, id(0x3031)}}),
          chat_block({3}, u"Bob", u"+7917", 0, {{0, id(0x10)}, {3, id(0x1112)}}),
          chat_block({3}, u"Cid", u"+7918", 1, {{1, id(0x202122)}})})
        expected.insert(expected.end(), block.begin(), block.end());
    EXPECT_EQ(read_cache(), expected);

    // A shorter file replaces a longer one whole.
    model.remove_message(ann, 2);
    model.remove_message(ann, 1);
    model.save_cache();
    Bytes shorter = version();
    for (const Bytes& block : {chat_block({3}, u"Ann", u"+7916", 3, {{0, id(0xAABB)}}),
                               chat_block({3}, u"Bob", u"+7917", 0, {{0, id(0x10)}, {3, id(0x1112)}}),
                               chat_block({3}, u"Cid", u"+7918", 1, {{1, id(0x202122)}})})
        shorter.insert(shorter.end(), block.begin(), block.end());
    // Any leftover tail of the longer file would make this comparison fail.
    EXPECT_EQ(read_cache(), shorter);

    // Records changed in place after a save that copied their chat whole:
    // the next save notices through any writable access.
    Chat& cid = model.chat(2);
    // Drafts is stored as folder 2.
    cid.messages[0].folder = FolderKind::Drafts;
    bob.messages.front() = SmsRecord(EntryId(id(0x40)), FolderKind::Inbox);
    model.save_cache();
    Bytes changed = version();
    for (const Bytes& block : {chat_block({3}, u"Ann", u"+7916", 3, {{0, id(0xAABB)}}),
                               chat_block({3}, u"Bob", u"+7917", 0, {{0, id(0x40)}, {3, id(0x1112)}}),
                               chat_block({3}, u"Cid", u"+7918", 1, {{2, id(0x202122)}})})
        changed.insert(changed.end(), block.begin(), block.end());
    EXPECT_EQ(read_cache(), changed);
    // A save with nothing changed since the last one must give the same bytes again.
    model.save_cache();
    EXPECT_EQ(read_cache(), changed);
}

// After a first load from the store, the records take their identifiers
// from the file just written; the next save writes the same bytes.
TEST_F(ChatCacheTest, FirstLoadRecordsShareTheWrittenFile) {
    {
        // The lock is held only while seeding and is released before the model reads the store.
        platform::DatabaseLock lock(m_device->database());
        ASSERT_TRUE(StoreWriter(db()).seed(7, 1100, at(1)));
    }
    ChatModel model(m_device->database());
    model.load_chats(nullptr);
    Bytes first = read_cache();
    ASSERT_GT(first.size(), 1100u * 4);
    // At least 1100 holders share the first record's identifier, which matches records taking
    // their identifiers from the written file.
    EXPECT_GE(model.chat(0).messages.front().id.share_count(), 1100);
    model.save_cache();
    // The save after the first load writes back exactly the bytes that load produced.
    EXPECT_EQ(read_cache(), first);
}

TEST_F(ChatCacheTest, LengthPrefixes) {
    struct Case {
        std::size_t length;
        Bytes prefix;
    };
    // A length up to 127 takes one byte. 128 and 200 take FE and two bytes, least significant
    // first (200 is C8 00). 40000, which is 0x9C40, takes FD and the three bytes 40 9C 00.
    const Case cases[] = {{3, {0x03}}, {127, {0x7F}}, {128, {0xFE, 0x80, 0x00}}, {200, {0xFE, 0xC8, 0x00}},
                          {40000, {0xFD, 0x40, 0x9C, 0x00}}};
    for (auto& c : cases) {
        Bytes file = version();
        Bytes block = chat_block(c.prefix, std::u16string(c.length, u'x'), u"1", 0, {{0, id(0x01)}});
        file.insert(file.end(), block.begin(), block.end());
        {
            ChatModel model(m_device->database());
            // The streamed length names the failing case.
            ASSERT_EQ(load_file(model, file), 1) << c.length;
            EXPECT_EQ(model.chat(0).name.size(), c.length);
            std::filesystem::remove(cache_file());
            model.save_cache();
        }
        // The saved file must give back the exact prefix the loaded file held.
        EXPECT_EQ(read_cache(), file) << c.length;
    }
}

TEST_F(ChatCacheTest, RejectsDefectsAsAWhole) {
    // Each defect follows this good chat, so a rejection shows the whole file is dropped rather
    // than the chats before the defect being kept.
    Bytes good = chat_block({1}, u"A", u"5", 0, {{0, id(0x0102)}});
    auto with = [&](Bytes tail) {
        Bytes file = version();
        file.insert(file.end(), good.begin(), good.end());
        file.insert(file.end(), tail.begin(), tail.end());
        return file;
    };
    Bytes ff_prefix = chat_block({0xFF, 0x05}, u"Hello", u"6", 0, {{1, id(0x03)}});
    struct Case {
        const char* what;
        Bytes file;
        int chats;  // -1: rejected
    };
    Bytes truncated = with(chat_block({1}, u"B", u"7", 0, {{0, id(0x040506)}}));
    // Dropping the last byte cuts the final identifier short.
    truncated.pop_back();
    // A leading FF with a one-byte length is accepted and gives two chats, but FB is not. Folder 4
    // lies beyond the values 0 to 3 used above. A chat with no records, an empty identifier, or
    // neither name nor number rejects the file.
    const Case cases[] = {
        {"version only", version(), 0},
        {"ff prefix", with(ff_prefix), 2},
        {"fb prefix", with({0xFB, 1, 0, 0, 0, 0}), -1},
        {"wrong version", Bytes{2, 0, 0, 0}, -1},
        {"cut inside a record", truncated, -1},
        {"bad folder", with(chat_block({1}, u"B", u"7", 0, {{4, id(0x01)}})), -1},
        {"empty identifier", with(chat_block({1}, u"B", u"7", 0, {{0, {}}})), -1},
        {"zero count", with(chat_block({1}, u"B", u"7", 0, {})), -1},
        {"empty key", with(chat_block({0}, u"", u"", 0, {{0, id(0x09)}})), -1},
    };
    // One model serves every case, which the clearing in load_file allows.
    ChatModel model(m_device->database());
    for (auto& c : cases)
        EXPECT_EQ(load_file(model, c.file), c.chats) << c.what;
}

TEST_F(ChatCacheTest, ModelRoundTripAndEdgeCases) {
    receive(u"Beeline", u"promo", at(1));
    for (int i = 0; i < 3; ++i)
        receive(u"+7 916 000 00 01", u"x", at(2, i));
    {
        ChatModel model(m_device->database());
        model.load_chats(nullptr);
        ASSERT_EQ(model.chat_count(), 2);
    }
    // This model is never told to load, yet it holds both chats, so its constructor reads the
    // cache the first model saved.
    ChatModel model(m_device->database());
    ASSERT_EQ(model.chat_count(), 2);
    EXPECT_EQ(model.chat(1).key, u"Beeline");
    // The number's chat is first because its messages are newer than the Beeline one, and all
    // three of its messages count as unread.
    EXPECT_EQ(model.chat(0).unread, 3);
    EXPECT_FALSE(model.chat(0).messages[0].is_read());
    // A poll finds nothing in the store beyond what the cache held.
    EXPECT_FALSE(model.update_chats(true, nullptr));
    ASSERT_TRUE(ensure_read(model.session(), model.chat(0).messages[0]));

    // Chats without records write the version only; no chats delete the file.
    for (int i = 0; i < model.chat_count(); ++i)
        model.chat(i).messages.clear();
    model.save_cache();
    EXPECT_EQ(read_cache(), version());
    // Removing index 0 each time empties the list whatever its length.
    while (model.chat_count() > 0)
        model.remove_chat(0);
    model.save_cache();
    EXPECT_FALSE(std::filesystem::exists(cache_file()));
}

TEST_F(ChatCacheTest, TooManyRecordsAreWrittenButRejected) {
    // Each record has a three-byte identifier, and chat_block encodes all 20001 without complaint.
    std::vector<std::pair<int, Bytes>> records(20001, {0, Bytes{1, 2, 3}});
    Bytes file = version();
    Bytes block = chat_block({1}, u"A", u"5", 0, records);
    file.insert(file.end(), block.begin(), block.end());
    write_cache(file);
    // The constructor loads the cache and keeps no chat from it.
    ChatModel model(m_device->database());
    EXPECT_EQ(model.chat_count(), 0);
}

}  // namespace
}  // namespace parlex::testing
