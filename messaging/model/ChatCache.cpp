// The chat cache file "%app_path%/cache": the chats with their names,
// numbers and unread counts, and each message's folder and identifier, so
// that a start does not read every stored message again.

#include <algorithm>
#include <cstring>
#include <unordered_set>
#include <utility>

#include "messaging/model/ChatModel.h"
#include "messaging/store/StoreWriter.h"
#include "runtime/File.h"
#include "runtime/Log.h"
#include "runtime/Stopwatch.h"

namespace parlex {

namespace {

constexpr char16_t cache_path[] = u"%app_path%/cache";
constexpr std::int32_t cache_version = 1;
constexpr std::int32_t max_records = 20000;
// The smallest record block: folder, length and a one-byte identifier.
constexpr std::int64_t min_record_block = 5;

// Serialized size of a string with its length prefix.
std::size_t string_size(const std::u16string& text) {
    std::uint64_t length = text.size();
    std::size_t prefix = 1;
    if (length >= 128) {
        prefix = 2;
        while ((length >> (8 * (prefix - 1))) >= 128)
            ++prefix;
        ++prefix;
    }
    return prefix + 2 * text.size();
}

// Lays out the bytes of the file as pieces to write, without copying the
// bulk of them.
//
// Most records of a save are the records of the last save or of the file
// read at start: their identifiers are slices of a buffer holding those
// file bytes, one block after another. Such bytes are written straight
// from that buffer, a run of neighbouring blocks at a time, after checking
// that each record's folder and length (and each chat's name, number,
// unread and record counts) stand there exactly as they would be written:
// the file gets the same bytes as when written field by field. Everything
// else (new records read from the store, a chat whose counts changed) is
// written field by field into a scratch buffer.
class ImageWriter {
public:
    explicit ImageWriter(std::vector<std::uint8_t>& scratch) : m_scratch(scratch) { m_scratch.clear(); }

    void integer(std::int64_t value, int size) {
        std::uint8_t* to = loose(static_cast<std::size_t>(size));
        for (int i = 0; i < size; ++i)
            to[i] = static_cast<std::uint8_t>(static_cast<std::uint64_t>(value) >> (8 * i));
    }

    void chat(Chat& chat) {
        const RecordList& records = std::as_const(chat.messages);
        // The chat block's head as it must be written.
        m_head.resize(string_size(chat.name) + string_size(chat.number) + 8);
        std::uint8_t* to = put_string(m_head.data(), chat.name);
        to = put_string(to, chat.number);
        to = put_integer(to, chat.unread, 4);
        put_integer(to, static_cast<std::int64_t>(records.size()), 4);
        const EntryId& first = records.front().id;
        auto buffer = first.buffer_bytes();
        std::size_t head_at = static_cast<std::size_t>(first.offset());
        if (in_place(records.front()) && head_at >= 4 + m_head.size() &&
            std::memcmp(buffer.data() + head_at - 4 - m_head.size(), m_head.data(), m_head.size()) == 0) {
            held(buffer.data(), buffer.data() + head_at - 4 - m_head.size(), m_head.size());
        } else {
            std::memcpy(loose(m_head.size()), m_head.data(), m_head.size());
        }

        // Records unchanged since the last save stand where that save
        // found them.
        Chat::CacheRun& run = chat.cache_run;
        if (run.revision == records.revision()) {
            held(run.buffer, run.from, run.size);
            return;
        }
        const std::uint8_t* run_buffer = head_at >= 4 ? buffer.data() : nullptr;
        const std::uint8_t* run_from = run_buffer ? run_buffer + head_at - 4 : nullptr;
        const std::uint8_t* run_end = run_from;
        for (const SmsRecord& record : records) {
            const EntryId& id = record.id;
            auto length = static_cast<std::size_t>(id.length());
            if (in_place(record)) {
                auto bytes = id.buffer_bytes();
                const std::uint8_t* block = bytes.data() + id.offset() - 4;
                held(bytes.data(), block, 4 + length);
                if (bytes.data() == run_buffer && block == run_end)
                    run_end = block + 4 + length;
                else
                    run_buffer = nullptr;
                continue;
            }
            run_buffer = nullptr;
            auto folder = static_cast<std::uint32_t>(record.folder);
            std::uint8_t* to = loose(4 + length);
            to[0] = static_cast<std::uint8_t>(folder);
            to[1] = static_cast<std::uint8_t>(folder >> 8);
            to[2] = static_cast<std::uint8_t>(length);
            to[3] = static_cast<std::uint8_t>(length >> 8);
            if (length > 0)
                std::memcpy(to + 4, id.data(), length);
            ++m_loose_records;
        }
        if (run_buffer)
            run = {records.revision(), run_buffer, run_from, static_cast<std::size_t>(run_end - run_from)};
        else
            run = {};
    }

