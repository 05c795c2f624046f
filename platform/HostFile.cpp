#include "platform/HostFile.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <ctime>
#include <climits>
#include <cstdlib>
#include <string>
#include <vector>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <utility>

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

// Closes the descriptor on every path out of the whole-file helpers.
struct Descriptor {
    int fd;
    ~Descriptor() {
        if (fd >= 0)
            ::close(fd);
    }
};

// The descriptor of the path opened with the flags, when the path is a
// regular file; otherwise the reason. The open does not wait: a FIFO
// would wait for a writer, and a device may never answer. Once the
// descriptor is known to be a regular file it reads and writes as usual.
Expected<int> open_regular(const std::filesystem::path& path, int flags, mode_t mode) {
    Descriptor file{::open(path.c_str(), flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, mode)};
    if (file.fd < 0)
        return Failure{std::strerror(errno)};
    struct stat info {};
    if (fstat(file.fd, &info) != 0)
        return Failure{std::strerror(errno)};
    if (S_ISDIR(info.st_mode))
        return Failure{std::strerror(EISDIR)};
    if (!S_ISREG(info.st_mode))
        return Failure{"not a regular file"};
    if (fcntl(file.fd, F_SETFL, fcntl(file.fd, F_GETFL) & ~O_NONBLOCK) != 0)
        return Failure{std::strerror(errno)};
    return std::exchange(file.fd, -1);
}

// "16 MiB" for a whole number of mebibytes, else the bytes.
std::string size_text(std::uint64_t bytes) {
    constexpr std::uint64_t mebibyte = 1024 * 1024;
    if (bytes >= mebibyte && bytes % mebibyte == 0)
        return std::to_string(bytes / mebibyte) + " MiB";
    return std::to_string(bytes) + (bytes == 1 ? " byte" : " bytes");
}

}  // namespace

Expected<std::string> read_to_end(int fd, std::uint64_t max_size, std::size_t expected_size) {
    std::string bytes;
    bytes.reserve(static_cast<std::size_t>(std::min<std::uint64_t>(expected_size, max_size)));
    char chunk[1 << 16];
    for (;;) {
        std::uint64_t room = max_size - bytes.size();
        std::size_t wanted = room < sizeof chunk ? static_cast<std::size_t>(room) + 1 : sizeof chunk;
        ssize_t got = ::read(fd, chunk, wanted);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return Failure{std::strerror(errno)};
        if (got == 0)
            return bytes;
        if (static_cast<std::uint64_t>(got) > room)
            return Failure{"larger than " + size_text(max_size)};
        bytes.append(chunk, static_cast<std::size_t>(got));
    }
}

Expected<std::string> HostFile::read_all(const std::filesystem::path& path, std::uint64_t max_size) {
    constexpr const char* what = "cannot be read";
    auto opened = open_regular(path, O_RDONLY, 0);
    if (!opened)
        return Failure::on_file(path, what, opened.error());
    Descriptor file{*opened};
    struct stat info {};
    if (fstat(file.fd, &info) != 0)
        return Failure::on_file(path, what, errno);
    auto size = static_cast<std::uint64_t>(info.st_size);
    if (size > max_size)
        return Failure::on_file(path, what, "larger than " + size_text(max_size));
    // The size said at the open is no promise: the file may grow while it
    // is read, so the limit is kept on what arrives.
    auto bytes = read_to_end(file.fd, max_size, static_cast<std::size_t>(size));
    if (!bytes)
        return Failure::on_file(path, what, bytes.error());
    return bytes;
}

Expected<int> HostFile::open_outside(const std::filesystem::path& path) {
    auto opened = open_regular(path, O_RDONLY, 0);
    if (!opened)
        return Failure::on_file(path, "cannot be read", opened.error());
    return opened;
}

