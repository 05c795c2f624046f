/*
 * Gives direct SQLite access to the SMS store: finding the store and its folders, allocating entry
 * identifiers, inserting, reading, moving and deleting messages, filling the store with generated
 * chats, and converting identifiers to and from hex. The store id and the folder ids are looked up
 * once and cached in members. The identifier counter lives in the store's next_entry column. add
 * records the row id of the message it inserted in m_last_row, and move_as_copy relies on that
 * value right after calling add. Reads go through RowReader, which checks each row against the
 * schema and reports damage on the connection rather than returning it.
 */
#include "messaging/store/StoreWriter.h"

#include <cstdio>

#include "platform/CheckedRow.h"
#include "platform/HexDigits.h"
#include "platform/Sqlite.h"

namespace parlex {

using platform::CheckedRow;
using platform::SqliteStatement;

namespace {

// An absent value is bound as SQL NULL and a present one as text, so a present but empty value is
// stored as text rather than NULL.
void bind_optional(SqliteStatement& statement, int index, const std::optional<std::u16string>& text) {
    if (text)
        statement.bind(index, std::u16string_view(*text));
    else
        statement.bind_null(index);
}

// The two statements that read one stored message, prepared once for
// every message a listing reads. A row that breaks the schema is noted as
// a failed read of the database and left out.
struct RowReader {
    // The message query joins folders so that each row brings the kind of its folder, not only the
    // folder's row id.
    explicit RowReader(platform::SqliteDatabase& db)
        : db(db), message(db,
                  "SELECT m.id, f.kind, m.flags, m.status, m.subject, m.modified, m.sender_name,"
                  " m.sender_address, m.message_class, m.sms_unicode FROM messages m"
                  " JOIN folders f ON f.id = m.folder_id WHERE m.entry_id = ?"),
          recipients(db, "SELECT display_name, address FROM recipients WHERE message_id = ? ORDER BY position") {}

    // Returns none without noting a failure when no message has this identifier; a missing message
    // and a damaged one are told apart only through the connection's read failures.
    std::optional<StoredRow> read(const EntryId& id) {
        message.bind_blob(1, id.bytes());
        if (message.step() != SqliteStatement::Step::Row) {
            message.reset();
            return std::nullopt;
        }
        StoredRow row;
        row.id = id;
        // CheckedRow gathers column type and NULL problems as the columns are read, so one sound()
        // check after the last column covers all of them.
        CheckedRow columns(message);
        std::int64_t message_row = columns.integer(0);
        std::int64_t kind = columns.integer(1);
        // The cast happens before the range check below; the row is discarded if kind is outside 0
        // to folder_count - 1.
        row.folder = static_cast<FolderKind>(kind);
        NewMessage& m = row.message;
        m.folder = row.folder;
        m.flags = static_cast<std::uint32_t>(columns.integer(2));
        m.status = static_cast<std::uint32_t>(columns.integer(3));
        m.subject = columns.optional_text(4);
        m.modified_utc = static_cast<std::uint64_t>(columns.integer(5));
        m.sender_name = columns.optional_text(6);
        m.sender_address = columns.optional_text(7);
        m.message_class = columns.optional_text(8);
        // The marker counts as set whenever optional_integer yields a value, whatever that value
        // is, matching add, which stores 1 or NULL.
        m.sms_unicode = columns.optional_integer(9).has_value();
        bool sound = columns.sound() && kind >= 0 && kind < folder_count;
        // Resetting before the recipients query lets the same prepared message statement serve the
        // next identifier in a listing.
        message.reset();
        if (!sound) {
            db.note_read_failure("the message store is damaged: a message row breaks the schema");
            return std::nullopt;
        }
        recipients.bind(1, message_row);
        // A recipient is appended before its row is checked; on failure the whole StoredRow is
        // dropped, so a partial recipient list never escapes.
        while (recipients.step() == SqliteStatement::Step::Row) {
            CheckedRow party(recipients);
            m.recipients.push_back({party.text(0), party.text(1)});
            if (!party.sound()) {
                db.note_read_failure("the message store is damaged: a recipient row breaks the schema");
                recipients.reset();
                return std::nullopt;
            }
        }
        recipients.reset();
        return row;
    }

