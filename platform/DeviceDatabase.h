#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "platform/Expected.h"
#include "platform/Sqlite.h"

namespace parlex::platform {

// The device's database, `device.db`: registry, message store, contacts
// and notification registrations, so that the program and the device tool
// can work on one device at once and a crash never leaves half a change.
//
// The schema is versioned by SQLite's user_version. Each step of the
// schema list brings a database from one version to the next; a database
// written by a newer build is refused, never altered.
class DeviceDatabase {
public:
    struct SchemaStep {
        const char* description;
        const char* sql;
    };
    // Every step the schema has had, oldest first.
    static const std::vector<SchemaStep>& schema_steps();
    static int current_version() { return static_cast<int>(schema_steps().size()); }

    // Opens or creates the file and upgrades its schema. Fails when the
    // file cannot be opened, is not a database, or is newer.
    Expected<void> open(const std::string& host_path);
    int version() const { return m_version; }

    SqliteDatabase& sqlite() { return m_db; }
    // Guards statements that several threads of one process may run. Take
    // it through a DatabaseLock, never by hand.
    std::recursive_mutex& mutex() { return m_mutex; }

private:
    Expected<void> upgrade();

    SqliteDatabase m_db;
    std::recursive_mutex m_mutex;
    int m_version = 0;
};

}  // namespace parlex::platform
