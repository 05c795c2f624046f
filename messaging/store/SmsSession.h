#pragma once

#include <array>
#include <functional>
#include <span>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "messaging/store/EntryId.h"
#include "messaging/store/FolderKind.h"
#include "messaging/store/MessagePart.h"
#include "messaging/store/PrefetchTable.h"
#include "messaging/store/StoredMessage.h"
#include "platform/DatabaseLock.h"
#include "platform/Expected.h"
#include "platform/Sqlite.h"
#include "platform/TimeZone.h"
#include "runtime/DateTime.h"

namespace parlex {

// The program's only door to the device's SMS store in device.db: it finds
// the store whose display name contains "SMS", opens its four folders and
// offers the chat logic the store operation list (row counts, identifiers
// by table position, opening and reading messages, read state, deletion,
// create-and-submit). Failures are logged and answered neutrally.
//
// Every read checks what it got against the schema (row counts, column
// types, NULLs, identifier sizes) and answers a damaged store neutrally
// too; the failure is noted on the database connection (read_failures)
// for callers that must tell it apart from an empty store.
class SmsSession {
public:
    // Opens a session on the device's database, which outlives it.
    explicit SmsSession(platform::DeviceDatabase& database);
    ~SmsSession();
    SmsSession(const SmsSession&) = delete;
    SmsSession& operator=(const SmsSession&) = delete;

    bool has_store() const { return m_store_id != 0; }
    bool folder_open(FolderKind kind) const { return m_folders[folder_index(kind)].id != 0; }
    // False once a read of the folder failed: from then on the session
    // answers it neutrally without asking the store again, and a scan of
    // it stops. A new session tries again.
    bool readable(FolderKind kind) const {
        const Folder& folder = m_folders[folder_index(kind)];
        return folder.id != 0 && !folder.failed;
    }
    // How many reads on the session's database have failed so far; a
    // change across an operation says that it saw a damaged or unreadable store.
    std::uint64_t failed_reads() const;

    // Number of messages in the folder; 0 on any failure.
    std::int32_t get_length(FolderKind kind);
    // Identifier at a table position (0-based); empty on any failure.
    EntryId get_id(FolderKind kind, std::int32_t position);
    // Every identifier of the folder in table position order (a folder that
    // is not open holds none); none on any failure.
    std::optional<std::vector<EntryId>> all_ids(FolderKind kind);

    // The message's properties, or none when it cannot be opened.
    std::optional<StoredMessage> open_message(const EntryId& id);
    std::optional<std::uint32_t> read_flags(const StoredMessage& message);
    // Text reads hand the text over: the opened message is the reader's own copy.
    std::optional<std::u16string> get_text_tag(StoredMessage& message, std::uint32_t tag);
    // The time property turned into local time by the whole-hour offset of the time zone.
    std::optional<DateTime> get_time_tag(const StoredMessage& message, std::uint32_t tag);
    // The recipient rows, in the store's order; none when the table cannot be had.
    std::optional<std::vector<Party>> recipient_rows(const StoredMessage& message);
    // The media parts of a multimedia message (parts with bytes that are
    // neither its text nor its layout), in order, without their bytes;
    // none when the table cannot be had.
    std::optional<std::vector<MessagePart>> media_parts(const StoredMessage& message);
    // Hands the part's bytes to `piece` in pieces of at most 64 KiB, so
    // that a part of megabytes is never held whole; stops at the first
    // piece that fails and passes its reason on.
    platform::Expected<void> read_part(
        std::int64_t part_id, const std::function<platform::Expected<void>(std::span<const std::uint8_t>)>& piece);

    bool set_sms_read(const EntryId& id, bool read);
    bool delete_message(FolderKind kind, const EntryId& id);
    // Creates the message in drafts for the recipients and submits it to the outbox.
    bool create_and_submit(const std::vector<std::u16string>& numbers, std::u16string_view text);

    // The time zone used for local times; the host's unless set (tests set it).
    void set_time_zone(const platform::TimeZoneInformation& zone) { m_zone = zone; }

    // While a Snapshot lives, the session's reads see one state of the
    // store and take the database's lock once instead of once per
    // statement. Nothing may be written meanwhile, and the session must
    // outlive it. Inside a caller's own transaction it does nothing (SQLite
    // has no nesting).
    class Snapshot {
    public:
        explicit Snapshot(SmsSession& session);
        ~Snapshot();
        Snapshot(const Snapshot&) = delete;
        Snapshot& operator=(const Snapshot&) = delete;

    private:
        SmsSession& m_session;
        // Both held while this snapshot is open; the transaction ends first.
        std::optional<platform::DatabaseLock> m_lock;
        std::optional<platform::SqliteReadTransaction> m_transaction;
    };

    // How many times the row window was read from the table (for tests).
    int window_queries() const { return m_window_queries; }

private:
    struct Folder {
        std::int64_t id = 0;
        std::vector<EntryId> rows;   // the row window
        std::int64_t first_row = 0;  // row id of rows[0]
        std::uint64_t state_snapshot = 0;  // the snapshot in which count and change_count were read
        std::int64_t count = 0;
        std::int64_t state_change_count = 0;
        std::int32_t first = 0;      // table position of rows[0]
        std::int64_t change_count = -1;  // the folder's change counter when the window was read
        bool has_window = false;
        bool failed = false;  // a read of the folder failed; see readable()
    };
    void open(platform::DeviceDatabase& database);
    void find_store();
    bool folder_state(Folder& folder, std::int64_t& count, std::int64_t& change_count);
    bool read_window(Folder& folder, std::int32_t position, std::int32_t size, std::int64_t count,
                     std::int64_t below_row);
    void read_recipients(const std::vector<std::pair<std::int64_t, EntryId>>& sent_rows);
    // Notes a read that found the store damaged; the folder, when given, is not asked again.
    void note_damage(const std::string& reason, Folder* folder = nullptr);

    platform::DeviceDatabase* m_database = nullptr;
    std::int64_t m_store_id = 0;
    std::array<Folder, folder_count> m_folders;
    std::optional<platform::TimeZoneInformation> m_zone;
    int m_window_queries = 0;
    bool m_in_snapshot = false;
    std::uint64_t m_snapshot = 0;  // serial of the current snapshot
    int m_snapshot_offset = 0;      // time-zone offset taken when the snapshot began
    // Inside a snapshot, the properties of every message a row window
    // brought, until the message is opened.
    PrefetchTable m_prefetched;
    std::size_t m_prefetched_size_hint = 0;
    std::unique_ptr<platform::SqliteStatement> m_folder_state;
    std::unique_ptr<platform::SqliteStatement> m_open_message;
    std::unique_ptr<platform::SqliteStatement> m_recipients;
    std::unique_ptr<platform::SqliteStatement> m_media_parts;
};

}  // namespace parlex