    // Records written field by field, not found in an earlier file's bytes.
    std::size_t loose_records() const { return m_loose_records; }

    // The pieces in order: (bytes, size).
    template <typename Visit>
    void each_piece(Visit visit) {
        close_run();
        for (const Piece& piece : m_pieces)
            visit(piece.held ? piece.held : m_scratch.data() + piece.offset, piece.size);
    }

private:
    struct Piece {
        const std::uint8_t* held;  // bytes in another buffer, or null for the scratch buffer
        std::size_t offset;        // in the scratch buffer
        std::size_t size;
    };

    // The head is made in place: a save makes one for every chat.
    static std::uint8_t* put_integer(std::uint8_t* to, std::int64_t value, int size) {
        for (int i = 0; i < size; ++i)
            *to++ = static_cast<std::uint8_t>(static_cast<std::uint64_t>(value) >> (8 * i));
        return to;
    }
    static std::uint8_t* put_string(std::uint8_t* to, const std::u16string& text) {
        auto length = static_cast<std::uint64_t>(text.size());
        if (length < 128) {
            to = put_integer(to, static_cast<std::int64_t>(length), 1);
        } else {
            int k = 2;
            while ((length >> (8 * (k - 1))) >= 128)
                ++k;
            to = put_integer(to, -k, 1);
            to = put_integer(to, static_cast<std::int64_t>(length), k);
        }
        for (char16_t unit : text) {
            *to++ = static_cast<std::uint8_t>(unit);
            *to++ = static_cast<std::uint8_t>(unit >> 8);
        }
        return to;
    }
    // Whether the record's folder and length stand in front of its
    // identifier in the identifier's buffer.
    static bool in_place(const SmsRecord& record) {
        const EntryId& id = record.id;
        auto length = static_cast<std::uint32_t>(id.length());
        if (id.offset() < 4 || length == 0)
            return false;
        const std::uint8_t* at = id.buffer_bytes().data() + id.offset() - 4;
        auto folder = static_cast<std::uint32_t>(record.folder);
        return at[0] == (folder & 0xFF) && at[1] == ((folder >> 8) & 0xFF) && at[2] == (length & 0xFF) &&
               at[3] == (length >> 8);
    }
    // Bytes that are already in a buffer: they extend the current run when
    // they follow it in the same buffer.
    void held(const std::uint8_t* buffer, const std::uint8_t* from, std::size_t size) {
        if (m_run_buffer == buffer && m_run_end == from) {
            m_run_end += size;
            return;
        }
        close_run();
        m_run_buffer = buffer;
        m_run_start = from;
        m_run_end = from + size;
    }
    void close_run() {
        if (m_run_buffer && m_run_end > m_run_start)
            m_pieces.push_back({m_run_start, 0, static_cast<std::size_t>(m_run_end - m_run_start)});
        m_run_buffer = m_run_start = m_run_end = nullptr;
    }
    std::uint8_t* loose(std::size_t count) {
        close_run();
        std::size_t at = m_scratch.size();
        m_scratch.resize(at + count);
        if (!m_pieces.empty() && !m_pieces.back().held)
            m_pieces.back().size += count;
        else
            m_pieces.push_back({nullptr, at, count});
        return m_scratch.data() + at;
    }

    std::vector<std::uint8_t>& m_scratch;
    std::vector<Piece> m_pieces;
    std::vector<std::uint8_t> m_head;
    const std::uint8_t* m_run_buffer = nullptr;
    const std::uint8_t* m_run_start = nullptr;
    const std::uint8_t* m_run_end = nullptr;
    std::size_t m_loose_records = 0;
};

// Reads from the one buffer that holds the whole file.
class CacheReader {
public:
    explicit CacheReader(const EntryId& buffer) : m_data(buffer.data()), m_size(buffer.length()) {}

