/*
 * Stores the device registry in two tables of the device database: registry_keys holds key paths,
 * and registry_values holds each value with its type, a number column for DWORDs and a text column
 * for strings. Each public call takes the database lock and normalises the key path, then works
 * through create_normalised and exists_normalised, which assume the lock is held. The three most
 * frequent statements are kept prepared through prepared() and are rebuilt when the connection
 * changes. Every other statement is prepared anew for each call.
 */
#include "platform/Registry.h"

#include <mutex>

#include "platform/DatabaseLock.h"
#include "platform/DeviceDatabase.h"

namespace parlex::platform {

namespace {

// The key path without trailing separators; empty parts are dropped.
std::u16string normalise(std::u16string_view key_path) {
    std::u16string out;
    for (char16_t c : key_path) {
        // Skips a separator at the start or right after another one. Together with the trailing
        // loop below, doubled, leading and trailing separators reduce to single separators between
        // names.
        if (c == u'\\' && (out.empty() || out.back() == u'\\'))
            continue;
        out.push_back(c);
    }
    while (!out.empty() && out.back() == u'\\')
        out.pop_back();
    return out;
}

}  // namespace

bool Registry::has_valid_root(std::u16string_view key_path) {
    for (auto root : root_names) {
        // The root must end the path or be followed by a separator, so "HKEY_USERSX" is rejected.
        // This comparison is exact, case included.
        if (key_path.size() >= root.size() && key_path.substr(0, root.size()) == root &&
            (key_path.size() == root.size() || key_path[root.size()] == u'\\'))
            return true;
    }
    return false;
}

std::string Registry::key_path_problem(std::u16string_view key_path) {
    std::u16string path = normalise(key_path);
    if (!has_valid_root(path))
        return "the key does not start with HKEY_CLASSES_ROOT, HKEY_LOCAL_MACHINE, HKEY_USERS or HKEY_CURRENT_USER";
    // Depth counts separators, so "HKEY_CURRENT_USER\A\B" has depth 2. Every part, the root name
    // included, is checked against the length limit.
    std::size_t depth = 0;
    std::size_t start = 0;
    for (;;) {
        std::size_t end = path.find(u'\\', start);
        std::size_t length = (end == std::u16string::npos ? path.size() : end) - start;
        if (length > max_key_name_length)
            return "a key name has " + std::to_string(length) + " characters, more than the " +
                   std::to_string(max_key_name_length) + " a registry key name may have";
        if (end == std::u16string::npos)
            break;
        ++depth;
        start = end + 1;
    }
    if (depth > max_key_depth)
        return "the key lies " + std::to_string(depth) + " levels deep, more than the " +
               std::to_string(max_key_depth) + " levels a registry may have";
    return {};
}

SqliteStatement& Registry::prepared(std::optional<SqliteStatement>& statement, const char* sql) {
    // Kept statements belong to one connection. When the database has been opened again, all three
    // are dropped together, so none runs on the old handle.
    if (m_connection != m_db.sqlite().handle()) {
        m_key_exists.reset();
        m_insert_key.reset();
        m_query.reset();
        m_connection = m_db.sqlite().handle();
    }
    if (!statement || !statement->valid())
        statement.emplace(m_db.sqlite(), sql);
    return *statement;
}

Expected<void> Registry::create_key(std::u16string_view key_path) {
    DatabaseLock lock(m_db);
    return create_normalised(normalise(key_path));
}

Expected<void> Registry::create_normalised(const std::u16string& path) {
    // Reads create their key too, and the log reads a value for every
    // statement: the common case of an existing key must not write.
    if (exists_normalised(path))
        return {};
    // The limits are checked only for a key that does not exist yet.
    if (std::string problem = key_path_problem(path); !problem.empty())
        return Failure{problem};
    // Only the key itself is stored: every ancestor exists through it (see
    // exists_normalised), so a deep key costs its own length and not the
    // sum of its ancestors' lengths.
    SqliteStatement& insert = prepared(m_insert_key, "INSERT OR IGNORE INTO registry_keys(path) VALUES (?)");
    insert.bind(1, path);
    if (!insert.run())
        return Failure{m_db.sqlite().last_error()};
    return {};
}

bool Registry::key_exists(std::u16string_view key_path) {
    DatabaseLock lock(m_db);
    return exists_normalised(normalise(key_path));
}

bool Registry::exists_normalised(const std::u16string& path) {
    // A key exists when it was stored or when a key below it was: those
    // are the paths from path + "\\" up to path + "]", the character after
    // the separator, in the key column's order.
    SqliteStatement& select = prepared(
        m_key_exists, "SELECT 1 FROM registry_keys WHERE path = ?1 OR (path >= ?2 AND path < ?3) LIMIT 1");
    // For "HKEY_USERS\A" the range runs from "HKEY_USERS\A\" up to "HKEY_USERS\A]". It takes in
    // "HKEY_USERS\A\B" but not "HKEY_USERS\AB", because 'B' sorts before the separator.
    select.bind(1, path).bind(2, path + u'\\').bind(3, path + u']');
    bool found = select.step() == SqliteStatement::Step::Row;
    select.reset();
    return found;
}

std::optional<RegistryValue> Registry::query(std::u16string_view key_path, std::u16string_view name) {
    DatabaseLock lock(m_db);
    SqliteStatement& select =
        prepared(m_query, "SELECT type, number, text FROM registry_values WHERE key_path = ? AND name = ?");
    select.bind(1, normalise(key_path)).bind(2, name);
    if (select.step() != SqliteStatement::Step::Row) {
        select.reset();
        return std::nullopt;
    }
    RegistryValue value;
    value.type = static_cast<RegistryType>(select.int64(0));
    value.dword = static_cast<std::uint32_t>(select.int64(1));
    value.text = select.text(2);
    select.reset();
    return value;
}

Expected<void> Registry::set(std::u16string_view key_path, std::u16string_view name, const RegistryValue& value) {
    DatabaseLock lock(m_db);
    std::u16string path = normalise(key_path);
    // A value is stored only once its key exists. A new key's path is checked against the limits
    // there.
    if (auto created = create_normalised(path); !created)
        return created;
    SqliteStatement upsert(m_db.sqlite(),
                           "INSERT INTO registry_values(key_path, name, type, number, text) VALUES (?, ?, ?, ?, ?) "
                           "ON CONFLICT(key_path, name) DO UPDATE SET type = excluded.type, "
                           "number = excluded.number, text = excluded.text");
    upsert.bind(1, path).bind(2, name).bind(3, static_cast<std::int64_t>(value.type));
    // A DWORD goes to the number column with NULL text, and a string the other way round, matching
    // how query and list read them back.
    if (value.type == RegistryType::Dword)
        upsert.bind(4, static_cast<std::int64_t>(value.dword)).bind_null(5);
    else
        upsert.bind_null(4).bind(5, value.text);
    if (!upsert.run())
        return Failure{m_db.sqlite().last_error()};
    s_changes.fetch_add(1, std::memory_order_acq_rel);
    return {};
}

Expected<Registry::DeleteResult> Registry::remove(std::u16string_view key_path, std::u16string_view name) {
    DatabaseLock lock(m_db);
    std::u16string path = normalise(key_path);
    // A missing key is told apart from a missing value. A key that exists only through a key below
    // it counts as existing.
    if (!exists_normalised(path))
        return DeleteResult::NoKey;
    SqliteStatement erase(m_db.sqlite(), "DELETE FROM registry_values WHERE key_path = ? AND name = ?");
    erase.bind(1, path).bind(2, name);
    if (!erase.run())
        return Failure{m_db.sqlite().last_error()};
    s_changes.fetch_add(1, std::memory_order_acq_rel);
    // changes() gives the rows this DELETE removed, so zero means the key had no value of that
    // name. The change counter is raised either way.
    return m_db.sqlite().changes() > 0 ? DeleteResult::Deleted : DeleteResult::NoValue;
}

std::vector<Registry::Entry> Registry::list(std::u16string_view key_path) {
    DatabaseLock lock(m_db);
    std::u16string path = normalise(key_path);
    SqliteStatement select(m_db.sqlite(),
                           "SELECT key_path, name, type, number, text FROM registry_values "
                           "WHERE ?1 = '' OR key_path = ?1 OR key_path LIKE ?2 ESCAPE '!' "
                           "ORDER BY key_path COLLATE NOCASE, name COLLATE NOCASE");
    // The LIKE pattern matches every key below this one: '%', '_' and '!' in the path are escaped
    // with '!', then a separator and '%' are appended. "HKEY_USERS\My_App" becomes
    // "HKEY_USERS\My!_App\%".
    std::u16string pattern;
    for (char16_t c : path) {
        if (c == u'%' || c == u'_' || c == u'!')
            pattern.push_back(u'!');
        pattern.push_back(c);
    }
    pattern += u"\\%";
    select.bind(1, path).bind(2, pattern);
    std::vector<Entry> entries;
    while (select.step() == SqliteStatement::Step::Row) {
        Entry entry;
        entry.key_path = select.text(0);
        entry.name = select.text(1);
        entry.value.type = static_cast<RegistryType>(select.int64(2));
        entry.value.dword = static_cast<std::uint32_t>(select.int64(3));
        entry.value.text = select.text(4);
        entries.push_back(std::move(entry));
    }
    return entries;
}

}  // namespace parlex::platform
