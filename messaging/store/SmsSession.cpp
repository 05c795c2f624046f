#include "messaging/store/SmsSession.h"

#include <algorithm>
#include <mutex>

#include "messaging/store/PropertyTags.h"
#include "messaging/store/StoreWriter.h"
#include "platform/DeviceDatabase.h"
#include "platform/Platform.h"
#include "runtime/Log.h"

namespace parlex {

using platform::SqliteStatement;
using Step = platform::SqliteStatement::Step;

namespace {

// One query of the table answers up to this many positions.
constexpr std::int32_t window_rows = 1000;

}  // namespace

SmsSession::SmsSession() {
    if (platform::Platform::exists())
        open(platform::Platform::instance().database());
    else
        log_stream() << "MAPIInitialize failed\n";
}

SmsSession::SmsSession(platform::DeviceDatabase& database) { open(database); }

SmsSession::~SmsSession() = default;

void SmsSession::open(platform::DeviceDatabase& database) {
    if (!database.sqlite().is_open()) {
        log_stream() << "MAPIInitialize failed\n";
        return;
    }
    m_database = &database;
    m_initialised = true;
    std::lock_guard lock(database.mutex());
    find_store();
    for (FolderKind kind : all_folders) {
        if (m_store_id == 0)
            continue;
        SqliteStatement query(database.sqlite(), "SELECT id FROM folders WHERE store_id = ? AND kind = ?");
        query.bind(1, m_store_id).bind(2, static_cast<int>(kind));
        if (query.step() == Step::Row)
            m_folders[folder_index(kind)].id = query.int64(0);
        else
            log_stream() << "Unable to GetProps\n";
        query.reset();
    }
    m_folder_state = std::make_unique<SqliteStatement>(
        database.sqlite(), "SELECT message_count, change_count FROM folders WHERE id = ?");
    m_open_message = std::make_unique<SqliteStatement>(
        database.sqlite(),
        "SELECT id, flags, subject, modified, sender_name, sender_address, message_class FROM messages"
        " WHERE entry_id = ?");
    m_recipients = std::make_unique<SqliteStatement>(
        database.sqlite(), "SELECT display_name, address FROM recipients WHERE message_id = ? ORDER BY position");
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
        if (stores.is_null(1)) {
            log_stream() << "Unable to get DISPLAY_NAME\n";
            continue;
        }
        if (stores.text(1).find(u"SMS") != std::u16string::npos) {
            m_store_id = stores.int64(0);
            break;
        }
    }
    stores.reset();
    if (m_store_id == 0)
        log_stream() << "SMS store not found\n";
}

bool SmsSession::folder_state(Folder& folder, std::int64_t& count, std::int64_t& change_count) {
    if (folder.id == 0 || !m_folder_state)
        return false;
    m_folder_state->bind(1, folder.id);
    bool found = m_folder_state->step() == Step::Row;
    if (found) {
        count = m_folder_state->int64(0);
        change_count = m_folder_state->int64(1);
    }
    m_folder_state->reset();
    return found;
}

std::int32_t SmsSession::get_length(FolderKind kind) {
    Folder& folder = m_folders[folder_index(kind)];
    if (folder.id == 0)
        return 0;
    std::lock_guard lock(m_database->mutex());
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
    if (folder.id == 0)
        return {};
    std::lock_guard lock(m_database->mutex());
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
        // of an unchanged folder, the new window ends where the old began.
        std::int32_t start = position;
        if (folder.has_window && change_count == folder.change_count && position < folder.first &&
            position >= folder.first - window_rows)
            start = std::max(0, folder.first - window_rows);
        folder.first = start;
        folder.rows.clear();
        folder.change_count = change_count;
        folder.has_window = true;
        if (!read_window(folder, start, count)) {
            log_stream() << "QueryRows failed\n";
            return {};
        }
    }
    return EntryId(folder.rows[static_cast<std::size_t>(position - folder.first)].bytes());
}

