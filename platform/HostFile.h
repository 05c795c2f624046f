#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>

#include "platform/Expected.h"

namespace parlex::platform {

// A host file opened with the handheld's sharing rule: while a file is
// open, others may open it to read but not to write. The rule is kept with
// advisory record locks, so it holds between processes of this program.
//
// Only regular files are opened. A FIFO, a device or a socket put where a
// file is expected could block an open or a read for ever, or never end;
// such a name is refused at once, whoever named it.
class HostFile {
public:
    enum class Mode { Read, Write, Append, ReadWrite };

    HostFile() = default;
    ~HostFile();
    HostFile(const HostFile&) = delete;
    HostFile& operator=(const HostFile&) = delete;

    // Write truncates only once the sharing rule allows the open, so a file
    // held by someone else is never emptied. False for anything but a
    // regular file.
    bool open(const std::filesystem::path& path, Mode mode);
    void close();
    bool is_open() const { return m_fd >= 0; }

    std::int64_t read(void* buffer, std::int64_t count);
    std::int64_t write(const void* buffer, std::int64_t count);
    // Absolute and relative positioning; the new offset, or -1 on failure.
    std::int64_t seek_to(std::int64_t offset);
    std::int64_t seek_by(std::int64_t distance);
    std::int64_t position() const;
    std::int64_t size() const;
    bool flush();

    // A whole outside file (an import, a vCard file, a skin source), or why
    // it cannot be read: "PATH: cannot be read: " and the system's reason
    // (no such file, permission denied, is a directory), "not a regular
    // file", or "larger than 16 MiB" when it holds more than max_size
    // bytes. The limit holds while reading, so a file that grows as it is
    // read is cut off at max_size + 1 bytes. Outside files are read
    // without the sharing rule, as any other program would read them.
    static Expected<std::string> read_all(const std::filesystem::path& path,
                                          std::uint64_t max_size = UINT64_MAX);
    // An outside file opened for reading in pieces (a backup too large to
    // hold), with read_all's checks and reasons; the descriptor is the
    // caller's to close.
    static Expected<int> open_outside(const std::filesystem::path& path);
    // Creates or truncates the file and writes the bytes; the count
    // written, or "PATH: cannot be written: " and the system's reason (no
    // space left, is a directory).
    static Expected<std::size_t> write_all(const std::filesystem::path& path, std::string_view bytes);

private:
    int m_fd = -1;
};

// Everything a descriptor gives until its end (another program's output
// through a pipe), or the reason it cannot: the system's, or "larger than
// 16 MiB" as soon as more than max_size bytes arrive. expected_size is
// room made beforehand.
Expected<std::string> read_to_end(int fd, std::uint64_t max_size, std::size_t expected_size = 0);

// Replaces the file at path as a whole with the pieces' bytes, one after
// another. The bytes go to a new file in the same folder, which reaches the
// disk before it is renamed over the old file; the folder is then flushed
// too. Whoever opens the path, and whatever stops this process, finds the
// old file or the new one, never a mix of both. On any failure the old file
// stays as it was and the new one is removed. A symbolic link at the path
// is itself replaced, never followed.
bool replace_file(const std::filesystem::path& path, std::span<const std::span<const std::uint8_t>> pieces);

}  // namespace parlex::platform
