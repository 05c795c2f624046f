#include "messaging/store/BackupSource.h"

#include <cerrno>
#include <algorithm>
#include <climits>
#include <cstring>
#include <unistd.h>

#include <zlib.h>

#include "platform/HostFile.h"

namespace parlex {

using platform::Expected;
using platform::Failure;

namespace {

// zlib's own buffer: large enough that a compressed file costs few reads.
constexpr unsigned zlib_buffer = 1u << 17;

}  // namespace

struct BackupSource::Stream {
    gzFile file = nullptr;
    ~Stream() {
        if (file)
            gzclose_r(file);
    }
};

BackupSource::BackupSource(std::string path, std::unique_ptr<Stream> stream, bool compressed)
    : m_path(std::move(path)), m_stream(std::move(stream)), m_compressed(compressed) {}

BackupSource::BackupSource(BackupSource&& other) noexcept = default;

BackupSource::~BackupSource() = default;

Expected<BackupSource> BackupSource::open(const std::string& path) {
    auto fd = platform::HostFile::open_outside(path);
    if (!fd)
        return Failure{fd.error()};
    auto stream = std::make_unique<Stream>();
    // zlib reads a file that is not compressed as it is.
    stream->file = gzdopen(*fd, "rb");
    if (!stream->file) {
        ::close(*fd);
        return Failure::on_file(path, "cannot be read", ENOMEM);
    }
    gzbuffer(stream->file, zlib_buffer);
    return BackupSource(path, std::move(stream), false);
}

Expected<std::size_t> BackupSource::read(char* buffer, std::size_t size) {
    unsigned wanted = static_cast<unsigned>(std::min<std::size_t>(size, INT_MAX));
    int got = gzread(m_stream->file, buffer, wanted);
    if (got < 0) {
        int code = 0;
        const char* reason = gzerror(m_stream->file, &code);
        return Failure::on_file(m_path, "cannot be read", code == Z_ERRNO ? std::strerror(errno) : reason);
    }
    // Whether the file is compressed shows once its first bytes are read.
    m_compressed = gzdirect(m_stream->file) == 0;
    // A cut-off compressed file reads as an end; zlib tells it apart.
    if (got == 0) {
        int code = 0;
        const char* reason = gzerror(m_stream->file, &code);
        if (code != Z_OK)
            return Failure::on_file(m_path, "cannot be read", reason);
    }
    return static_cast<std::size_t>(got);
}

}  // namespace parlex