// Reads up to a thousand identifiers from the position on. The table is
// walked from whichever end is nearer, so that the usual look at the last
// positions of a large folder costs as little as on a small one.
bool SmsSession::read_window(Folder& folder, std::int32_t position, std::int64_t count) {
    ++m_window_queries;
    if (position >= count)
        return false;
    std::int64_t rows = std::min<std::int64_t>(window_rows, count - position);
    std::int64_t from_end = count - (position + rows);
    bool backwards = from_end < position;
    SqliteStatement query(m_database->sqlite(),
                          backwards ? "SELECT entry_id FROM messages WHERE folder_id = ? ORDER BY id DESC LIMIT ? OFFSET ?"
                                    : "SELECT entry_id FROM messages WHERE folder_id = ? ORDER BY id LIMIT ? OFFSET ?");
    query.bind(1, folder.id).bind(2, rows).bind(3, backwards ? from_end : static_cast<std::int64_t>(position));
    while (query.step() == Step::Row)
        folder.rows.emplace_back(query.blob_view(0));
    query.reset();
    if (backwards)
        std::reverse(folder.rows.begin(), folder.rows.end());
    return !folder.rows.empty();
}

std::optional<StoredMessage> SmsSession::open_message(const EntryId& id) {
    if (m_store_id == 0 || !m_open_message)
        return std::nullopt;
    std::lock_guard lock(m_database->mutex());
    SqliteStatement& query = *m_open_message;
    query.bind_blob(1, id.bytes());
    if (query.step() != Step::Row) {
        query.reset();
        log_stream() << "Unable to open the message\n";
        return std::nullopt;
    }
    StoredMessage message;
    message.row = query.int64(0);
    message.flags = static_cast<std::uint32_t>(query.int64(1));
    auto text = [&](int column) -> std::optional<std::u16string> {
        if (query.is_null(column))
            return std::nullopt;
        return query.text(column);
    };
    message.subject = text(2);
    message.modified_utc = static_cast<std::uint64_t>(query.int64(3));
    message.sender_name = text(4);
    message.sender_address = text(5);
    message.message_class = text(6);
    query.reset();
    return message;
}

std::optional<std::uint32_t> SmsSession::read_flags(const StoredMessage& message) { return message.flags; }

std::optional<std::u16string> SmsSession::get_text_tag(const StoredMessage& message, std::uint32_t tag) {
    const std::optional<std::u16string>* value = nullptr;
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
    return **value;
}

std::optional<DateTime> SmsSession::get_time_tag(const StoredMessage& message, std::uint32_t tag) {
    if (tag != tags::last_modification_time) {
        log_stream() << "error in get_time_tag " << static_cast<unsigned long>(tag) << "\n";
        return std::nullopt;
    }
    int offset = m_zone ? time_zone_offset(*m_zone) : time_zone_offset();
    DateTime local;
    local.from_file_time(message.modified_utc - static_cast<std::uint64_t>(static_cast<std::int64_t>(offset) *
                                                                           static_cast<std::int64_t>(DateTime::ticks_per_hour)));
    return local;
}

std::optional<std::vector<Party>> SmsSession::recipient_rows(const StoredMessage& message) {
    if (!m_recipients || !m_recipients->valid()) {
        log_stream() << "Unable to GetRecipientTable\n";
        return std::nullopt;
    }
    std::lock_guard lock(m_database->mutex());
    SqliteStatement& query = *m_recipients;
    query.bind(1, message.row);
    std::vector<Party> rows;
    while (query.step() == Step::Row) {
        Party party{query.text(0), query.text(1)};
        // A row without name and address ends the list.
        if (party.empty())
            break;
        rows.push_back(std::move(party));
    }
    query.reset();
    return rows;
}

bool SmsSession::set_sms_read(const EntryId& id, bool read) {
    auto message = open_message(id);
    if (!message) {
        log_stream() << "No message in set_sms_read\n";
        return false;
    }
    auto flags = read_flags(*message);
    if (!flags)
        return false;
    if (((*flags & message_flag::read) != 0) == read)
        return true;
    std::lock_guard lock(m_database->mutex());
    SqliteStatement update(m_database->sqlite(), "UPDATE messages SET flags = ? WHERE id = ?");
    update.bind(1, static_cast<std::int64_t>(*flags ^ message_flag::read)).bind(2, message->row);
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
    std::lock_guard lock(m_database->mutex());
    SqliteStatement erase(m_database->sqlite(), "DELETE FROM messages WHERE entry_id = ? AND folder_id = ?");
    erase.bind_blob(1, id.bytes()).bind(2, folder.id);
    if (!erase.run() || m_database->sqlite().changes() != 1) {
        log_stream() << "DeleteMessages failed\n";
        return false;
    }
    return true;
}

}  // namespace parlex
