/*
 * Streams a backup's XML into a file through one growing string buffer: markup, escaped attribute
 * values and base64 media are appended, and the buffer is written out whenever it reaches 64 KiB.
 * A failed write is remembered rather than reported at once, and finish returns it after the last
 * flush and the close.
 */
#include "messaging/store/BackupWriter.h"

#include <cerrno>
#include <fcntl.h>
#include <utility>
#include <unistd.h>

namespace parlex {

using platform::Expected;
using platform::Failure;

namespace {

constexpr std::size_t buffer_size = 1 << 16;

}  // namespace

Expected<BackupWriter> BackupWriter::create(const std::string& path) {
    // The mode 0666 is still reduced by the process umask; an existing file is truncated.
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0)
        return Failure::on_file(path, "cannot be written", errno);
    return BackupWriter(path, fd);
}

BackupWriter::BackupWriter(BackupWriter&& other) noexcept
    : m_path(std::move(other.m_path)),
      m_fd(std::exchange(other.m_fd, -1)),
      m_buffer(std::move(other.m_buffer)),
      m_encoder(other.m_encoder),
      m_error(other.m_error) {}

BackupWriter::~BackupWriter() {
    if (m_fd >= 0)
        ::close(m_fd);
}

void BackupWriter::flush() {
    std::size_t done = 0;
    // Partial writes are resumed from done and EINTR is retried; once an error is recorded,
    // nothing more is written, but the buffer is still cleared so it does not keep growing.
    while (m_error == 0 && done < m_buffer.size()) {
        ssize_t put = ::write(m_fd, m_buffer.data() + done, m_buffer.size() - done);
        if (put < 0 && errno == EINTR)
            continue;
        if (put < 0)
            m_error = errno;
        else
            done += static_cast<std::size_t>(put);
    }
    m_buffer.clear();
}

void BackupWriter::raw(std::string_view markup) {
    m_buffer.append(markup);
    if (m_buffer.size() >= buffer_size)
        flush();
}

void BackupWriter::escape(std::string_view value, std::string& out) {
    for (char c : value) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default:
            // Tab, line feed and carriage return are escaped too, so an XML reader's attribute
            // normalization cannot turn them into spaces: a tab becomes "&#9;".
            if (static_cast<unsigned char>(c) < 0x20) {
                out += "&#";
                out += std::to_string(static_cast<int>(c));
                out += ';';
            } else {
                out += c;
            }
        }
    }
}

void BackupWriter::attribute(std::string_view name, std::string_view value) {
    // Only the closing raw checks the size, so one attribute may carry the buffer past 64 KiB
    // before it is flushed.
    m_buffer += ' ';
    m_buffer.append(name);
    m_buffer += "=\"";
    escape(value, m_buffer);
    raw("\"");
}

void BackupWriter::open_value(std::string_view name) {
    m_buffer += ' ';
    m_buffer.append(name);
    raw("=\"");
}

void BackupWriter::base64(std::span<const std::uint8_t> bytes) {
    m_encoder.add(bytes, m_buffer);
    if (m_buffer.size() >= buffer_size)
        flush();
}

void BackupWriter::close_value() {
    m_encoder.finish(m_buffer);
    raw("\"");
}

Expected<void> BackupWriter::finish() {
    flush();
    // m_fd becomes -1 so the destructor does not close the file a second time.
    int fd = std::exchange(m_fd, -1);
    // A full disk on a network file system may only show at close.
    if (::close(fd) != 0 && m_error == 0)
        m_error = errno;
    if (m_error != 0)
        return Failure::on_file(m_path, "cannot be written", m_error);
    return {};
}

}  // namespace parlex
