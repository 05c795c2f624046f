#include "tools/device/DatabaseWatch.h"

#include <sys/inotify.h>
#include <unistd.h>

#include <cstring>
#include <string_view>

namespace parlex::device_tool {

DatabaseWatch::DatabaseWatch(const std::filesystem::path& device_root) {
    m_fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (m_fd < 0)
        return;
    // The folder is watched, not the files: the log is made and removed as
    // connections come and go.
    if (inotify_add_watch(m_fd, device_root.c_str(), IN_MODIFY | IN_CLOSE_WRITE | IN_MOVED_TO | IN_CREATE) < 0) {
        close(m_fd);
        m_fd = -1;
    }
}

DatabaseWatch::~DatabaseWatch() {
    if (m_fd >= 0)
        close(m_fd);
}

bool DatabaseWatch::drain() {
    bool database = false;
    alignas(inotify_event) char buffer[4096];
    for (;;) {
        ssize_t got = read(m_fd, buffer, sizeof buffer);
        if (got <= 0)
            break;
        for (ssize_t at = 0; at < got;) {
            inotify_event event;
            std::memcpy(&event, buffer + at, sizeof event);
            std::string_view name(buffer + at + sizeof event, event.len);
            name = name.substr(0, name.find('\0'));
            // The shared-memory index changes on every read: only writes count.
            if (name == "device.db" || name == "device.db-wal")
                database = true;
            at += static_cast<ssize_t>(sizeof event + event.len);
        }
    }
    return database;
}

}  // namespace parlex::device_tool
