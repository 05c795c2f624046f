#include "tests/messaging/MessagingFixture.h"

#include <csignal>
#include <fstream>
#include <iterator>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "messaging/model/ChatModel.h"
#include "platform/DatabaseLock.h"
#include "runtime/File.h"
#include "tests/messaging/CacheFile.h"

namespace parlex::testing {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Where the fields of one chat block stand in a cache file whose strings
// are all shorter than 128 code units.
struct Block {
    std::size_t start = 0;
    std::size_t number = 0;  // first code unit of the number
    std::size_t unread = 0;
    std::size_t count = 0;
    std::vector<std::size_t> records;  // each record block
    std::size_t end = 0;
};

std::vector<Block> blocks_of(const Bytes& file) {
    std::vector<Block> blocks;
    std::size_t at = 4;
    while (at < file.size()) {
        Block block;
        block.start = at;
        at += 1 + 2 * std::size_t{file[at]};
        block.number = at + 1;
        at += 1 + 2 * std::size_t{file[at]};
        block.unread = at;
        block.count = at + 4;
        std::size_t count = file[at + 4] | file[at + 5] << 8;
        at += 8;
        for (std::size_t i = 0; i < count; ++i) {
            block.records.push_back(at);
            at += 4 + (file[at + 2] | file[at + 3] << 8);
        }
        block.end = at;
        blocks.push_back(block);
    }
    return blocks;
}

// A store of seven chats: six numbers with three messages each (the last
// read), a sender without digits, and a message to two of the numbers.
// The cache files are those a real model wrote: "before" lacks the last
// message, which moves chat 3 to the top.
class ChatCacheDamageTest : public MessagingFixture {
protected:
    void SetUp() override {
        MessagingFixture::SetUp();
        receive(u"Beeline", u"promo", at(0));
        for (int c = 0; c < 6; ++c)
            for (int m = 0; m < 3; ++m)
                receive(number(c), u"m", at(1 + c, m), u"", m == 2 ? message_flag::read : 0);
        sent({number(1), number(2)}, u"to both", at(8));
        {
            ChatModel model(m_device->database());
            model.load_chats(nullptr);
        }
        m_before = read_cache();
        receive(number(3), u"late", at(9));
        {
            ChatModel model(m_device->database());
            model.load_chats(nullptr);
        }
        m_after = read_cache();
        ASSERT_TRUE(delete_file(u"%app_path%/cache"));
        m_expected = chats_from(std::nullopt);
        ASSERT_EQ(m_expected.size(), 7u);
    }

    static std::u16string number(int c) { return u"+7 916 000 00 0" + std::u16string(1, char16_t(u'0' + c)); }

    // The chat list a start makes from the cache file (none: no file), one
    // line per chat with everything a screen shows or reads the store by.
    std::vector<std::string> chats_from(const std::optional<Bytes>& file, bool* kept = nullptr) {
        if (file)
            write_cache(*file);
        else
            delete_file(u"%app_path%/cache");
        ChatModel model(m_device->database());
        if (kept)
            *kept = model.chat_count() > 0;
        model.load_chats(nullptr);
        std::vector<std::string> lines;
        for (int i = 0; i < model.chat_count(); ++i) {
            const Chat& chat = model.chat(i);
            std::string line = platform::utf16_to_utf8(chat.key + u"|" + chat.number + u"|" + chat.name) + "|" +
                               std::to_string(chat.unread) + "|";
            for (const SmsRecord& record : chat.messages)
                line += std::to_string(static_cast<int>(record.folder)) + ":" + StoreWriter::to_hex(record.id) + " ";
            lines.push_back(line);
        }
        return lines;
    }

    // How many times the log says that a cache file was dropped.
    int rebuilds() {
        std::ifstream in(m_root / "Temp" / "Parlex.exe.txt", std::ios::binary);
        std::string bytes(std::istreambuf_iterator<char>(in), {});
        std::string text;
        for (std::size_t i = 2; i + 1 < bytes.size(); i += 2)
            text += bytes[i];
        int count = 0;
        for (std::size_t at = 0; (at = text.find(", rebuilding\n", at)) != std::string::npos; ++at)
            ++count;
        return count;
    }