Expected<std::size_t> HostFile::write_all(const std::filesystem::path& path, std::string_view bytes) {
    constexpr const char* what = "cannot be written";
    Descriptor file{::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666)};
    if (file.fd < 0)
        return Failure::on_file(path, what, errno);
    std::size_t total = 0;
    while (total < bytes.size()) {
        ssize_t put = ::write(file.fd, bytes.data() + total, bytes.size() - total);
        if (put < 0 && errno == EINTR)
            continue;
        if (put < 0)
            return Failure::on_file(path, what, errno);
        total += static_cast<std::size_t>(put);
    }
    // A full disk on a network file system may only show at close.
    int fd = std::exchange(file.fd, -1);
    if (::close(fd) != 0)
        return Failure::on_file(path, what, errno);
    return total;
}

HostFile::~HostFile() { close(); }

bool HostFile::open(const std::filesystem::path& path, Mode mode) {
    close();
    bool writes = mode != Mode::Read;
    // Writers open for reading too: a read lock needs a readable descriptor.
    // A writer never follows a link: files of a device may come from
    // somebody else, and a link must not make a write land outside it.
    auto opened = open_regular(path, writes ? O_RDWR | O_CREAT | O_NOFOLLOW : O_RDONLY, 0600);
    if (!opened)
        return false;
    int fd = *opened;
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

namespace {

// Writes every byte of the pieces, as few calls as the system allows.
bool write_pieces(int fd, std::span<const std::span<const std::uint8_t>> pieces) {
    std::vector<iovec> vectors;
    vectors.reserve(pieces.size());
    for (auto piece : pieces)
        if (!piece.empty())
            vectors.push_back({const_cast<std::uint8_t*>(piece.data()), piece.size()});
    std::size_t next = 0;
    while (next < vectors.size()) {
        int count = static_cast<int>(std::min<std::size_t>(vectors.size() - next, IOV_MAX));
        ssize_t put = ::writev(fd, vectors.data() + next, count);
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0)
            return false;
        // Steps over what went out, leaving the rest of a piece cut short.
        auto left = static_cast<std::size_t>(put);
        while (next < vectors.size() && left >= vectors[next].iov_len)
            left -= vectors[next++].iov_len;
        if (left > 0) {
            vectors[next].iov_base = static_cast<std::uint8_t*>(vectors[next].iov_base) + left;
            vectors[next].iov_len -= left;
        }
    }
    return true;
}

// A rename reaches the disk with its folder.
void sync_folder(const std::filesystem::path& folder) {
    int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    fsync(fd);
    ::close(fd);
}

// The temporary name a replace gives its new file: the file's own name, a
// dot and six characters of mkostemp's alphabet.
bool is_temporary_of(const std::string& name, const std::string& file_name) {
    if (name.size() != file_name.size() + 7 || name.compare(0, file_name.size(), file_name) != 0 ||
        name[file_name.size()] != '.')
        return false;
    return std::all_of(name.begin() + static_cast<std::ptrdiff_t>(file_name.size()) + 1, name.end(),
                       [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; });
}

// A writer killed between making its new file and renaming it leaves the
// file behind. One that has not changed for longer than any save takes is
// such a leftover; a younger one may be another writer's work in progress.
void remove_stale_temporaries(const std::filesystem::path& path) {
    constexpr time_t stale_after_seconds = 600;
    std::filesystem::path folder = path.parent_path().empty() ? "." : path.parent_path();
    std::string file_name = path.filename().string();
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        std::string name = entry.path().filename().string();
        struct stat info {};
        if (!is_temporary_of(name, file_name) || ::lstat(entry.path().c_str(), &info) != 0 || !S_ISREG(info.st_mode))
            continue;
        if (time(nullptr) - info.st_mtime > stale_after_seconds)
            ::unlink(entry.path().c_str());
    }
}

}  // namespace

bool replace_file(const std::filesystem::path& path, std::span<const std::span<const std::uint8_t>> pieces) {
    // A name of its own for every writer: two processes saving at once
    // each rename a whole file, and the last one stays.
    remove_stale_temporaries(path);
    std::string temporary = path.string() + ".XXXXXX";
    int fd = mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0)
        return false;
    bool written = write_pieces(fd, pieces) && fsync(fd) == 0;
    written = ::close(fd) == 0 && written;
    if (!written || ::rename(temporary.c_str(), path.c_str()) != 0) {
        ::unlink(temporary.c_str());
        return false;
    }
    sync_folder(path.parent_path());
    return true;
}

}  // namespace parlex::platform
