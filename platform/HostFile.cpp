#include "platform/HostFile.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace parlex::platform {

namespace {

// Two lock bytes far beyond any real file content. Every open holds a read
// lock on the "open" byte; a writer also holds a write lock on the
// "writer" byte and, while it opens, briefly tests that nobody else holds
// the "open" byte.
constexpr off_t open_byte = 0x7FFFFFFF00000000LL;
constexpr off_t writer_byte = open_byte + 1;

bool lock_byte(int fd, off_t where, short type) {
    struct flock lock {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    lock.l_start = where;
    lock.l_len = 1;
    return fcntl(fd, F_OFD_SETLK, &lock) == 0;
}

}  // namespace

HostFile::~HostFile() { close(); }

bool HostFile::open(const std::filesystem::path& path, Mode mode) {
    close();
    bool writes = mode != Mode::Read;
    // Writers open for reading too: a read lock needs a readable descriptor.
    // A writer never follows a link: files of a device may come from
    // somebody else, and a link must not make a write land outside it.
    int flags = O_CLOEXEC | (writes ? O_RDWR | O_CREAT | O_NOFOLLOW : O_RDONLY);
    int fd = ::open(path.c_str(), flags, 0600);
    if (fd < 0)
        return false;
    if (writes) {
        // Nobody else may have the file open at all while we write it.
        if (!lock_byte(fd, open_byte, F_WRLCK) || !lock_byte(fd, writer_byte, F_WRLCK)) {
            ::close(fd);
            return false;
        }
        lock_byte(fd, open_byte, F_RDLCK);
    } else if (!lock_byte(fd, open_byte, F_RDLCK)) {
        // The open byte is write-locked only during a writer's open; readers
        // are welcome otherwise, even while a writer holds the file.
        usleep(1000);
        lock_byte(fd, open_byte, F_RDLCK);
    }
    if (mode == Mode::Write && ftruncate(fd, 0) != 0) {
        ::close(fd);
        return false;
    }
    if (mode == Mode::Append && lseek(fd, 0, SEEK_END) < 0) {
        ::close(fd);
        return false;
    }
    m_fd = fd;
    return true;
}

void HostFile::close() {
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
}

std::int64_t HostFile::read(void* buffer, std::int64_t count) {
    if (m_fd < 0 || count <= 0)
        return 0;
    std::int64_t total = 0;
    auto* out = static_cast<char*>(buffer);
    while (total < count) {
        ssize_t got = ::read(m_fd, out + total, static_cast<std::size_t>(count - total));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        total += got;
    }
    return total;
}

std::int64_t HostFile::write(const void* buffer, std::int64_t count) {
    if (m_fd < 0 || count <= 0)
        return 0;
    std::int64_t total = 0;
    auto* in = static_cast<const char*>(buffer);
    while (total < count) {
        ssize_t put = ::write(m_fd, in + total, static_cast<std::size_t>(count - total));
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0)
            break;
        total += put;
    }
    return total;
}

std::int64_t HostFile::seek_to(std::int64_t offset) {
    if (m_fd < 0)
        return -1;
    return lseek(m_fd, offset, SEEK_SET);
}

std::int64_t HostFile::seek_by(std::int64_t distance) {
    if (m_fd < 0)
        return -1;
    return lseek(m_fd, distance, SEEK_CUR);
}

std::int64_t HostFile::position() const {
    if (m_fd < 0)
        return -1;
    return lseek(m_fd, 0, SEEK_CUR);
}

std::int64_t HostFile::size() const {
    struct stat info {};
    if (m_fd < 0 || fstat(m_fd, &info) != 0)
        return -1;
    return info.st_size;
}

bool HostFile::flush() { return m_fd >= 0 && fsync(m_fd) == 0; }

}  // namespace parlex::platform
