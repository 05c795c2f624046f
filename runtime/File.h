#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "platform/HostFile.h"
#include "runtime/DateTime.h"

namespace parlex {

enum class FileMode : int { Read = 0, Write = 1, Append = 2, ReadWrite = 3 };

// A byte file on the device, named by a device path with an optional
// macro. Write creates or truncates, append opens or creates and goes to
// the end, read-write opens or creates. Others may read a file while it is
// open, but not write it. A file that failed to open stays usable and
// inert: every operation returns 0 or false.
class File {
public:
    File() = default;
    File(std::u16string_view path, FileMode mode) { open(path, mode); }

    bool open(std::u16string_view path, FileMode mode);
    bool is_open() const { return m_file.is_open(); }
    std::uint32_t read(void* buffer, std::uint32_t count);
    std::uint32_t write(const void* buffer, std::uint32_t count);
    // Moves relative to the current position; the distance actually moved.
    std::int64_t skip(std::int64_t count);
    bool seek(std::uint32_t position);
    std::uint32_t position() const;
    // Low 32 bits of the size; 0 on failure.
    std::uint32_t size() const;
    void flush();
    void close() { m_file.close(); }

private:
    platform::HostFile m_file;
};

struct FileStatus {
    std::u16string path;
    std::int32_t attributes = -1;  // -1 when the file does not exist
    std::uint32_t size = 0;
    DateTime creation_time;
    DateTime last_write_time;
    int last_error = 0;
};

inline constexpr std::int32_t file_attribute_read_only = 0x01;
inline constexpr std::int32_t file_attribute_directory = 0x10;
inline constexpr std::int32_t file_attribute_normal = 0x80;

bool delete_file(std::u16string_view path);
// Writes the file anew as a whole from the pieces' bytes, without ever
// leaving a file that is partly old and partly new: a failure, or the
// process ending half-way, leaves the old file as it was.
bool replace_file(std::u16string_view path, std::span<const std::span<const std::uint8_t>> pieces);
FileStatus file_status(std::u16string_view path);
// Creates the directory and every missing parent, logging each attempt.
void create_directory(std::u16string_view path);

// The host path behind a device path (macros expanded).
std::string host_path_of(std::u16string_view path, bool for_writing);

}  // namespace parlex
