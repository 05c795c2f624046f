#pragma once

#include <atomic>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Expected.h"

struct sqlite3;
struct sqlite3_stmt;
struct sqlite3_blob;

namespace parlex::platform {

// A thin RAII layer over one SQLite connection. Text goes in and out as
// UTF-16, as the program holds it. A busy database is waited for (another
// process holds a write lock for a moment) and never reported as success.
class SqliteDatabase {
public:
    SqliteDatabase() = default;
    ~SqliteDatabase();
    SqliteDatabase(const SqliteDatabase&) = delete;
    SqliteDatabase& operator=(const SqliteDatabase&) = delete;

    enum class Mode { ReadWriteCreate, ReadWrite };
    // Opens (and with ReadWriteCreate creates) the file, in WAL mode; the
    // failure is SQLite's reason.
    Expected<void> open(const std::string& host_path, Mode mode = Mode::ReadWriteCreate);
    void close();
    bool is_open() const { return m_db != nullptr; }
    sqlite3* handle() { return m_db; }
    // The host path of the open database file; empty for one in memory.
    std::string file_path() const;

    // Runs statements without results; the failure is SQLite's reason.
    Expected<void> exec(const char* sql);
    // SQLite's own message about the last call that failed on this
    // connection, as sqlite3_errmsg keeps it: the system's reason that the
    // stores put into their failures after a statement failed.
    const std::string& last_error() const { return m_last_error; }
    void set_last_error_from_handle();
    std::int64_t last_insert_rowid() const;
    int changes() const;

    // Reads that failed on this connection: a statement that only reads
    // and did not complete (a damaged file, an I/O error, a lock held too
    // long), or a reader that found a value the schema rules out. Readers
    // answer such a failure neutrally; whoever must tell it apart from an
    // empty answer (the device tool) asks here afterwards.
    void note_read_failure(std::string_view reason);
    std::uint64_t read_failures() const { return m_read_failures.load(std::memory_order_relaxed); }
    // Why the first failed read failed; empty while every read was sound.
    const std::string& read_failure() const { return m_read_failure; }

private:
    sqlite3* m_db = nullptr;
    std::string m_last_error;
    std::string m_read_failure;
    // Counted by whichever thread's statement failed; any thread may ask.
    std::atomic<std::uint64_t> m_read_failures{0};
};

// One prepared statement. Binding indexes start at 1, columns at 0.
class SqliteStatement {
public:
    SqliteStatement(SqliteDatabase& db, const char* sql);
    ~SqliteStatement();
    SqliteStatement(const SqliteStatement&) = delete;
    SqliteStatement& operator=(const SqliteStatement&) = delete;

    bool valid() const { return m_stmt != nullptr; }

    SqliteStatement& bind(int index, std::int64_t value);
    SqliteStatement& bind(int index, int value) { return bind(index, static_cast<std::int64_t>(value)); }
    SqliteStatement& bind(int index, std::u16string_view text);
    SqliteStatement& bind_utf8(int index, std::string_view text);
    SqliteStatement& bind_blob(int index, std::span<const std::uint8_t> bytes);
    SqliteStatement& bind_null(int index);

    enum class Step { Row, Done, Error };
    // Busy and locked answers are retried for a while; Error means a real failure.
    Step step();
    // Steps a statement that returns no rows; true when it completed.
    bool run();
    void reset();

    enum class Type { Integer, Real, Text, Blob, Null };
    Type type(int column) const;
    bool is_null(int column) const;
    std::int64_t int64(int column) const;
    std::u16string text(int column) const;
    std::string utf8(int column) const;
    std::vector<std::uint8_t> blob(int column) const;
    std::span<const std::uint8_t> blob_view(int column) const;

private:
    SqliteDatabase& m_db;
    sqlite3_stmt* m_stmt = nullptr;
};

// Reads a BLOB value in pieces (a media part of megabytes) without
// loading it whole.
class SqliteBlobReader {
public:
    SqliteBlobReader(SqliteDatabase& db, const char* table, const char* column, std::int64_t row);
    ~SqliteBlobReader();
    SqliteBlobReader(const SqliteBlobReader&) = delete;
    SqliteBlobReader& operator=(const SqliteBlobReader&) = delete;

    bool valid() const { return m_blob != nullptr; }
    std::int64_t size() const;
    // Fills the span from the offset; false past the end or on a failure.
    bool read(std::int64_t offset, std::span<std::uint8_t> into);

private:
    sqlite3_blob* m_blob = nullptr;
};

// BEGIN ... COMMIT around reads that must see one state of the database.
// Inside a transaction of the caller's it does nothing: that one sees one
// state already, and SQLite has no nesting.
class SqliteReadTransaction {
public:
    explicit SqliteReadTransaction(SqliteDatabase& db);
    ~SqliteReadTransaction();
    SqliteReadTransaction(const SqliteReadTransaction&) = delete;
    SqliteReadTransaction& operator=(const SqliteReadTransaction&) = delete;
    // Whether this object began a transaction (and ends it).
    bool began() const { return m_began; }

private:
    SqliteDatabase& m_db;
    bool m_began = false;
};

// BEGIN IMMEDIATE ... COMMIT, rolled back unless committed.
class SqliteTransaction {
public:
    explicit SqliteTransaction(SqliteDatabase& db);
    ~SqliteTransaction();
    bool active() const { return m_active; }
    bool commit();

private:
    SqliteDatabase& m_db;
    bool m_active = false;
};

}  // namespace parlex::platform
