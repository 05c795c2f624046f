// The chat cache file "%app_path%/cache": the chats with their names,
// numbers and unread counts, and each message's folder and identifier, so
// that a start does not read every stored message again.

#include <algorithm>
#include <cstring>

#include "messaging/model/ChatModel.h"
#include "runtime/File.h"
#include "runtime/Log.h"
#include "runtime/Stopwatch.h"

namespace parlex {

namespace {

constexpr char16_t cache_path[] = u"%app_path%/cache";
constexpr std::int32_t cache_version = 1;
constexpr std::int32_t max_records = 20000;

// Writes through a buffer; the first failed write ends all writing. The
// buffer is 64 KiB rather than the handheld's 4 KiB: the file of a large
// store is rewritten after every update, and a few large writes cost far
// less than hundreds of small ones. The bytes of the file are the same.
class CacheWriter {
public:
    explicit CacheWriter(File& file) : m_file(file) {}

    bool bytes(const void* data, std::size_t count) {
        auto* from = static_cast<const std::uint8_t*>(data);
        while (count > 0 && m_ok) {
            std::size_t room = sizeof m_buffer - m_used;
            std::size_t part = std::min(room, count);
            std::memcpy(m_buffer + m_used, from, part);
            m_used += part;
            from += part;
            count -= part;
            if (m_used == sizeof m_buffer)
                flush();
        }
        return m_ok;
    }
    // A record block: folder, length and identifier bytes, written straight
    // into the buffer when they fit.
    bool record(std::int32_t folder, const EntryId& id) {
        auto length = static_cast<std::size_t>(id.length());
        if (m_ok && sizeof m_buffer - m_used >= 4 + length) {
            std::uint8_t* out = m_buffer + m_used;
            out[0] = static_cast<std::uint8_t>(folder);
            out[1] = static_cast<std::uint8_t>(folder >> 8);
            out[2] = static_cast<std::uint8_t>(length);
            out[3] = static_cast<std::uint8_t>(length >> 8);
            std::memcpy(out + 4, id.data(), length);
            m_used += 4 + length;
            if (m_used == sizeof m_buffer)
                flush();
            return m_ok;
        }
        return integer(folder, 2) && integer(id.length(), 2) && bytes(id.data(), length);
    }
    bool integer(std::int64_t value, int size) {
        std::uint8_t out[8];
        for (int i = 0; i < size; ++i)
            out[i] = static_cast<std::uint8_t>(static_cast<std::uint64_t>(value) >> (8 * i));
        return bytes(out, static_cast<std::size_t>(size));
    }
    bool string(const std::u16string& text) {
        auto length = static_cast<std::uint64_t>(text.size());
        if (length < 128) {
            if (!integer(static_cast<std::int64_t>(length), 1))
                return false;
        } else {
            int k = 2;
            while ((length >> (8 * (k - 1))) >= 128)
                ++k;
            if (!integer(-k, 1) || !integer(static_cast<std::int64_t>(length), k))
                return false;
        }
        for (char16_t unit : text)
            if (!integer(unit, 2))
                return false;
        return true;
    }
    void flush() {
        if (m_used > 0 && m_ok)
            m_ok = m_file.write(m_buffer, static_cast<std::uint32_t>(m_used)) == m_used;
        m_used = 0;
    }

private:
    File& m_file;
    std::uint8_t m_buffer[65536];
    std::size_t m_used = 0;
    bool m_ok = true;
};

// Reads from the one buffer that holds the whole file.
class CacheReader {
public:
    explicit CacheReader(const EntryId& buffer) : m_buffer(buffer), m_data(buffer.data()), m_size(buffer.length()) {}

