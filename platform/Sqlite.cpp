/*
 * Wraps one SQLite connection and its statements, blobs and transactions for the stores.
 * SqliteDatabase::open sets up a WAL connection with a busy timeout and the search_text function.
 * SqliteStatement prepares against that connection, binds values, steps with extra busy retries
 * and reads columns. Failures land in the connection's last_error, and failed read-only steps also
 * raise its read-failure count. The statement, blob reader and transaction types all hold a
 * reference to the SqliteDatabase, which must outlive them.
 */
#include "platform/Sqlite.h"

#include "platform/Unicode.h"

#include <sqlite3.h>

#include <chrono>
#include <thread>

namespace parlex::platform {

namespace {

// How long a statement waits for another process's write to finish before
// it is reported as failed.
constexpr int busy_timeout_ms = 10000;

// search_text(text): the text as the search index holds it (without_marks).
void search_text_function(sqlite3_context* context, int, sqlite3_value** values) {
    // A NULL argument gives a NULL result rather than an empty text, so a NULL input stays NULL.
    if (sqlite3_value_type(values[0]) == SQLITE_NULL) {
        sqlite3_result_null(context);
        return;
    }
    const void* text = sqlite3_value_text16(values[0]);
    // sqlite3_value_bytes16 counts bytes, so it is halved to char16_t units; it is called after
    // value_text16 so the count is that of the converted UTF-16 text.
    auto size = static_cast<std::size_t>(sqlite3_value_bytes16(values[0])) / sizeof(char16_t);
    std::u16string bare = without_marks(std::u16string_view(static_cast<const char16_t*>(text), size));
    // SQLITE_TRANSIENT makes SQLite copy the text, since bare is destroyed when the function
    // returns.
    sqlite3_result_text16(context, bare.data(), static_cast<int>(bare.size() * sizeof(char16_t)), SQLITE_TRANSIENT);
}

}  // namespace

SqliteDatabase::~SqliteDatabase() { close(); }

Expected<void> SqliteDatabase::open(const std::string& host_path, Mode mode) {
    // Closing first makes a second open replace the earlier connection instead of leaking it.
    close();
    // FULLMUTEX serializes use of the connection, so statements from several threads can share it.
    int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_FULLMUTEX;
    if (mode == Mode::ReadWriteCreate)
        flags |= SQLITE_OPEN_CREATE;
    // sqlite3_open_v2 can hand back a handle even when it fails; its message is taken and then the
    // handle is closed. A null handle means SQLite could not allocate one.
    if (sqlite3_open_v2(host_path.c_str(), &m_db, flags, nullptr) != SQLITE_OK) {
        m_last_error = m_db ? sqlite3_errmsg(m_db) : "out of memory";
        close();
        return Failure{m_last_error};
    }
    // Each statement waits up to 10 seconds for another connection's lock before it gets
    // SQLITE_BUSY; step adds its retries on top.
    sqlite3_busy_timeout(m_db, busy_timeout_ms);
    // Extended codes make rc carry more than the primary code, which is why step masks it with
    // 0xFF.
    sqlite3_extended_result_codes(m_db, 1);
    // The search index's triggers call it on every connection that writes messages.
    sqlite3_create_function_v2(m_db, "search_text", 1, SQLITE_UTF16 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS,
                               nullptr, &search_text_function, nullptr, nullptr, nullptr);
    // The page cache holds the pages a search or a long chat reads again and
    // again (16 MiB at most, a store of some hundred thousand messages).
    auto configured =
        exec("PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL; PRAGMA foreign_keys=ON; PRAGMA cache_size=-16384;");
    if (!configured)
        close();
    return configured;
}

void SqliteDatabase::close() {
    if (m_db) {
        // sqlite3_close_v2 defers the close while statements are still unfinalized; the pointer is
        // cleared at once so nothing here uses the connection again.
        sqlite3_close_v2(m_db);
        m_db = nullptr;
    }
}

Expected<void> SqliteDatabase::exec(const char* sql) {
    if (!m_db) {
        m_last_error = "database is not open";
        return Failure{m_last_error};
    }
    char* message = nullptr;
    // Runs every statement of the text in order and stops at the first failure; rows are discarded
    // as no callback is given.
    int rc = sqlite3_exec(m_db, sql, nullptr, nullptr, &message);
    if (rc != SQLITE_OK) {
        // The message SQLite allocated takes precedence over the generic text for the code and is
        // freed with sqlite3_free.
        m_last_error = message ? message : sqlite3_errstr(rc);
        sqlite3_free(message);
        return Failure{m_last_error};
    }
    return {};
}

void SqliteDatabase::set_last_error_from_handle() {
    m_last_error = m_db ? sqlite3_errmsg(m_db) : "database is not open";
}

std::int64_t SqliteDatabase::last_insert_rowid() const { return m_db ? sqlite3_last_insert_rowid(m_db) : 0; }

int SqliteDatabase::changes() const { return m_db ? sqlite3_changes(m_db) : 0; }

void SqliteDatabase::note_read_failure(std::string_view reason) {
    // fetch_add returns the previous count, so only the first failure's reason is kept; later ones
    // only raise the count.
    if (m_read_failures.fetch_add(1, std::memory_order_relaxed) == 0)
        m_read_failure = reason.empty() ? "a read failed" : std::string(reason);
}

SqliteStatement::SqliteStatement(SqliteDatabase& db, const char* sql) : m_db(db) {
    // With no connection or a failed prepare, m_stmt stays null: every bind does nothing, step
    // returns Error, and the reason is in the connection's last_error.
    if (!db.handle() || sqlite3_prepare_v3(db.handle(), sql, -1, SQLITE_PREPARE_PERSISTENT, &m_stmt, nullptr) !=
                            SQLITE_OK) {
        db.set_last_error_from_handle();
        m_stmt = nullptr;
    }
}

SqliteStatement::~SqliteStatement() { sqlite3_finalize(m_stmt); }

SqliteStatement& SqliteStatement::bind(int index, std::int64_t value) {
    if (m_stmt)
        sqlite3_bind_int64(m_stmt, index, value);
    return *this;
}

SqliteStatement& SqliteStatement::bind(int index, std::u16string_view text) {
    if (m_stmt)
        sqlite3_bind_text16(m_stmt, index, text.data(), static_cast<int>(text.size() * 2), SQLITE_TRANSIENT);
    return *this;
}

SqliteStatement& SqliteStatement::bind_utf8(int index, std::string_view text) {
    if (m_stmt)
        sqlite3_bind_text(m_stmt, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
    return *this;
}

SqliteStatement& SqliteStatement::bind_blob(int index, std::span<const std::uint8_t> bytes) {
    // An empty span binds a non-null pointer, so the value is a zero-length blob rather than the
    // NULL that SQLite binds for a null pointer.
    if (m_stmt)
        sqlite3_bind_blob(m_stmt, index, bytes.empty() ? "" : static_cast<const void*>(bytes.data()),
                          static_cast<int>(bytes.size()), SQLITE_TRANSIENT);
    return *this;
}

SqliteStatement& SqliteStatement::bind_null(int index) {
    if (m_stmt)
        sqlite3_bind_null(m_stmt, index);
    return *this;
}

SqliteStatement::Step SqliteStatement::step() {
    if (!m_stmt)
        return Step::Error;
    // The busy handler already waits; a lock held across the whole wait
    // (or a snapshot that cannot be upgraded) is retried a few more times.
    for (int attempt = 0;; ++attempt) {
        int rc = sqlite3_step(m_stmt);
        if (rc == SQLITE_ROW)
            return Step::Row;
        if (rc == SQLITE_DONE)
            return Step::Done;
        int primary = rc & 0xFF;
        // At most three retries, four steps in all, with 50 ms pauses, each after the connection's
        // own busy wait. The statement must be reset before it is stepped again.
        if ((primary == SQLITE_BUSY || primary == SQLITE_LOCKED) && attempt < 3) {
            sqlite3_reset(m_stmt);
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            continue;
        }
        m_db.set_last_error_from_handle();
        // Only statements that do not write count as failed reads, recorded with the connection's
        // reason.
        if (sqlite3_stmt_readonly(m_stmt))
            m_db.note_read_failure(m_db.last_error());
        // Reset after the error so the statement can be stepped again; its bindings stay.
        sqlite3_reset(m_stmt);
        return Step::Error;
    }
}

bool SqliteStatement::run() {
    Step result = step();
    // reset also clears the bindings, so a statement run again must be bound again.
    reset();
    return result != Step::Error;
}

void SqliteStatement::reset() {
    if (m_stmt) {
        sqlite3_reset(m_stmt);
        sqlite3_clear_bindings(m_stmt);
    }
}

SqliteStatement::Type SqliteStatement::type(int column) const {
    switch (sqlite3_column_type(m_stmt, column)) {
    case SQLITE_INTEGER: return Type::Integer;
    case SQLITE_FLOAT: return Type::Real;
    case SQLITE_TEXT: return Type::Text;
    case SQLITE_BLOB: return Type::Blob;
    default: return Type::Null;
    }
}

bool SqliteStatement::is_null(int column) const { return sqlite3_column_type(m_stmt, column) == SQLITE_NULL; }

std::int64_t SqliteStatement::int64(int column) const { return sqlite3_column_int64(m_stmt, column); }

std::u16string SqliteStatement::text(int column) const {
    // Text is fetched before its size so the byte count is that of the UTF-16 conversion; a NULL
    // column gives a null pointer and so an empty string.
    auto data = static_cast<const char16_t*>(sqlite3_column_text16(m_stmt, column));
    int bytes = sqlite3_column_bytes16(m_stmt, column);
    return data ? std::u16string(data, static_cast<std::size_t>(bytes) / 2) : std::u16string();
}

std::string SqliteStatement::utf8(int column) const {
    auto data = reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, column));
    int bytes = sqlite3_column_bytes(m_stmt, column);
    return data ? std::string(data, static_cast<std::size_t>(bytes)) : std::string();
}

