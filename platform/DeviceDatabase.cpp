#include "platform/DeviceDatabase.h"

#include <sys/stat.h>

#include "platform/DatabaseLock.h"

#include <string>

namespace parlex::platform {

namespace {

// SQLite follows links when it opens the database and its companion
// files; in a device from somebody else a link there would make every
// write land outside the device.
bool database_files_are_own(const std::string& host_path, std::string& error) {
    for (const char* suffix : {"", "-wal", "-shm", "-journal"}) {
        std::string path = host_path + suffix;
        struct stat info {};
        if (::lstat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode)) {
            error = path + " is " + (S_ISLNK(info.st_mode) ? "a symbolic link" : "not a plain file") +
                    "; the device database and its companion files must be files of the device";
            return false;
        }
    }
    return true;
}

}  // namespace

bool DeviceDatabase::open(const std::string& host_path) {
    DatabaseLock lock(*this);
    if (!database_files_are_own(host_path, m_error))
        return false;
    if (!m_db.open(host_path)) {
        m_error = "cannot open " + host_path + ": " + m_db.error();
        return false;
    }
    if (!upgrade()) {
        m_db.close();
        return false;
    }
    return true;
}

bool DeviceDatabase::upgrade() {
    SqliteStatement read_version(m_db, "PRAGMA user_version");
    if (read_version.step() != SqliteStatement::Step::Row) {
        m_error = "not a device database: " + m_db.error();
        return false;
    }
    m_version = static_cast<int>(read_version.int64(0));
    read_version.reset();
    if (m_version > current_version()) {
        m_error = "the device database has schema version " + std::to_string(m_version) +
                  ", newer than the " + std::to_string(current_version()) +
                  " this build knows; use a newer build or another device";
        return false;
    }
    const auto& steps = schema_steps();
    while (m_version < current_version()) {
        SqliteTransaction transaction(m_db);
        if (!transaction.active()) {
            m_error = "cannot upgrade the device database: " + m_db.error();
            return false;
        }
        // Another process may have upgraded the file while we waited for the lock.
        SqliteStatement again(m_db, "PRAGMA user_version");
        if (again.step() == SqliteStatement::Step::Row)
            m_version = static_cast<int>(again.int64(0));
        again.reset();
        if (m_version >= current_version())
            break;
        const SchemaStep& step = steps[static_cast<std::size_t>(m_version)];
        std::string sql = std::string(step.sql) + "PRAGMA user_version=" + std::to_string(m_version + 1) + ";";
        if (!m_db.exec(sql.c_str()) || !transaction.commit()) {
            m_error = std::string("cannot upgrade the device database (") + step.description + "): " + m_db.error();
            return false;
        }
        ++m_version;
    }
    return true;
}

}  // namespace parlex::platform
