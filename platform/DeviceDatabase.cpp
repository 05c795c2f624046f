/*
 * Opens the device's SQLite file and brings its schema up to the current version. open first makes
 * sure the database and its companion files are plain files or absent. It then opens the file and
 * calls upgrade, all under the database lock, and closes the file again when the upgrade fails.
 * upgrade reads user_version and refuses a newer schema. It then applies one schema step per
 * transaction, and each step's SQL ends by setting user_version, so the step and its version
 * number commit together.
 */
#include "platform/DeviceDatabase.h"

#include <sys/stat.h>

#include "platform/DatabaseLock.h"

#include <string>

namespace parlex::platform {

namespace {

// SQLite follows links when it opens the database and its companion
// files; in a device from somebody else a link there would make every
// write land outside the device.
Expected<void> database_files_are_own(const std::string& host_path) {
    // The empty suffix checks the database file itself.
    for (const char* suffix : {"", "-wal", "-shm", "-journal"}) {
        std::string path = host_path + suffix;
        struct stat info {};
        // lstat sees a link itself rather than its target. A file that does not exist passes, so a
        // new device can still be created.
        if (::lstat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode))
            return Failure{path + " is " + (S_ISLNK(info.st_mode) ? "a symbolic link" : "not a plain file") +
                           "; the device database and its companion files must be files of the device"};
    }
    return {};
}

}  // namespace

Expected<void> DeviceDatabase::open(const std::string& host_path) {
    DatabaseLock lock(*this);
    if (auto own = database_files_are_own(host_path); !own)
        return own;
    if (auto opened = m_db.open(host_path); !opened)
        return Failure{"cannot open " + host_path + ": " + opened.error()};
    auto upgraded = upgrade();
    // Steps committed before a failure stay in the file; only the connection is closed.
    if (!upgraded)
        m_db.close();
    return upgraded;
}

Expected<void> DeviceDatabase::upgrade() {
    SqliteStatement read_version(m_db, "PRAGMA user_version");
    // No row means SQLite could not read the file as a database.
    if (read_version.step() != SqliteStatement::Step::Row)
        return Failure{"not a device database: " + m_db.last_error()};
    m_version = static_cast<int>(read_version.int64(0));
    // Resetting ends this statement's read before the write transactions below.
    read_version.reset();
    if (m_version > current_version())
        return Failure{"the device database has schema version " + std::to_string(m_version) + ", newer than the " +
                       std::to_string(current_version()) + " this build knows; use a newer build or another device"};
    const auto& steps = schema_steps();
    while (m_version < current_version()) {
        SqliteTransaction transaction(m_db);
        if (!transaction.active())
            return Failure{"cannot upgrade the device database: " + m_db.last_error()};
        // Another process may have upgraded the file while we waited for the lock.
        SqliteStatement again(m_db, "PRAGMA user_version");
        if (again.step() == SqliteStatement::Step::Row)
            m_version = static_cast<int>(again.int64(0));
        again.reset();
        // Another process already reached the current version, so nothing is applied.
        if (m_version >= current_version())
            break;
        const SchemaStep& step = steps[static_cast<std::size_t>(m_version)];
        std::string sql = std::string(step.sql) + "PRAGMA user_version=" + std::to_string(m_version + 1) + ";";
        if (!m_db.exec(sql.c_str()) || !transaction.commit())
            return Failure{std::string("cannot upgrade the device database (") + step.description +
                           "): " + m_db.last_error()};
        // Counted only after the commit succeeded.
        ++m_version;
    }
    return {};
}

}  // namespace parlex::platform