std::vector<std::uint8_t> SqliteStatement::blob(int column) const {
    // A copy that stays valid after the statement moves on, unlike blob_view.
    auto view = blob_view(column);
    return std::vector<std::uint8_t>(view.begin(), view.end());
}

// The span points into SQLite's memory and is valid only until the statement is stepped, reset or
// finalized. A NULL or zero-length blob gives an empty span.
std::span<const std::uint8_t> SqliteStatement::blob_view(int column) const {
    auto data = static_cast<const std::uint8_t*>(sqlite3_column_blob(m_stmt, column));
    int bytes = sqlite3_column_bytes(m_stmt, column);
    return data ? std::span<const std::uint8_t>(data, static_cast<std::size_t>(bytes))
                : std::span<const std::uint8_t>();
}

SqliteReadTransaction::SqliteReadTransaction(SqliteDatabase& db) : m_db(db) {
    // sqlite3_get_autocommit is nonzero exactly when no transaction is open; a failed BEGIN also
    // leaves m_began false, so the destructor commits only what it began. A plain BEGIN is
    // deferred: the snapshot starts with the first read inside it.
    m_began = db.handle() && sqlite3_get_autocommit(db.handle()) && db.exec("BEGIN");
}

SqliteReadTransaction::~SqliteReadTransaction() {
    if (m_began)
        m_db.exec("COMMIT");
}

