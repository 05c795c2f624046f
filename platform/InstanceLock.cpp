#include "platform/InstanceLock.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace parlex::platform {

namespace {

// The byte of the lock file each lock covers.
constexpr off_t start_byte = 0;
constexpr off_t running_byte = 1;

bool set_lock(int fd, off_t where, short type, int command) {
    struct flock lock {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    lock.l_start = where;
    lock.l_len = 1;
    while (fcntl(fd, command, &lock) != 0) {
        if (errno != EINTR)
            return false;
    }
    return true;
}

}  // namespace

bool InstanceLock::acquire(const std::filesystem::path& lock_file) {
    release();
    // A lock file that is a link could lock (or create) a file anywhere;
    // a device directory may come from somebody else.
    int fd = ::open(lock_file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return false;
    if (!set_lock(fd, start_byte, F_WRLCK, F_OFD_SETLKW)) {
        ::close(fd);
        return false;
    }
    m_fd = fd;
    return true;
}

bool InstanceLock::claim_running() {
    if (m_fd < 0)
        return false;
    if (!m_running)
        m_running = set_lock(m_fd, running_byte, F_WRLCK, F_OFD_SETLK);
    return m_running;
}

void InstanceLock::release_start() {
    if (m_fd >= 0)
        set_lock(m_fd, start_byte, F_UNLCK, F_OFD_SETLK);
}

void InstanceLock::release() {
    if (m_fd >= 0) {
        // Closing the only descriptor of the open file drops its locks.
        ::close(m_fd);
        m_fd = -1;
    }
    m_running = false;
}

}  // namespace parlex::platform
