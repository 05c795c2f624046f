#pragma once

#include <filesystem>

namespace parlex::device_tool {

// Tells when any process may have changed the device database: a descriptor
// that becomes readable when the database or its write-ahead log is written.
// A watcher that has nothing to do sleeps on it instead of asking the
// database at intervals.
class DatabaseWatch {
public:
    explicit DatabaseWatch(const std::filesystem::path& device_root);
    ~DatabaseWatch();
    DatabaseWatch(const DatabaseWatch&) = delete;
    DatabaseWatch& operator=(const DatabaseWatch&) = delete;

    // -1 when the system could not watch the folder.
    int descriptor() const { return m_fd; }
    // Reads the waiting events; true when one was about the database.
    bool drain();

private:
    int m_fd = -1;
};

}  // namespace parlex::device_tool