    bool at_end() const { return m_position >= m_size; }
    std::int64_t remaining() const { return m_size - m_position; }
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
    // The next length bytes, not taken yet; fewer when fewer remain.
    std::span<const std::uint8_t> next(std::int64_t length) const {
        return {m_data + m_position, static_cast<std::size_t>(std::min<std::int64_t>(length, remaining()))};
    }
    std::int32_t position() const { return m_position; }
    // Passes the next length bytes, which the caller made sure remain.
    void skip(std::int32_t length) { m_position += length; }

private:
    const std::uint8_t* m_data;
    std::int32_t m_size;
    std::int32_t m_position = 0;
};

// Whether the record, filed as the update files it, makes this chat: a
// message of the user's to several people makes one chat for each.
bool record_makes_chat(const SmsRecord& record, const Chat& chat) {
    auto makes = [&chat](const SmsRecord& one) {
        auto made = ChatModel::chat_from_record(one);
        return made->key == chat.key && made->number == chat.number;
    };
    const auto& recipients = record.content().recipients;
    if (record.folder == FolderKind::Inbox || recipients.size() < 2)
        return makes(record);
    return std::any_of(recipients.begin(), recipients.end(), [&](const Party& recipient) {
        SmsRecord copy = record;
        copy.edit().recipients = {recipient};
        return makes(copy);
    });
}

}  // namespace

void ChatModel::save_cache() {
    log_stream() << "save_cache:" << chat_count() << " chats\n";
    if (m_chats.empty()) {
        delete_file(cache_path);
        return;
    }
    ImageWriter out(m_cache_image);
    out.integer(cache_version, 4);
    std::size_t records = 0;
    for (auto& chat : m_chats) {
        if (chat->messages.empty())
            continue;
        out.chat(*chat);
        records += chat->messages.size();
    }
    std::vector<std::span<const std::uint8_t>> pieces;
    out.each_piece([&](const std::uint8_t* bytes, std::size_t size) { pieces.emplace_back(bytes, size); });

    // The file is written anew beside the old one and takes its place only
    // once it is whole: a save that fails or is cut short, even by the end
    // of the process, leaves the last good file, never a mix of two.
    if (!replace_file(cache_path, pieces))
        return;
    log_stream() << "save_cache success:" << chat_count() << " chats\n";

    // After a save that wrote most records field by field (the first after
    // a load from the store), the records take their identifiers from the
    // bytes just written, so that later saves find them in place. The old
    // identifiers' bytes stay with whoever else holds them.
    if (out.loose_records() > 1024 && out.loose_records() * 2 > records)
        adopt_cache_image(pieces);
}

void ChatModel::adopt_cache_image(std::span<const std::span<const std::uint8_t>> pieces) {
    std::size_t total = 0;
    for (auto piece : pieces)
        total += piece.size();
    EntryId image = EntryId::with_size(total);
    std::uint8_t* to = image.mutable_data();
    for (auto piece : pieces) {
        if (!piece.empty())
            std::memcpy(to, piece.data(), piece.size());
        to += piece.size();
    }
    std::size_t at = 4;
    for (auto& chat : m_chats) {
        if (chat->messages.empty())
            continue;
        at += string_size(chat->name) + string_size(chat->number) + 8;
        for (auto& record : chat->messages) {
            auto length = record.id.length();
            record.id = image.slice(static_cast<std::int32_t>(at + 4), length);
            at += 4 + static_cast<std::size_t>(length);
        }
    }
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
    // Beyond its layout, the file is checked for everything a save could
    // not have written: a damaged file that still parses would otherwise
    // show a wrong chat list on every start.
    auto damaged = [] {
        log_stream() << "load_cache: damaged, rebuilding\n";
        return false;
    };
    std::unordered_set<std::u16string_view> keys;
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
        if (count > in.remaining() / min_record_block || unread < 0 || unread > count ||
            !keys.insert(chat->key).second)
            return damaged();
        // The blocks are checked here; the records are made from them when
        // the chat's messages are first looked at.
        std::int32_t blocks = in.position();
        for (std::int64_t i = 0; i < count; ++i) {
            std::int64_t folder = 0;
            std::int64_t length = 0;
            if (!in.integer(2, folder) || folder < 0 || folder > 3 || !in.integer(2, length) || length < 1 ||
                in.remaining() < length)
                return false;
            if (!StoreWriter::well_formed(in.next(length)))
                return damaged();
            in.skip(static_cast<std::int32_t>(length));
        }
        chat->messages.assign_blocks(buffer, blocks, static_cast<std::uint32_t>(count));
        m_chats.push_back(std::move(chat));
    }
    m_known_pending = true;
    log_stream() << "load_cache success:" << chat_count() << " chats time:" << stopwatch.lap() << "\n";
    return true;
}

