#pragma once

#include "platform/DeviceDatabase.h"

namespace parlex::platform {

// Holds the device database's lock for the life of the object: every
// statement run while it lives is one thread's, and the lock is given back
// on every way out of the scope. The lock is recursive, so a function that
// holds it may call another that takes it again.
class DatabaseLock {
public:
    explicit DatabaseLock(DeviceDatabase& database) : m_mutex(database.mutex()) { m_mutex.lock(); }
    ~DatabaseLock() { m_mutex.unlock(); }
    DatabaseLock(const DatabaseLock&) = delete;
    DatabaseLock& operator=(const DatabaseLock&) = delete;

private:
    std::recursive_mutex& m_mutex;
};

}  // namespace parlex::platform