    platform::SqliteDatabase& db;
    SqliteStatement message;
    SqliteStatement recipients;
};

}  // namespace

StoreWriter::StoreWriter(platform::SqliteDatabase& db) : m_db(db) {}

StoreWriter::~StoreWriter() = default;

// Prepares the statement the first time its slot is used and keeps it in the caller's unique_ptr;
// each slot must always be used with the same SQL.
SqliteStatement& StoreWriter::prepared(std::unique_ptr<SqliteStatement>& statement, const char* sql) {
    if (!statement)
        statement = std::make_unique<SqliteStatement>(m_db, sql);
    return *statement;
}

// Takes the lowest-id store whose display name contains "SMS". A result of 0, meaning none was
// found, is cached too, so the search is not repeated later.
std::int64_t StoreWriter::sms_store() {
    if (m_store >= 0)
        return m_store;
    SqliteStatement query(m_db, "SELECT id, display_name FROM stores ORDER BY id");
    m_store = 0;
    while (query.step() == SqliteStatement::Step::Row) {
        if (query.text(1).find(u"SMS") != std::u16string::npos) {
            m_store = query.int64(0);
            break;
        }
    }
    query.reset();
    return m_store;
}

// Only a found folder is cached; a missing one gives 0 and is queried again on every call.
std::int64_t StoreWriter::folder_id(FolderKind kind) {
    std::int64_t& known = m_folders[static_cast<std::size_t>(folder_index(kind))];
    if (known != 0)
        return known;
    SqliteStatement query(m_db, "SELECT id FROM folders WHERE store_id = ? AND kind = ?");
    query.bind(1, sms_store()).bind(2, static_cast<int>(kind));
    known = query.step() == SqliteStatement::Step::Row ? query.int64(0) : 0;
    query.reset();
    return known;
}

// RETURNING next_entry - 1 yields the value before the increment. For example, next_entry 41
// becomes 42 and number 41 is used. With no store row, no row comes back and the identifier is
// empty.
EntryId StoreWriter::new_entry_id() {
    SqliteStatement& next = prepared(
        m_next_entry, "UPDATE stores SET next_entry = next_entry + 1 WHERE id = ? RETURNING next_entry - 1");
    next.bind(1, sms_store());
    if (next.step() != SqliteStatement::Step::Row) {
        next.reset();
        return {};
    }
    auto number = static_cast<std::uint64_t>(next.int64(0));
    next.reset();
    return entry_id_for(number);
}

// Four flag bytes (zero), then the store number and the message number,
// big-endian, so that identifiers of one store sort in creation order.
EntryId StoreWriter::entry_id_for(std::uint64_t number) {
    std::uint8_t bytes[12] = {};
    bytes[4] = static_cast<std::uint8_t>(sms_store());
    // The number's low seven bytes fill bytes 5 to 11, most significant first. For example, number
    // 0x0102 gives bytes[10] = 0x01 and bytes[11] = 0x02, with the bytes before them zero.
    for (int i = 0; i < 7; ++i)
        bytes[11 - i] = static_cast<std::uint8_t>(number >> (8 * i));
    return EntryId(bytes);
}

bool StoreWriter::seed(int chats, int messages, std::uint64_t first_time_utc) {
    if (chats < 1 || messages < 0 || sms_store() == 0)
        return false;
    platform::SqliteTransaction transaction(m_db);
    if (!transaction.active())
        return false;
    SqliteStatement reserve(m_db,
                            "UPDATE stores SET next_entry = next_entry + ? WHERE id = ? RETURNING next_entry - ?");
    // Reserves a block of numbers in one update. With next_entry 10 and 5 messages, next_entry
    // becomes 15 and the first number is 10, so messages get numbers 10 to 14.
    reserve.bind(1, messages).bind(2, sms_store()).bind(3, messages);
    if (reserve.step() != SqliteStatement::Step::Row)
        return false;
    auto first_number = static_cast<std::uint64_t>(reserve.int64(0));
    reserve.reset();
    std::int64_t inbox = folder_id(FolderKind::Inbox);
    std::int64_t sent = folder_id(FolderKind::Sent);
    SqliteStatement insert(m_db,
                           "INSERT INTO messages (entry_id, folder_id, flags, status, subject, modified, sender_name,"
                           " sender_address, message_class, sms_unicode) VALUES (?, ?, ?, 262144, ?, ?, ?, ?,"
                           " 'IPM.SMStext', 1)");
    SqliteStatement recipient(m_db,
                              "INSERT INTO recipients (message_id, position, recipient_type, address_type,"
                              " display_name, address) VALUES (?, 0, 1, 'SMS', '', ?)");
    for (int i = 0; i < messages; ++i) {
        // Messages go round-robin over the chats, and each full round flips direction. With 3
        // chats, messages 0 to 2 are received, 3 to 5 are sent and 6 to 8 are received.
        int chat = i % chats;
        // Chat 3 gets the address "+15551000003".
        std::string number = "+1555" + std::to_string(1000000 + chat);
        std::u16string address(number.begin(), number.end());
        std::string body = "Message " + std::to_string(i) + " in conversation " + std::to_string(chat);
        bool received = (i / chats) % 2 == 0;
        EntryId id = entry_id_for(first_number + static_cast<std::uint64_t>(i));
        insert.bind_blob(1, id.bytes()).bind(2, received ? inbox : sent);
        // Received messages get flag 1, which unread_inbox_count treats as read, so seeded inbox
        // messages do not count as unread.
        insert.bind(3, received ? 1 : 0x20).bind_utf8(4, body);
        // Consecutive messages are 600000000 apart in modified time, starting from first_time_utc.
        insert.bind(5, static_cast<std::int64_t>(first_time_utc + static_cast<std::uint64_t>(i) * 600000000ULL));
        if (received) {
            insert.bind(6, std::u16string_view(u"")).bind(7, std::u16string_view(address));
        } else {
            insert.bind_null(6).bind_null(7);
        }
        if (!insert.run())
            return false;
        // Only sent messages get a recipient row; received ones carry their address as the sender
        // instead.
        if (!received) {
            recipient.bind(1, m_db.last_insert_rowid()).bind(2, std::u16string_view(address));
            if (!recipient.run())
                return false;
        }
    }
    return transaction.commit();
}

EntryId StoreWriter::add(const NewMessage& message) {
    // Folder 0 means the folder kind has no row in this store, and nothing is inserted.
    std::int64_t folder = folder_id(message.folder);
    if (folder == 0)
        return {};
    EntryId id = new_entry_id();
    if (id.empty())
        return {};
    SqliteStatement& insert =
        prepared(m_insert_message,
                 "INSERT INTO messages (entry_id, folder_id, flags, status, subject, modified, sender_name,"
                 " sender_address, message_class, sms_unicode) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    insert.bind_blob(1, id.bytes()).bind(2, folder).bind(3, static_cast<std::int64_t>(message.flags));
    insert.bind(4, static_cast<std::int64_t>(message.status));
    bind_optional(insert, 5, message.subject);
    insert.bind(6, static_cast<std::int64_t>(message.modified_utc));
    bind_optional(insert, 7, message.sender_name);
    bind_optional(insert, 8, message.sender_address);
    bind_optional(insert, 9, message.message_class);
    if (message.sms_unicode)
        insert.bind(10, 1);
    else
        insert.bind_null(10);
    if (!insert.run())
        return {};
    std::int64_t row = m_db.last_insert_rowid();
    // move_as_copy reads this value to reattach multimedia rows to the new message.
    m_last_row = row;
    SqliteStatement& recipient =
        prepared(m_insert_recipient,
                 "INSERT INTO recipients (message_id, position, recipient_type, address_type,"
                 " display_name, address) VALUES (?, ?, 1, 'SMS', ?, ?)");
    // Recipient positions start at 0 and follow the order of message.recipients, which is the
    // order RowReader reads them back in.
    int position = 0;
    for (auto& party : message.recipients) {
        recipient.bind(1, row).bind(2, position++).bind(3, std::u16string_view(party.name));
        recipient.bind(4, std::u16string_view(party.address));
        if (!recipient.run())
            return {};
    }
    return id;
}

std::optional<StoredRow> StoreWriter::find(const EntryId& id) { return RowReader(m_db).read(id); }

// Inserts a copy with a new identifier in the target folder, moves the multimedia rows from the
// old message row to the new one, and then deletes the old row. The carry must come before remove,
// because its subquery finds the old row by its identifier.
EntryId StoreWriter::move_as_copy(const EntryId& id, FolderKind to) {
    auto row = find(id);
    if (!row)
        return {};
    row->message.folder = to;
    EntryId copy = add(row->message);
    if (copy.empty())
        return {};
    // What a multimedia message holds beside its row goes with it.
    for (const char* table : {"mms_records", "mms_addresses", "message_parts"}) {
        std::string sql = std::string("UPDATE ") + table +
                          " SET message_id = ? WHERE message_id = (SELECT id FROM messages WHERE entry_id = ?)";
        SqliteStatement carry(m_db, sql.c_str());
        carry.bind(1, m_last_row).bind_blob(2, id.bytes());
        if (!carry.run())
            return {};
    }
    if (!remove(id))
        return {};
    return copy;
}

bool StoreWriter::remove(const EntryId& id) {
    SqliteStatement erase(m_db, "DELETE FROM messages WHERE entry_id = ?");
    erase.bind_blob(1, id.bytes());
    // Succeeds only when exactly one row was deleted, so an unknown identifier gives false.
    return erase.run() && m_db.changes() == 1;
}

std::vector<StoredRow> StoreWriter::list(FolderKind kind) {
    std::vector<StoredRow> rows;
    // The folder's count and its rows are read in one state of the store:
    // a damaged index can lose rows without any error, and only the count
    // the store keeps beside them tells.
    platform::SqliteReadTransaction snapshot(m_db);
    // If the folder is not found, folder is 0: the queries find nothing and the count check below
    // is skipped.
    std::int64_t folder = folder_id(kind);
    SqliteStatement count(m_db, "SELECT message_count FROM folders WHERE id = ?");
    count.bind(1, folder);
    bool counted = false;
    std::int64_t expected = 0;
    if (count.step() == SqliteStatement::Step::Row) {
        CheckedRow row(count);
        expected = row.integer(0);
        counted = row.sound();
    }
    count.reset();
    SqliteStatement query(m_db, "SELECT entry_id FROM messages WHERE folder_id = ? ORDER BY id");
    query.bind(1, folder);
    std::vector<EntryId> ids;
    while (query.step() == SqliteStatement::Step::Row) {
        CheckedRow row(query);
        // An identifier must be a blob of 1 to EntryId::max_stored_length bytes. The first bad one
        // stops the scan, so the identifiers after it are not read.
        auto bytes = row.blob(0, 1, EntryId::max_stored_length);
        if (!row.sound()) {
            m_db.note_read_failure("the message store is damaged: a message has no valid identifier");
            break;
        }
        ids.emplace_back(bytes);
    }
    query.reset();
    // For example, a stored count of 5 with 4 rows found notes a failure, but the 4 readable
    // messages are still returned.
    if (folder != 0 && (!counted || expected != static_cast<std::int64_t>(ids.size())))
        m_db.note_read_failure("the message store is damaged: a folder holds other than the messages it counts");
    RowReader reader(m_db);
    // Rows that RowReader rejects are left out of the result; their failure is already noted on
    // the connection.
    for (auto& id : ids) {
        if (auto row = reader.read(id))
            rows.push_back(std::move(*row));
    }
    return rows;
}

// Joins the per-folder lists in all_folders order, each in row id order within its folder.
std::vector<StoredRow> StoreWriter::list_all() {
    std::vector<StoredRow> rows;
    for (FolderKind kind : all_folders) {
        auto part = list(kind);
        for (auto& row : part)
            rows.push_back(std::move(row));
    }
    return rows;
}

std::int64_t StoreWriter::unread_inbox_count() {
    SqliteStatement query(m_db, "SELECT count(*) FROM messages WHERE folder_id = ? AND (flags & 1) = 0");
    query.bind(1, folder_id(FolderKind::Inbox));
    std::int64_t count = query.step() == SqliteStatement::Step::Row ? query.int64(0) : 0;
    query.reset();
    return count;
}

// Writes two lowercase digits per byte; for example, bytes 0x0a 0xff give "0aff".
std::string StoreWriter::to_hex(const EntryId& id) {
    std::string text;
    char digits[3];
    for (std::uint8_t byte : id.bytes()) {
        std::snprintf(digits, sizeof digits, "%02x", byte);
        text += digits;
    }
    return text;
}

std::optional<EntryId> StoreWriter::from_hex(const std::string& text) {
    // Rejects empty text, odd lengths and anything over 65535 bytes; a pair that hex_byte cannot
    // read gives none as well.
    if (text.empty() || text.size() % 2 != 0 || text.size() > 2 * 65535)
        return std::nullopt;
    std::vector<std::uint8_t> bytes;
    for (std::size_t i = 0; i < text.size(); i += 2) {
        int byte = platform::hex_byte(text[i], text[i + 1]);
        if (byte < 0)
            return std::nullopt;
        bytes.push_back(static_cast<std::uint8_t>(byte));
    }
    return EntryId(bytes);
}

}  // namespace parlex
