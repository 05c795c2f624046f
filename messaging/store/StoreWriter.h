#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "messaging/store/EntryId.h"
#include "messaging/store/FolderKind.h"
#include "messaging/store/Party.h"

namespace parlex::platform {
class SqliteDatabase;
class SqliteStatement;
}

namespace parlex {

// A message as the device's phone network, the transport or an import puts
// it into the store. Absent texts stay absent (NULL) in the store.
struct NewMessage {
    FolderKind folder = FolderKind::Inbox;
    std::uint32_t flags = 0;
    std::uint32_t status = 0;
    std::optional<std::u16string> subject;
    std::uint64_t modified_utc = 0;  // file time, UTC
    std::optional<std::u16string> sender_name;
    std::optional<std::u16string> sender_address;
    std::optional<std::u16string> message_class;
    std::vector<Party> recipients;
    bool sms_unicode = true;
};

// A stored message as the device tool lists it.
struct StoredRow {
    EntryId id;
    FolderKind folder = FolderKind::Inbox;
    NewMessage message;
};

// Writes to the SMS store of device.db, shared by the session's
// create-and-submit and the device tool. Each operation that changes more
// than one row expects to run inside the caller's transaction.
class StoreWriter {
public:
    explicit StoreWriter(platform::SqliteDatabase& db);
    ~StoreWriter();
    StoreWriter(const StoreWriter&) = delete;
    StoreWriter& operator=(const StoreWriter&) = delete;

    // The store whose display name contains "SMS" (the first such), or 0.
    std::int64_t sms_store();
    std::int64_t folder_id(FolderKind kind);
    // A fresh identifier of the store: never handed out before.
    EntryId new_entry_id();
    // Synthetic history for benchmarks and tests: messages spread over
    // chats, alternately received (read) and sent, one minute apart. One
    // transaction; false when it failed.
    bool seed(int chats, int messages, std::uint64_t first_time_utc);
    // Inserts the message with a fresh identifier; empty on failure. The
    // statements are prepared once per writer, so that an import of many
    // messages costs little more than the rows it inserts.
    EntryId add(const NewMessage& message);
    // The row of the message the last add inserted, for rows that refer to it.
    std::int64_t last_row() const { return m_last_row; }
    // The message's copy in another folder under a new identifier, as the
    // transport moves a sent message from the outbox; the original goes,
    // the parts and addresses of a multimedia message go with the copy.
    EntryId move_as_copy(const EntryId& id, FolderKind to);
    bool remove(const EntryId& id);
    std::optional<StoredRow> find(const EntryId& id);
    std::vector<StoredRow> list(FolderKind kind);
    // Every message of every folder, in folder then table order.
    std::vector<StoredRow> list_all();
    std::int64_t unread_inbox_count();

    // Identifiers as text, for the device tool: lower-case hex.
    static std::string to_hex(const EntryId& id);
    static std::optional<EntryId> from_hex(const std::string& text);
    // Whether the bytes have the form of the identifiers this store hands
    // out (see entry_id_for), for checking identifiers that come from
    // outside the store. Cheap enough for every record of a cache file.
    static bool well_formed(std::span<const std::uint8_t> id) {
        if (id.size() != 12)
            return false;
        std::uint32_t flags = 0;
        std::uint64_t store_and_number = 0;
        std::memcpy(&flags, id.data(), 4);
        std::memcpy(&store_and_number, id.data() + 4, 8);
        // Message numbers start at 1; the store's byte comes first.
        return flags == 0 && (store_and_number & ~std::uint64_t{0xFF}) != 0;
    }

private:
    EntryId entry_id_for(std::uint64_t number);
    platform::SqliteStatement& prepared(std::unique_ptr<platform::SqliteStatement>& statement, const char* sql);

    platform::SqliteDatabase& m_db;
    std::int64_t m_store = -1;
    std::array<std::int64_t, folder_count> m_folders{};  // 0 until looked up
    std::unique_ptr<platform::SqliteStatement> m_next_entry;
    std::unique_ptr<platform::SqliteStatement> m_insert_message;
    std::unique_ptr<platform::SqliteStatement> m_insert_recipient;
    std::int64_t m_last_row = 0;
};

}  // namespace parlex
