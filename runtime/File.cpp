/*
 * Opens device paths as files on the host. Each path is first mapped to a host path by the
 * platform's device, and an empty host path means failure. File wraps a HostFile, guards each call
 * with is_open, and clamps negative or wide results into 32-bit unsigned values. Deleting, status
 * and directory creation use POSIX calls on the host path.
 */
#include "runtime/File.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/Platform.h"
#include "runtime/Log.h"
#include "runtime/Paths.h"

namespace parlex {

namespace {

// ReadWrite and any value outside the enum both map to ReadWrite.
platform::HostFile::Mode host_mode(FileMode mode) {
    switch (mode) {
    case FileMode::Read: return platform::HostFile::Mode::Read;
    case FileMode::Write: return platform::HostFile::Mode::Write;
    case FileMode::Append: return platform::HostFile::Mode::Append;
    default: return platform::HostFile::Mode::ReadWrite;
    }
}

DateTime from_timespec(const timespec& time) {
    DateTime record;
    // Seconds times 10^7 plus nanoseconds/100 (truncated), shifted by the 1970 file time. For
    // example, tv_sec 0 and tv_nsec 199 give unix_epoch_file_time + 1.
    std::uint64_t ticks = DateTime::unix_epoch_file_time + static_cast<std::uint64_t>(time.tv_sec) * 10000000ULL +
                          static_cast<std::uint64_t>(time.tv_nsec / 100);
    record.from_file_time(ticks);
    return record;
}

using Access = platform::DeviceDirectory::Access;

// With no platform instance the result is empty. Every caller treats an empty string as failure.
std::string host_path_for(std::u16string_view path, Access access) {
    if (!platform::Platform::exists())
        return {};
    return platform::Platform::instance().device().host_path(expand_path(path), access).string();
}

}  // namespace

// Write access is asked for whenever for_writing is set; delete_file and replace_file ask for
// Replace instead.
std::string host_path_of(std::u16string_view path, bool for_writing) {
    return host_path_for(path, for_writing ? Access::Write : Access::Read);
}

bool File::open(std::u16string_view path, FileMode mode) {
    // Append and ReadWrite count as writing, like Write.
    std::string host = host_path_of(path, mode != FileMode::Read);
    // A failed lookup also closes any file already open, leaving the object inert.
    if (host.empty()) {
        m_file.close();
        return false;
    }
    return m_file.open(host, host_mode(mode));
}

std::uint32_t File::read(void* buffer, std::uint32_t count) {
    if (count == 0 || !is_open())
        return 0;
    return static_cast<std::uint32_t>(m_file.read(buffer, count));
}

std::uint32_t File::write(const void* buffer, std::uint32_t count) {
    if (count == 0 || !is_open())
        return 0;
    return static_cast<std::uint32_t>(m_file.write(buffer, count));
}

// The result is the real change in position, so it may differ from count when the host seek lands
// elsewhere. It is 0 when either position is unknown.
std::int64_t File::skip(std::int64_t count) {
    if (!is_open())
        return 0;
    std::int64_t old_position = m_file.position();
    if (old_position < 0)
        return 0;
    std::int64_t new_position = m_file.seek_by(count);
    if (new_position < 0)
        return 0;
    return new_position - old_position;
}

bool File::seek(std::uint32_t position) { return is_open() && m_file.seek_to(position) >= 0; }

std::uint32_t File::position() const {
    // A negative host result (error) becomes 0, and positions past 32 bits are truncated.
    std::int64_t at = is_open() ? m_file.position() : 0;
    return at < 0 ? 0 : static_cast<std::uint32_t>(at);
}

std::uint32_t File::size() const {
    std::int64_t bytes = is_open() ? m_file.size() : 0;
    return bytes < 0 ? 0 : static_cast<std::uint32_t>(bytes);
}

void File::flush() {
    if (is_open())
        m_file.flush();
}

bool delete_file(std::u16string_view path) {
    std::string host = host_path_for(path, Access::Replace);
    return !host.empty() && ::unlink(host.c_str()) == 0;
}

bool replace_file(std::u16string_view path, std::span<const std::span<const std::uint8_t>> pieces) {
    std::string host = host_path_for(path, Access::Replace);
    return !host.empty() && platform::replace_file(host, pieces);
}

FileStatus file_status(std::u16string_view path) {
    FileStatus status;
    status.path = std::u16string(path);
    std::u16string trimmed(path);
    // One trailing separator is dropped, so "\\Data\\" is looked up as the folder itself.
    if (!trimmed.empty() && (trimmed.back() == u'\\' || trimmed.back() == u'/'))
        trimmed.pop_back();
    std::string host = host_path_of(trimmed, false);
    struct stat info {};
    if (host.empty() || ::stat(host.c_str(), &info) != 0) {
        // In both failure cases attributes stays -1. With no host path, last_error is ENOENT.
        status.last_error = host.empty() ? ENOENT : errno;
        return status;
    }
    status.attributes = S_ISDIR(info.st_mode) ? file_attribute_directory : file_attribute_normal;
    // Read-only means this process may not write the file, as judged by access().
    if (::access(host.c_str(), W_OK) != 0)
        status.attributes |= file_attribute_read_only;
    status.size = static_cast<std::uint32_t>(info.st_size);
    // Linux keeps no creation time in stat; the status change time stands in.
    status.creation_time = from_timespec(info.st_ctim);
    status.last_write_time = from_timespec(info.st_mtim);
    status.last_error = 0;
    return status;
}

// Parents are created first by recursion. For example, "\\a\\b\\" trims to "\\a\\b", recurses on
// "\\a\\", and stops at "\\a" because the cut there is at 0.
void create_directory(std::u16string_view path) {
    if (path.empty())
        return;
    std::u16string without_trailing(path);
    if (without_trailing.back() == u'\\' || without_trailing.back() == u'/')
        without_trailing.pop_back();
    std::size_t cut = without_trailing.find_last_of(u"\\/");
    if (cut != std::u16string::npos && cut > 0)
        create_directory(std::u16string_view(without_trailing).substr(0, cut + 1));
    std::string host = host_path_of(without_trailing, true);
    // A directory that already exists makes mkdir fail, so it is logged with result=0.
    bool created = !host.empty() && ::mkdir(host.c_str(), 0700) == 0;
    log_stream() << "CreateDirectoryW {" << path << "} result=" << created << "\n";
}

}  // namespace parlex