    bool at_end() const { return m_position >= m_size; }
    bool integer(std::int32_t size, std::int64_t& out) {
        if (m_size - m_position < size)
            return false;
        if (size == 2) {
            out = static_cast<std::int16_t>(m_data[m_position] | (m_data[m_position + 1] << 8));
            m_position += 2;
            return true;
        }
        std::uint64_t value = 0;
        for (std::int32_t i = 0; i < size; ++i)
            value |= static_cast<std::uint64_t>(m_data[m_position + i]) << (8 * i);
        m_position += size;
        // Sign-extend from the field's width.
        int shift = 64 - 8 * size;
        out = static_cast<std::int64_t>(value << shift) >> shift;
        return true;
    }
    bool string(std::u16string& out) {
        std::int64_t first = 0;
        if (!integer(1, first))
            return false;
        std::int64_t length = first;
        if (first < 0) {
            std::int64_t k = -first;
            if (k > 4 || !integer(static_cast<std::int32_t>(k), length) || length <= 0)
                return false;
        }
        if (length > (m_size - m_position) / 2)
            return false;
        out.resize(static_cast<std::size_t>(length));
        for (std::int64_t i = 0; i < length; ++i) {
            out[static_cast<std::size_t>(i)] =
                static_cast<char16_t>(m_data[m_position] | (m_data[m_position + 1] << 8));
            m_position += 2;
        }
        return true;
    }
    bool slice(std::int32_t length, EntryId& out) {
        if (m_size - m_position < length)
            return false;
        out = m_buffer.slice(m_position, length);
        m_position += length;
        return true;
    }

private:
    const EntryId& m_buffer;
    const std::uint8_t* m_data;
    std::int32_t m_size;
    std::int32_t m_position = 0;
};

}  // namespace

void ChatModel::save_cache() {
    log_stream() << "save_cache:" << chat_count() << " chats\n";
    if (m_chats.empty()) {
        delete_file(cache_path);
        return;
    }
    File file(cache_path, FileMode::Write);
    if (!file.is_open())
        return;
    CacheWriter out(file);
    if (!out.integer(cache_version, 4))
        return;
    for (auto& chat : m_chats) {
        if (chat->messages.empty())
            continue;
        if (!out.string(chat->name) || !out.string(chat->number) || !out.integer(chat->unread, 4) ||
            !out.integer(static_cast<std::int64_t>(chat->messages.size()), 4))
            return;
        for (auto& record : chat->messages) {
            if (!out.record(static_cast<std::int32_t>(record.folder), record.id))
                return;
        }
    }
    log_stream() << "save_cache success:" << chat_count() << " chats\n";
    out.flush();
    file.close();
}

bool ChatModel::load_cache() {
    Stopwatch stopwatch;
    File file(cache_path, FileMode::Read);
    if (!file.is_open())
        return false;
    std::uint32_t size = file.size();
    EntryId buffer = EntryId::with_size(size);
    if (file.read(buffer.mutable_data(), size) != size)
        return false;
    file.close();
    CacheReader in(buffer);
    std::int64_t version = 0;
    if (!in.integer(4, version) || version != cache_version)
        return false;
    std::array<std::size_t, folder_count> per_folder{};
    while (!in.at_end()) {
        auto chat = std::make_unique<Chat>();
        if (!in.string(chat->name) || !in.string(chat->number))
            return false;
        chat->set_key_from_number_and_name();
        if (chat->key.empty())
            return false;
        std::int64_t unread = 0;
        if (!in.integer(4, unread))
            return false;
        chat->unread = static_cast<std::int32_t>(unread);
        std::int64_t count = 0;
        bool counted = in.integer(4, count);
        if (!counted || count < 1 || count > max_records) {
            log_stream() << "load_cache counter:" << static_cast<long long>(counted ? count : 0) << "\n";
            return false;
        }
        chat->messages.reserve(static_cast<std::size_t>(count));
        for (std::int64_t i = 0; i < count; ++i) {
            std::int64_t folder = 0;
            std::int64_t length = 0;
            EntryId id;
            if (!in.integer(2, folder) || folder < 0 || folder > 3 || !in.integer(2, length) || length < 1 ||
                !in.slice(static_cast<std::int32_t>(length), id))
                return false;
            chat->messages.emplace_back(std::move(id), static_cast<FolderKind>(folder));
            ++per_folder[static_cast<std::size_t>(folder)];
        }
        m_chats.push_back(std::move(chat));
    }
    for (int k = 0; k < folder_count; ++k)
        m_known[static_cast<std::size_t>(k)].reserve(per_folder[static_cast<std::size_t>(k)]);
    rebuild_known_ids();
    log_stream() << "load_cache success:" << chat_count() << " chats time:" << stopwatch.lap() << "\n";
    return true;
}

void ChatModel::rebuild_known_ids() {
    for (auto& chat : m_chats)
        for (auto& record : chat->messages)
            m_known[static_cast<std::size_t>(folder_index(record.folder))].push_back(record.id);
    for (auto& known : m_known)
        sort_entry_ids(known);
}

}  // namespace parlex
