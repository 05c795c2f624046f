#include "messaging/store/SmsSession.h"

#include <algorithm>
#include <limits>
#include <span>

#include "messaging/store/PropertyTags.h"
#include "messaging/store/StoreWriter.h"
#include "platform/CheckedRow.h"
#include "platform/DatabaseLock.h"
#include "platform/DeviceDatabase.h"
#include "runtime/Log.h"

namespace parlex {

using platform::CheckedRow;
using platform::SqliteStatement;
using Step = platform::SqliteStatement::Step;

namespace {

// One query of the table answers up to this many positions.
constexpr std::int32_t window_rows = 1000;

// A message's properties from a row whose columns, from first_column on,
// are flags, subject, modified, sender_name, sender_address and
// message_class; none when a column breaks the schema. The row id is the
// caller's to set.
std::optional<StoredMessage> stored_message_from(CheckedRow& row, int first_column) {
    StoredMessage message;
    message.flags = static_cast<std::uint32_t>(row.integer(first_column));
    message.subject = row.optional_text(first_column + 1);
    message.modified_utc = static_cast<std::uint64_t>(row.integer(first_column + 2));
    message.sender_name = row.optional_text(first_column + 3);
    message.sender_address = row.optional_text(first_column + 4);
    message.message_class = row.optional_text(first_column + 5);
    if (!row.sound())
        return std::nullopt;
    return message;
}

std::string folder_text(FolderKind kind) { return "folder " + std::to_string(folder_index(kind)); }

}  // namespace

SmsSession::SmsSession(platform::DeviceDatabase& database) { open(database); }

SmsSession::~SmsSession() = default;

std::uint64_t SmsSession::failed_reads() const { return m_database ? m_database->sqlite().read_failures() : 0; }

void SmsSession::note_damage(const std::string& reason, Folder* folder) {
    if (folder)
        folder->failed = true;
    if (m_database)
        m_database->sqlite().note_read_failure("the message store is damaged: " + reason);
}

void SmsSession::open(platform::DeviceDatabase& database) {
    if (!database.sqlite().is_open()) {
        log_stream() << "MAPIInitialize failed\n";
        return;
    }
    m_database = &database;
    platform::DatabaseLock lock(database);
    find_store();
    if (m_store_id != 0) {
        SqliteStatement query(database.sqlite(), "SELECT id FROM folders WHERE store_id = ? AND kind = ?");
        for (FolderKind kind : all_folders) {
            query.bind(1, m_store_id).bind(2, static_cast<int>(kind));
            std::int64_t id = 0;
            if (query.step() == Step::Row) {
                CheckedRow row(query);
                id = row.integer(0);
                if (!row.sound() || id == 0) {
                    note_damage(folder_text(kind) + " has no valid row id");
                    id = 0;
                }
            }
            if (id != 0)
                m_folders[folder_index(kind)].id = id;
            else
                log_stream() << "Unable to GetProps\n";
            query.reset();
        }
    }
    m_folder_state = std::make_unique<SqliteStatement>(
        database.sqlite(), "SELECT message_count, change_count FROM folders WHERE id = ?");
    m_open_message = std::make_unique<SqliteStatement>(
        database.sqlite(),
        "SELECT id, flags, subject, modified, sender_name, sender_address, message_class FROM messages"
        " WHERE entry_id = ?");
    m_recipients = std::make_unique<SqliteStatement>(
        database.sqlite(), "SELECT display_name, address FROM recipients WHERE message_id = ? ORDER BY position");
    // The text and the layout of a message are no attachments, even when
    // a phone wrote them with bytes.
    m_media_parts = std::make_unique<SqliteStatement>(
        database.sqlite(),
        "SELECT id, content_type, name, size FROM message_parts WHERE message_id = ? AND data IS NOT NULL"
        " AND lower(content_type) NOT LIKE 'text/plain%' AND lower(content_type) NOT LIKE 'application/smil%'"
        " ORDER BY position");
}

// The store search walks the stores in table order and takes the first
// whose display name contains "SMS" (a case-sensitive substring).
void SmsSession::find_store() {
    SqliteStatement stores(m_database->sqlite(), "SELECT id, display_name FROM stores ORDER BY id");
    if (!stores.valid()) {
        log_stream() << "GetMsgStoresTable failed\n";
        return;
    }
    while (stores.step() == Step::Row) {
        CheckedRow row(stores);
        std::int64_t id = row.integer(0);
        auto name = row.optional_text(1);
        if (!row.sound() || id == 0) {
            note_damage("a store row breaks the schema");
            continue;
        }
        if (!name) {
            log_stream() << "Unable to get DISPLAY_NAME\n";
            continue;
        }
        if (name->find(u"SMS") != std::u16string::npos) {
            m_store_id = id;
            break;
        }
    }
    stores.reset();
    if (m_store_id == 0)
        log_stream() << "SMS store not found\n";
}

SmsSession::Snapshot::Snapshot(SmsSession& session) : m_session(session) {
    if (!session.m_database || session.m_in_snapshot)
        return;
    m_lock.emplace(*session.m_database);
    m_transaction.emplace(session.m_database->sqlite());
    if (!m_transaction->began()) {
        m_transaction.reset();
        m_lock.reset();
        return;
    }
    session.m_in_snapshot = true;
    ++session.m_snapshot;
    // The zone is taken once for all the reads of the snapshot.
    session.m_snapshot_offset = session.m_zone ? time_zone_offset(*session.m_zone) : time_zone_offset();
}

SmsSession::Snapshot::~Snapshot() {
    if (!m_transaction)
        return;
    m_session.m_in_snapshot = false;
    m_session.m_prefetched.clear();
    m_session.m_prefetched_size_hint = 0;
}

bool SmsSession::folder_state(Folder& folder, std::int64_t& count, std::int64_t& change_count) {
    if (folder.id == 0 || !m_folder_state)
        return false;
    // A snapshot sees one state of the store: the folder is asked once.
    if (m_in_snapshot && folder.state_snapshot == m_snapshot) {
        count = folder.count;
        change_count = folder.state_change_count;
        return true;
    }
    m_folder_state->bind(1, folder.id);
    Step step = m_folder_state->step();
    bool found = false;
    if (step == Step::Row) {
        CheckedRow row(*m_folder_state);
        count = row.integer(0);
        change_count = row.integer(1);
        found = row.sound() && count >= 0 && count <= std::numeric_limits<std::int32_t>::max();
        if (found) {
            folder.count = count;
            folder.state_change_count = change_count;
            folder.state_snapshot = m_in_snapshot ? m_snapshot : 0;
        }
    }
    m_folder_state->reset();
    if (step == Step::Error)
        folder.failed = true;
    else if (!found)
        note_damage("a folder's message count is missing or out of range", &folder);
    return found;
}

std::int32_t SmsSession::get_length(FolderKind kind) {
    Folder& folder = m_folders[folder_index(kind)];
    if (folder.id == 0 || folder.failed)
        return 0;
    platform::DatabaseLock lock(*m_database);
    std::int64_t count = 0;
    std::int64_t change_count = 0;
    if (!folder_state(folder, count, change_count)) {
        log_stream() << "GetContentsTable in get_length failed\n";
        return 0;
    }
    return static_cast<std::int32_t>(count);
}

EntryId SmsSession::get_id(FolderKind kind, std::int32_t position) {
    Folder& folder = m_folders[folder_index(kind)];
    if (folder.id == 0 || folder.failed)
        return {};
    platform::DatabaseLock lock(*m_database);
    std::int64_t count = 0;
    std::int64_t change_count = 0;
    if (!folder_state(folder, count, change_count)) {
        log_stream() << "GetContentsTable in get_id failed\n";
        return {};
    }
    // The window answers only while the folder is unchanged since it was
    // read: a message deleted or added elsewhere shifts every position
    // after it, and a stale window would hide the newest messages.
    bool window_holds = change_count == folder.change_count && position >= folder.first &&
                        position < folder.first + static_cast<std::int32_t>(folder.rows.size());
    if (!window_holds) {
        if (position < 0) {
            log_stream() << "SeekRow failed\n";
            return {};
        }
        // The poll walks a folder backwards from its end; a window that
        // starts at the asked position would then serve only the positions
        // of one scan step. When the position lies just below the window
        // of an unchanged folder, the new window ends where the old began
        // and is twice as large as the old, up to the most one query
        // answers: a poll that finds a message or two looks one step below
        // them and needs a few rows, not a thousand, while a scan of the
        // whole folder still goes a thousand rows at a time after a few
        // steps.
        std::int32_t start = position;
        std::int32_t size = window_rows;
        std::int64_t below_row = 0;
        if (folder.has_window && change_count == folder.change_count && position < folder.first &&
            position >= folder.first - window_rows && !folder.rows.empty()) {
            auto held = static_cast<std::int32_t>(folder.rows.size());
            size = std::min(window_rows, std::max(2 * held, folder.first - position));
            start = std::max(0, folder.first - size);
            size = folder.first - start;
            below_row = folder.first_row;
        }
        folder.first = start;
        folder.change_count = change_count;
        folder.has_window = true;
        if (!read_window(folder, start, size, count, below_row)) {
            log_stream() << "QueryRows failed\n";
            return {};
        }
    }
    // A window holds only the rows the table gave, which may be fewer than
    // the folder's count promised.
    auto index = static_cast<std::int64_t>(position) - folder.first;
    if (index < 0 || index >= static_cast<std::int64_t>(folder.rows.size())) {
        log_stream() << "QueryRows failed\n";
        return {};
    }
    return folder.rows[static_cast<std::size_t>(index)];
}

std::optional<std::vector<EntryId>> SmsSession::all_ids(FolderKind kind) {
    Folder& folder = m_folders[folder_index(kind)];
    std::vector<EntryId> ids;
    if (folder.id == 0)
        return ids;
    platform::DatabaseLock lock(*m_database);
    SqliteStatement query(m_database->sqlite(), "SELECT entry_id FROM messages WHERE folder_id = ? ORDER BY id");
    query.bind(1, folder.id);
    EntryIdPacker packer(window_rows);
    Step step;
    while ((step = query.step()) == Step::Row) {
        // A buffer for each window's worth of identifiers, as a scan packs them.
        if (!ids.empty() && ids.size() % window_rows == 0)
            packer = EntryIdPacker(window_rows);
        ids.push_back(packer.add(query.blob_view(0)));
    }
    if (step != Step::Done) {
        log_stream() << "QueryRows failed\n";
        return std::nullopt;
    }
    return ids;
}

// Reads up to size identifiers (at most a thousand) from the position on. The table is
// walked from whichever end is nearer, so that the usual look at the last
// positions of a large folder costs as little as on a small one.
bool SmsSession::read_window(Folder& folder, std::int32_t position, std::int32_t size, std::int64_t count,
                              std::int64_t below_row) {
    ++m_window_queries;
    folder.rows.clear();
    if (position >= count)
        return false;
    std::int64_t rows = std::min<std::int64_t>(size, count - position);
    std::int64_t from_end = count - (position + rows);
    bool backwards = below_row != 0 || from_end < position;
    // Inside a snapshot the window brings the messages' properties too, so
    // that reading the new messages of a poll needs no query per message.
    std::string sql = m_in_snapshot ? "SELECT id, entry_id, flags, subject, modified, sender_name, sender_address,"
                                      " message_class FROM messages"
                                    : "SELECT id, entry_id FROM messages";
    if (below_row != 0)
        sql += " WHERE folder_id = ? AND id < ? ORDER BY id DESC LIMIT ?";
    else
        sql += backwards ? " WHERE folder_id = ? ORDER BY id DESC LIMIT ? OFFSET ?"
                         : " WHERE folder_id = ? ORDER BY id LIMIT ? OFFSET ?";
    SqliteStatement query(m_database->sqlite(), sql.c_str());
    if (below_row != 0)
        query.bind(1, folder.id).bind(2, below_row).bind(3, rows);
    else
        query.bind(1, folder.id).bind(2, rows).bind(3, backwards ? from_end : static_cast<std::int64_t>(position));
    std::vector<std::pair<std::int64_t, EntryId>> sent_rows;
    std::int64_t edge_row = 0;
    std::int64_t front_row = 0;  // row id of the first row read
    // A scan that has grown to full windows is reading the whole folder,
    // and will bring all of it into the table. A first load reads every
    // folder in turn: room for all of them at once spares moving the
    // messages already held each time the table would grow (the folder
    // counts are read once per snapshot anyway). A poll looks at a few rows
    // and never gets here: the table stays small for it.
    if (m_in_snapshot && backwards && rows == window_rows) {
        std::size_t room = m_prefetched_size_hint + static_cast<std::size_t>(position + rows);
        for (Folder& other : m_folders) {
            std::int64_t other_count = 0;
            std::int64_t other_changes = 0;
            if (&other != &folder && !(other.has_window && other.state_snapshot == m_snapshot) &&
                folder_state(other, other_count, other_changes) && other_count > 0)
                room += static_cast<std::size_t>(other_count);
        }
        m_prefetched.reserve(room);
    }
    EntryIdPacker ids(static_cast<std::size_t>(rows));
    bool sound = true;
    while (query.step() == Step::Row) {
        CheckedRow row(query);
        edge_row = row.integer(0);
        auto bytes = row.blob(1, 1, EntryId::max_stored_length);
        std::optional<StoredMessage> message;
        if (m_in_snapshot)
            message = stored_message_from(row, 2);
        sound = row.sound();
        if (!sound)
            break;
        EntryId id = ids.add(bytes);
        if (folder.rows.empty())
            front_row = edge_row;
        folder.rows.push_back(id);
        if (!message)
            continue;
        message->row = edge_row;
        if (message->flags & message_flag::from_me)
            sent_rows.emplace_back(message->row, id);
        m_prefetched.put(std::move(id), std::move(*message));
        ++m_prefetched_size_hint;
    }
    query.reset();
    // Inside a snapshot the count and the rows come from one state of the
    // store, so fewer rows than the count promised mean a damaged folder;
    // outside one, another process may have deleted a message in between.
    bool complete = static_cast<std::int64_t>(folder.rows.size()) == rows;
    if (!sound || (m_in_snapshot && !complete)) {
        note_damage(sound ? "a folder holds fewer messages than it counts" : "a message row breaks the schema",
                    &folder);
        folder.rows.clear();
        return false;
    }
    if (backwards)
        std::reverse(folder.rows.begin(), folder.rows.end());
    // The row id of the window's first position, for the next window below
    // it: the last row read when walking backwards, else the first.
    folder.first_row = backwards ? edge_row : front_row;
    if (!sent_rows.empty())
        read_recipients(sent_rows);
    return !folder.rows.empty();
}

// The recipients of a window's sent messages in one range query.
void SmsSession::read_recipients(const std::vector<std::pair<std::int64_t, EntryId>>& sent_rows) {
    // The messages by row id, in row order: the query answers in row order
    // too, so each answer is found by walking forward, with no map to build.
    std::vector<std::pair<std::int64_t, StoredMessage*>> slots;
    slots.reserve(sent_rows.size());
    std::int64_t low = sent_rows.front().first;
    std::int64_t high = low;
    for (auto& [row, id] : sent_rows) {
        StoredMessage* message = m_prefetched.find(id);
        if (!message)
            continue;
        message->recipients.emplace();
        slots.emplace_back(row, message);
        low = std::min(low, row);
        high = std::max(high, row);
    }
    std::stable_sort(slots.begin(), slots.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    // A row id met twice keeps its first message, as a map would.
    slots.erase(std::unique(slots.begin(), slots.end(),
                            [](const auto& a, const auto& b) { return a.first == b.first; }),
                slots.end());
    SqliteStatement query(m_database->sqlite(),
                          "SELECT message_id, display_name, address FROM recipients WHERE message_id BETWEEN ? AND ?"
                          " ORDER BY message_id, position");
    query.bind(1, low).bind(2, high);
    auto at = slots.begin();
    while (query.step() == Step::Row) {
        CheckedRow columns(query);
        std::int64_t row = columns.integer(0);
        Party party{columns.text(1), columns.text(2)};
        if (!columns.sound()) {
            note_damage("a recipient row breaks the schema");
            break;
        }
        if (at == slots.end() || at->first > row)
            at = std::lower_bound(slots.begin(), slots.end(), row,
                                  [](const auto& slot, std::int64_t value) { return slot.first < value; });
        while (at != slots.end() && at->first < row)
            ++at;
        if (at != slots.end() && at->first == row)
            at->second->recipients->push_back(std::move(party));
    }
    query.reset();
}

std::optional<StoredMessage> SmsSession::open_message(const EntryId& id) {
    if (m_store_id == 0 || !m_open_message)
        return std::nullopt;
    // Inside a snapshot, a message of a window read in it is already at hand.
    if (m_in_snapshot) {
        if (auto message = m_prefetched.take(id))
            return message;
    }
    platform::DatabaseLock lock(*m_database);
    SqliteStatement& query = *m_open_message;
    query.bind_blob(1, id.bytes());
    std::optional<StoredMessage> message;
    if (query.step() == Step::Row) {
        CheckedRow row(query);
        std::int64_t row_id = row.integer(0);
        message = stored_message_from(row, 1);
        if (message)
            message->row = row_id;
        else
            note_damage("a message row breaks the schema");
    }
    query.reset();
    if (!message)
        log_stream() << "Unable to open the message\n";
    return message;
}

std::optional<std::uint32_t> SmsSession::read_flags(const StoredMessage& message) { return message.flags; }

std::optional<std::u16string> SmsSession::get_text_tag(StoredMessage& message, std::uint32_t tag) {
    std::optional<std::u16string>* value = nullptr;
    switch (tag) {
    case tags::subject: value = &message.subject; break;
    case tags::sender_name: value = &message.sender_name; break;
    case tags::sender_email_address: value = &message.sender_address; break;
    case tags::message_class: value = &message.message_class; break;
    default: break;
    }
    if (!value || !*value) {
        log_stream() << "error in get_text_tag " << static_cast<unsigned long>(tag) << "\n";
        return std::nullopt;
    }
    return std::move(**value);
}

std::optional<DateTime> SmsSession::get_time_tag(const StoredMessage& message, std::uint32_t tag) {
    if (tag != tags::last_modification_time) {
        log_stream() << "error in get_time_tag " << static_cast<unsigned long>(tag) << "\n";
        return std::nullopt;
    }
    int offset = m_in_snapshot ? m_snapshot_offset : m_zone ? time_zone_offset(*m_zone) : time_zone_offset();
    DateTime local;
    local.from_file_time(message.modified_utc - static_cast<std::uint64_t>(static_cast<std::int64_t>(offset) *
                                                                           static_cast<std::int64_t>(DateTime::ticks_per_hour)));
    return local;
}

std::optional<std::vector<Party>> SmsSession::recipient_rows(const StoredMessage& message) {
    if (message.recipients) {
        std::vector<Party> rows;
        for (auto& party : *message.recipients) {
            if (party.empty())
                break;
            rows.push_back(party);
        }
        return rows;
    }
    if (!m_recipients || !m_recipients->valid()) {
        log_stream() << "Unable to GetRecipientTable\n";
        return std::nullopt;
    }
    platform::DatabaseLock lock(*m_database);
    SqliteStatement& query = *m_recipients;
    query.bind(1, message.row);
    std::vector<Party> rows;
    while (query.step() == Step::Row) {
        CheckedRow columns(query);
        Party party{columns.text(0), columns.text(1)};
        if (!columns.sound()) {
            note_damage("a recipient row breaks the schema");
            break;
        }
        // A row without name and address ends the list.
        if (party.empty())
            break;
        rows.push_back(std::move(party));
    }
    query.reset();
    return rows;
}

std::optional<std::vector<MessagePart>> SmsSession::media_parts(const StoredMessage& message) {
    if (!m_media_parts || !m_media_parts->valid())
        return std::nullopt;
    platform::DatabaseLock lock(*m_database);
    SqliteStatement& query = *m_media_parts;
    query.bind(1, message.row);
    std::vector<MessagePart> parts;
    while (query.step() == Step::Row) {
        CheckedRow columns(query);
        MessagePart part{columns.integer(0), columns.text(1), columns.text(2), columns.integer(3)};
        if (!columns.sound() || part.size < 0) {
            note_damage("a part row breaks the schema");
            break;
        }
        parts.push_back(std::move(part));
    }
    query.reset();
    return parts;
}

platform::Expected<void> SmsSession::read_part(
    std::int64_t part_id, const std::function<platform::Expected<void>(std::span<const std::uint8_t>)>& piece) {
    constexpr std::int64_t piece_size = 64 * 1024;
    if (!m_database)
        return platform::Failure{"the store is not open"};
    platform::DatabaseLock lock(*m_database);
    platform::SqliteBlobReader data(m_database->sqlite(), "message_parts", "data", part_id);
    if (!data.valid())
        return platform::Failure{"the part cannot be read: " + m_database->sqlite().last_error()};
    std::vector<std::uint8_t> buffer(static_cast<std::size_t>(std::min(piece_size, data.size())));
    for (std::int64_t at = 0; at < data.size();) {
        auto size = static_cast<std::size_t>(std::min(data.size() - at, piece_size));
        std::span<std::uint8_t> bytes(buffer.data(), size);
        if (!data.read(at, bytes))
            return platform::Failure{"the part cannot be read: " + m_database->sqlite().last_error()};
        if (auto taken = piece(bytes); !taken)
            return taken;
        at += static_cast<std::int64_t>(size);
    }
    return {};
}

bool SmsSession::set_sms_read(const EntryId& id, bool read) {
    auto message = open_message(id);
    if (!message) {
        log_stream() << "No message in set_sms_read\n";
        return false;
    }
    std::uint32_t flags = *read_flags(*message);
    if (((flags & message_flag::read) != 0) == read)
        return true;
    platform::DatabaseLock lock(*m_database);
    SqliteStatement update(m_database->sqlite(), "UPDATE messages SET flags = ? WHERE id = ?");
    update.bind(1, static_cast<std::int64_t>(flags ^ message_flag::read)).bind(2, message->row);
    if (!update.run() || m_database->sqlite().changes() != 1) {
        log_stream() << "Unable to set read, code:" << 1 << "\n";
        return false;
    }
    return true;
}

bool SmsSession::delete_message(FolderKind kind, const EntryId& id) {
    Folder& folder = m_folders[folder_index(kind)];
    if (folder.id == 0)
        return false;
    platform::DatabaseLock lock(*m_database);
    SqliteStatement erase(m_database->sqlite(), "DELETE FROM messages WHERE entry_id = ? AND folder_id = ?");
    erase.bind_blob(1, id.bytes()).bind(2, folder.id);
    if (!erase.run() || m_database->sqlite().changes() != 1) {
        log_stream() << "DeleteMessages failed\n";
        return false;
    }
    return true;
}

}  // namespace parlex
