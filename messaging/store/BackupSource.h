#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "platform/Expected.h"

namespace parlex {

// The bytes of a backup file in pieces, as they come: a gzip-compressed
// file (".xml.gz") is inflated on the way through zlib, any other file is
// read as it is. Only one piece is held at a time, so a file of gigabytes
// costs no more memory than a small one.
class BackupSource {
public:
    // The opened file, or "PATH: cannot be read: " and the reason.
    static platform::Expected<BackupSource> open(const std::string& path);
    ~BackupSource();
    BackupSource(BackupSource&& other) noexcept;
    BackupSource& operator=(BackupSource&&) = delete;
    BackupSource(const BackupSource&) = delete;

    // Up to size bytes into buffer: how many, 0 at the end of the file, or
    // why the file cannot be read (a damaged or cut-off compressed file).
    platform::Expected<std::size_t> read(char* buffer, std::size_t size);
    // Whether the file is compressed, for the summaries that tell.
    bool compressed() const { return m_compressed; }
    const std::string& path() const { return m_path; }

private:
    struct Stream;
    BackupSource(std::string path, std::unique_ptr<Stream> stream, bool compressed);

    std::string m_path;
    std::unique_ptr<Stream> m_stream;
    bool m_compressed = false;
};

}  // namespace parlex
