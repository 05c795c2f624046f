/*
 * Keeps the notification broker's registrations as rows of the notifications table in the device
 * database and answers with the broker's result codes. Each of add, remove and list takes the
 * database lock, runs one statement and reads its outcome from the statement or the connection's
 * change count. Without a database, every call fails or lists nothing and SQLite is never touched.
 * condition_holds reads no state.
 */
#include "messaging/settings/NotificationRegistry.h"

#include <mutex>

#include "platform/DatabaseLock.h"
#include "platform/DeviceDatabase.h"
#include "platform/Platform.h"
#include "platform/Sqlite.h"

namespace parlex {

using platform::SqliteStatement;

NotificationRegistry::NotificationRegistry(platform::DeviceDatabase* database) : m_database(database) {
    // A null database falls back to the platform's. With no platform either, m_database stays null
    // and every later call takes its early return.
    if (!m_database && platform::Platform::exists())
        m_database = &platform::Platform::instance().database();
}

std::uint32_t NotificationRegistry::add(const NotificationRegistration& r) {
    if (!m_database)
        return notification_failed;
    platform::DatabaseLock lock(*m_database);
    auto& db = m_database->sqlite();
    SqliteStatement insert(db,
                           "INSERT INTO notifications (name, command_line, key_path, value_name, condition,"
                           " compare_value, flags) VALUES (?, ?, ?, ?, ?, ?, ?) ON CONFLICT(name) DO NOTHING");
    insert.bind(1, std::u16string_view(r.name)).bind(2, std::u16string_view(r.command_line));
    insert.bind(3, std::u16string_view(r.key_path)).bind(4, std::u16string_view(r.value_name));
    insert.bind(5, static_cast<std::int64_t>(r.condition)).bind(6, static_cast<std::int64_t>(r.compare_value));
    insert.bind(7, static_cast<std::int64_t>(r.flags));
    if (!insert.run())
        return notification_failed;
    // On a name conflict the existing row is left alone. A second add of the same name therefore
    // changes no rows and answers already registered rather than failed. changes() is read while
    // the lock is still held.
    return db.changes() == 1 ? notification_ok : notification_already_registered;
}

std::uint32_t NotificationRegistry::remove(std::u16string_view name) {
    if (!m_database)
        return notification_failed;
    platform::DatabaseLock lock(*m_database);
    auto& db = m_database->sqlite();
    SqliteStatement erase(db, "DELETE FROM notifications WHERE name = ?");
    erase.bind(1, name);
    if (!erase.run())
        return notification_failed;
    // When no row has that name, nothing is deleted, changes() is 0 and the answer is not found.
    return db.changes() == 1 ? notification_ok : notification_not_found;
}

std::vector<NotificationRegistration> NotificationRegistry::list() {
    std::vector<NotificationRegistration> all;
    if (!m_database)
        return all;
    platform::DatabaseLock lock(*m_database);
    SqliteStatement query(m_database->sqlite(),
                          "SELECT name, command_line, key_path, value_name, condition, compare_value, flags"
                          " FROM notifications ORDER BY name");
    // Rows come sorted by name. Columns are read by their position in the SELECT, and the integers
    // are cast back to 32 bits.
    while (query.step() == SqliteStatement::Step::Row) {
        NotificationRegistration r;
        r.name = query.text(0);
        r.command_line = query.text(1);
        r.key_path = query.text(2);
        r.value_name = query.text(3);
        r.condition = static_cast<std::uint32_t>(query.int64(4));
        r.compare_value = static_cast<std::uint32_t>(query.int64(5));
        r.flags = static_cast<std::uint32_t>(query.int64(6));
        all.push_back(std::move(r));
    }
    query.reset();
    return all;
}

bool NotificationRegistry::condition_holds(const NotificationRegistration& r, std::uint32_t value) {
    // Example: greater with compare_value 5 holds for 7 but not for 5. all holds for any value,
    // and a condition number outside 0 to 6 never holds.
    switch (r.condition) {
    case notification_condition::all: return true;
    case notification_condition::equal: return value == r.compare_value;
    case notification_condition::not_equal: return value != r.compare_value;
    case notification_condition::greater: return value > r.compare_value;
    case notification_condition::greater_or_equal: return value >= r.compare_value;
    case notification_condition::less: return value < r.compare_value;
    case notification_condition::less_or_equal: return value <= r.compare_value;
    default: return false;
    }
}

}  // namespace parlex
