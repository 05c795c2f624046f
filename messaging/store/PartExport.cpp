/*
 * Copies a stored media part into a new file in a chosen folder, trying numbered names until an
 * exclusive create succeeds. The store streams the bytes through a callback into write_piece, and
 * OwnedFile closes the descriptor on every return.
 */
#include "messaging/store/PartExport.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

#include "messaging/store/SafePartName.h"
#include "messaging/store/SmsSession.h"

namespace parlex {

using platform::Expected;
using platform::Failure;

namespace {

// How many numbered names are tried before the folder counts as full.
constexpr int max_tries = 100;

// A descriptor closed when it goes out of scope.
class OwnedFile {
public:
    explicit OwnedFile(int fd) : m_fd(fd) {}
    ~OwnedFile() {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    OwnedFile(const OwnedFile&) = delete;
    OwnedFile& operator=(const OwnedFile&) = delete;
    int fd() const { return m_fd; }
    // Closes now, with the reason when the last writes did not reach the file.
    bool close() {
        int fd = m_fd;
        // m_fd becomes -1 first so the destructor does not close the descriptor again.
        m_fd = -1;
        return ::close(fd) == 0;
    }

private:
    int m_fd;
};

Expected<void> write_piece(int fd, const std::filesystem::path& path, std::span<const std::uint8_t> bytes) {
    while (!bytes.empty()) {
        ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR)
            continue;
        // A write of 0 bytes is reported as ENOSPC; partial writes go round again with the rest.
        if (written <= 0)
            return Failure::on_file(path, "cannot be written", written < 0 ? errno : ENOSPC);
        bytes = bytes.subspan(static_cast<std::size_t>(written));
    }
    return {};
}

}  // namespace

Expected<std::filesystem::path> export_part(SmsSession& session, const MessagePart& part,
                                            const std::filesystem::path& folder) {
    const std::string name = safe_part_name(part.name, part.content_type);
    for (int n = 1; n <= max_tries; ++n) {
        std::filesystem::path path = folder / (n == 1 ? name : numbered_part_name(name, n));
        OwnedFile file(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
        if (file.fd() < 0) {
            // Only an existing name moves on to the next number; any other failure ends the
            // export.
            if (errno == EEXIST)
                continue;
            return Failure::on_file(path, "cannot be created", errno);
        }
        auto copied = session.read_part(part.id, [&](std::span<const std::uint8_t> bytes) {
            return write_piece(file.fd(), path, bytes);
        });
        // close is checked because a failed close can mean written bytes never reached the file.
        if (copied && !file.close())
            copied = Failure::on_file(path, "cannot be written", errno);
        if (!copied) {
            std::error_code ignored;
            // The partial file is removed, ignoring any error from that, and the copy's failure is
            // returned.
            std::filesystem::remove(path, ignored);
            return Failure{copied.error()};
        }
        return path;
    }
    return Failure{folder.string() + ": holds " + std::to_string(max_tries) + " files of the name " + name};
}

}  // namespace parlex