SqliteTransaction::SqliteTransaction(SqliteDatabase& db) : m_db(db) {
    // Run through a statement so a busy BEGIN IMMEDIATE gets step's retries; IMMEDIATE takes the
    // write lock at once, so later writes inside it do not wait for another writer.
    SqliteStatement begin(db, "BEGIN IMMEDIATE");
    m_active = begin.run();
}

SqliteTransaction::~SqliteTransaction() {
    // Without a successful commit the destructor rolls the transaction back.
    if (m_active)
        m_db.exec("ROLLBACK");
}

bool SqliteTransaction::commit() {
    if (!m_active)
        return false;
    SqliteStatement commit(m_db, "COMMIT");
    bool ok = commit.run();
    // A failed COMMIT leaves the transaction active, so the destructor still rolls it back.
    m_active = !ok;
    return ok;
}

std::string SqliteDatabase::file_path() const {
    // sqlite3_db_filename gives an empty string or null for a database in memory; both become an
    // empty result.
    const char* path = m_db ? sqlite3_db_filename(m_db, "main") : nullptr;
    return path ? path : "";
}

SqliteBlobReader::SqliteBlobReader(SqliteDatabase& db, const char* table, const char* column, std::int64_t row) {
    // Flag 0 opens the blob read-only. On failure the handle is closed and cleared, valid turns
    // false and the reason goes to last_error.
    if (sqlite3_blob_open(db.handle(), "main", table, column, row, 0, &m_blob) != SQLITE_OK) {
        sqlite3_blob_close(m_blob);
        m_blob = nullptr;
        db.set_last_error_from_handle();
    }
}

SqliteBlobReader::~SqliteBlobReader() {
    if (m_blob)
        sqlite3_blob_close(m_blob);
}

std::int64_t SqliteBlobReader::size() const { return m_blob ? sqlite3_blob_bytes(m_blob) : 0; }

bool SqliteBlobReader::read(std::int64_t offset, std::span<std::uint8_t> into) {
    // The span must lie wholly inside the blob: with a size of 100, offset 90 and 20 bytes fails
    // before reading, while offset 80 and 20 bytes is read.
    return m_blob && offset >= 0 && offset + static_cast<std::int64_t>(into.size()) <= size() &&
           sqlite3_blob_read(m_blob, into.data(), static_cast<int>(into.size()), static_cast<int>(offset)) == SQLITE_OK;
}

}  // namespace parlex::platform
