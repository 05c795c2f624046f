#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "messaging/store/Base64.h"
#include "platform/Expected.h"

namespace parlex {

// Writes a backup's XML to a file as it goes, through a small buffer: an
// export of gigabytes of media holds no more than one piece of it.
class BackupWriter {
public:
    // Creates or truncates the file; "PATH: cannot be written: reason".
    static platform::Expected<BackupWriter> create(const std::string& path);
    ~BackupWriter();
    BackupWriter(BackupWriter&& other) noexcept;
    BackupWriter& operator=(BackupWriter&&) = delete;
    BackupWriter(const BackupWriter&) = delete;

    // Markup as it is.
    void raw(std::string_view markup);
    // ` name="value"`, the value escaped.
    void attribute(std::string_view name, std::string_view value);
    // ` name="` and the bytes in base64, in pieces, then close_value.
    void open_value(std::string_view name);
    void base64(std::span<const std::uint8_t> bytes);
    void close_value();

    // Writes what is left and closes the file; the first failure of any
    // write, or of the close.
    platform::Expected<void> finish();

    // The value as it stands between quotes: &, <, >, " and control
    // characters as references.
    static void escape(std::string_view value, std::string& out);

private:
    BackupWriter(std::string path, int fd) : m_path(std::move(path)), m_fd(fd) {}
    void flush();

    std::string m_path;
    int m_fd = -1;
    std::string m_buffer;
    base64::Encoder m_encoder;
    int m_error = 0;  // errno of the first failed write
};

}  // namespace parlex