    Bytes m_before;
    Bytes m_after;
    std::vector<std::string> m_expected;
};

TEST_F(ChatCacheDamageTest, EveryDamageGivesTheListTheStoreGives) {
    auto blocks = blocks_of(m_after);
    ASSERT_EQ(blocks.size(), 7u);
    auto changed = [&](auto change) {
        Bytes file = m_after;
        change(file);
        return file;
    };
    auto put32 = [](Bytes& file, std::size_t at, std::uint32_t value) {
        for (int i = 0; i < 4; ++i)
            file[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
    };
    const Block& second = blocks[1];
    std::size_t last_digit = second.number + 2 * 15;  // the number has 16 code units
    struct Case {
        const char* what;
        Bytes file;
        bool kept;  // the start keeps the file's chats
    };
    const Case cases[] = {
        {"as saved", m_after, true},
        {"saved before the last message", m_before, true},
        {"a changed digit of the key", changed([&](Bytes& f) { f[last_digit] = '9'; }), false},
        {"a changed digit before the key", changed([&](Bytes& f) { f[second.number + 2] = '8'; }), false},
        {"unread 2000000000", changed([&](Bytes& f) { put32(f, blocks[0].unread, 2000000000); }), false},
        {"negative unread", changed([&](Bytes& f) { put32(f, blocks[0].unread, 0xFFFFFFFF); }), false},
        {"a flipped byte of a message number",
         changed([&](Bytes& f) { f[blocks[2].records[0] + 4 + 11] ^= 0x40; }), false},
        {"a flipped byte of an identifier's flags",
         changed([&](Bytes& f) { f[blocks[2].records[0] + 4] ^= 0x01; }), false},
        {"a cut at a chat boundary", Bytes(m_after.begin(), m_after.begin() + blocks.back().start), false},
        {"a chat twice", changed([&](Bytes& f) {
             f.insert(f.end(), m_after.begin() + second.start, m_after.begin() + second.end);
         }), false},
        {"a record count beyond the file", changed([&](Bytes& f) { put32(f, blocks[0].count, 1000); }), false},
    };
    m_device->registry().set(u"HKEY_CURRENT_USER\\Software\\Korva", u"Log", platform::RegistryValue::of_dword(1));
    for (const Case& c : cases) {
        bool kept = false;
        int logged = rebuilds();
        EXPECT_EQ(chats_from(c.file, &kept), m_expected) << c.what;
        EXPECT_EQ(kept, c.kept) << c.what;
        EXPECT_EQ(rebuilds() - logged, c.kept ? 0 : 1) << c.what;
    }
}

// A start that shows the cached chats first checks them at the first
// poll: a stale file's chats are all taken out there (event 3 each, from
// the bottom) and the poll reads the store; a good file's stay, and the
// poll brings what came since the save.
TEST_F(ChatCacheDamageTest, ACheckAtTheFirstPollCorrectsTheShownList) {
    struct Remover : ChatListener {
        std::vector<int> removed;
        void on_document_refresh(const ChatEvent* event) override {
            if (event->kind == chat_event::removed)
                removed.push_back(event->index);
        }
    };
    auto blocks = blocks_of(m_after);
    struct Case {
        const char* what;
        Bytes file;
        bool stale;
    };
    const Case cases[] = {
        {"as saved", m_after, false},
        {"saved before the last message", m_before, false},
        {"a cut at a chat boundary", Bytes(m_after.begin(), m_after.begin() + blocks.back().start), true},
        {"a flipped byte of a message number",
         [&] {
             Bytes file = m_after;
             file[blocks[2].records[0] + 4 + 11] ^= 0x40;
             return file;
         }(),
         true},
    };
    m_device->registry().set(u"HKEY_CURRENT_USER\\Software\\Korva", u"Log", platform::RegistryValue::of_dword(1));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        write_cache(c.file);
        int logged = rebuilds();
        ChatModel model(m_device->database(), ChatModel::CacheCheck::AtFirstUpdate);
        model.load_chats(nullptr);
        int shown = model.chat_count();
        EXPECT_GT(shown, 0);
        EXPECT_TRUE(model.cache_unconfirmed());
        EXPECT_EQ(rebuilds(), logged);
        Remover remover;
        model.add_listener(&remover);
        model.update_chats(true, nullptr);
        EXPECT_FALSE(model.cache_unconfirmed());
        // The chats a poll moves to the top leave their places too.
        std::vector<int> bottom_up;
        for (int i = shown - 1; i >= 0; --i)
            bottom_up.push_back(i);
        bool all_removed = remover.removed.size() >= bottom_up.size() &&
                           std::equal(bottom_up.begin(), bottom_up.end(), remover.removed.begin());
        EXPECT_EQ(all_removed, c.stale);
        EXPECT_EQ(rebuilds() - logged, c.stale ? 1 : 0);
        std::vector<std::string> lines;
        for (int i = 0; i < model.chat_count(); ++i) {
            const Chat& chat = model.chat(i);
            std::string line = platform::utf16_to_utf8(chat.key + u"|" + chat.number + u"|" + chat.name) + "|" +
                               std::to_string(chat.unread) + "|";
            for (const SmsRecord& record : chat.messages)
                line += std::to_string(static_cast<int>(record.folder)) + ":" + StoreWriter::to_hex(record.id) + " ";
            lines.push_back(line);
        }
        EXPECT_EQ(lines, m_expected);
    }
}

// The transport moves a message from the outbox to sent while no program
// runs: the file is still good, and the update moves the message itself.
TEST_F(ChatCacheDamageTest, AMessageThatLeftTheOutboxSinceTheSaveKeepsTheFile) {
    EntryId queued = sent({u"+1 555 000 0009"}, u"queued", at(10), FolderKind::Outbox);
    auto saved = chats_from(std::nullopt);
    Bytes file = read_cache();
    {
        platform::DatabaseLock lock(m_device->database());
        platform::SqliteTransaction transaction(db());
        ASSERT_FALSE(StoreWriter(db()).move_as_copy(queued, FolderKind::Sent).empty());
        ASSERT_TRUE(transaction.commit());
    }
    auto expected = chats_from(std::nullopt);
    ASSERT_NE(expected, saved);
    bool kept = false;
    EXPECT_EQ(chats_from(file, &kept), expected);
    EXPECT_TRUE(kept);
}

// A message that cannot be read is in no chat, with or without the file.
TEST_F(ChatCacheDamageTest, AMessageThatCannotBeReadKeepsTheFile) {
    receive(u"", u"from nobody", at(10));
    receive(number(4), u"after it", at(11));
    auto expected = chats_from(std::nullopt);
    ASSERT_EQ(expected.size(), m_expected.size());
    bool kept = false;
    EXPECT_EQ(chats_from(read_cache(), &kept), expected);
    EXPECT_TRUE(kept);
}

// A save written over the old file in place and stopped after any number
// of bytes left the new file's start before the old file's rest.
TEST_F(ChatCacheDamageTest, AnOldFileOverwrittenPartlyGivesTheListTheStoreGives) {
    std::vector<std::size_t> cuts;
    for (const Block& block : blocks_of(m_after)) {
        cuts.push_back(block.start);
        cuts.insert(cuts.end(), block.records.begin(), block.records.end());
    }
    for (std::size_t cut : cuts) {
        Bytes torn = m_before;
        torn.resize(std::max(torn.size(), cut));
        std::copy(m_after.begin(), m_after.begin() + static_cast<std::ptrdiff_t>(cut), torn.begin());
        EXPECT_EQ(chats_from(torn), m_expected) << "new bytes up to " << cut;
    }
}

// The process ends in the middle of writing the file (here by going past
// its file size limit): the last file saved stays as it was.
TEST_F(ChatCacheDamageTest, AProcessEndedDuringTheSaveLeavesTheLastFile) {
    {
        write_cache(m_before);
        ChatModel model(m_device->database());
        model.load_chats(nullptr);
        write_cache(m_before);
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            std::signal(SIGXFSZ, SIG_DFL);
            rlimit limit{m_after.size() / 2, m_after.size() / 2};
            setrlimit(RLIMIT_FSIZE, &limit);
            model.save_cache();
            _exit(0);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGXFSZ) << status;
    }
    EXPECT_EQ(read_cache(), m_before);
    EXPECT_EQ(chats_from(read_cache()), m_expected);
}

// A save that fails keeps the last file and leaves nothing beside it.
TEST_F(ChatCacheDamageTest, AFailedSaveKeepsTheLastFile) {
    write_cache(m_before);
    ChatModel model(m_device->database());
    model.load_chats(nullptr);
    write_cache(m_before);
    auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit old_limit{};
    getrlimit(RLIMIT_FSIZE, &old_limit);
    rlimit limit{m_after.size() / 2, old_limit.rlim_max};
    setrlimit(RLIMIT_FSIZE, &limit);
    model.save_cache();
    setrlimit(RLIMIT_FSIZE, &old_limit);
    std::signal(SIGXFSZ, old_handler);
    EXPECT_EQ(read_cache(), m_before);
    for (auto& entry : std::filesystem::directory_iterator(cache_file().parent_path()))
        EXPECT_FALSE(entry.path().filename().string().starts_with("cache.")) << entry.path();
    model.save_cache();
    EXPECT_EQ(read_cache(), m_after);
}

}  // namespace
}  // namespace parlex::testing