// The update after a load looks for new messages only at the end of each
// folder, where the store puts them, and never looks at a filed message
// again. So whatever the file got wrong would stay wrong for good: a file
// restored from an older state or cut at a chat boundary lacks messages, an
// identifier with a changed byte names a message that is not there, a
// number with a changed digit files the chat under another key. Every
// message the file names must still be stored, every stored message
// before the newest the file names must be in the file (unless it cannot
// be read, as then no chat holds it), and each chat must be the chat its
// oldest message makes. The outbox is left out: the update itself takes
// the messages that left it out of their chats.
bool ChatModel::cache_matches_store() {
    for (FolderKind kind : {FolderKind::Inbox, FolderKind::Sent, FolderKind::Drafts})
        if (!cache_folder_matches_store(kind))
            return false;
    auto outside_outbox = [](const SmsRecord& record) { return record.folder != FolderKind::Outbox; };
    for (const auto& chat : m_chats) {
        const RecordList& records = std::as_const(chat->messages);
        auto oldest = std::find_if(records.begin(), records.end(), outside_outbox);
        if (oldest == records.end())
            continue;
        SmsRecord stored(oldest->id, oldest->folder);
        if (!ensure_read(*m_session, stored) || !record_makes_chat(stored, *chat))
            return false;
    }
    return true;
}

bool ChatModel::cache_folder_matches_store(FolderKind kind) {
    const auto& known = m_known[static_cast<std::size_t>(folder_index(kind))];
    auto stored = m_session->all_ids(kind);
    if (!stored)
        return false;
    // The store numbers its messages as it adds them, so its table order is
    // nearly always the identifier order already, and the two sorted lists
    // are compared in one pass.
    const std::vector<EntryId>* in_order = &*stored;
    std::vector<EntryId> sorted;
    if (!std::is_sorted(stored->begin(), stored->end())) {
        sorted = *stored;
        sort_entry_ids(sorted);
        in_order = &sorted;
    }
    std::vector<EntryId> unnamed;  // stored, but not in the file
    auto next_known = known.begin();
    for (const EntryId& id : *in_order) {
        if (next_known != known.end() && *next_known < id)
            return false;  // in the file, but not stored
        if (next_known == known.end() || id < *next_known) {
            unnamed.push_back(id);
            continue;
        }
        // The copies of a message to several people share its identifier.
        while (next_known != known.end() && *next_known == id)
            ++next_known;
    }
    if (next_known != known.end())
        return false;
    if (unnamed.empty())
        return true;
    // What the file does not name must come after the last message it
    // names, where the update looks for new messages.
    bool before_named = false;
    for (auto it = stored->rbegin(); it != stored->rend(); ++it) {
        if (!std::binary_search(unnamed.begin(), unnamed.end(), *it)) {
            before_named = true;
            continue;
        }
        SmsRecord lost(*it, kind);
        if (before_named && ensure_read(*m_session, lost))
            return false;
    }
    return true;
}

void ChatModel::ensure_known_ids() const {
    if (!m_known_pending)
        return;
    m_known_pending = false;
    std::array<std::size_t, folder_count> per_folder{};
    for (const auto& chat : m_chats)
        for (const SmsRecord& record : std::as_const(chat->messages))
            ++per_folder[static_cast<std::size_t>(folder_index(record.folder))];
    for (int k = 0; k < folder_count; ++k)
        m_known[static_cast<std::size_t>(k)].reserve(per_folder[static_cast<std::size_t>(k)]);
    for (const auto& chat : m_chats)
        for (const SmsRecord& record : std::as_const(chat->messages))
            m_known[static_cast<std::size_t>(folder_index(record.folder))].push_back(record.id);
    for (auto& known : m_known)
        sort_entry_ids(known);
}

}  // namespace parlex
