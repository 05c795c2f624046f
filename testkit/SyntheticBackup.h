#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

namespace parlex::testkit {

// The synthetic history of the import benchmarks and tests: messages spread over a
// thousand chats, alternately received and sent, a minute apart.
inline constexpr int backup_chats = 1000;

// One message of the history, as both a backup file and a peer hold it.
struct BackupRow {
    bool received = true;
    std::string address;
    std::int64_t date_ms = 0;
    std::string body;
};

BackupRow backup_row(int i);

// Writes a backup in the form the phone writes it, with every attribute
// it writes: `messages` records of which `mms` (spread evenly) are MMS
// with a text part and a media part of `media_bytes` bytes. Kept when the
// file is there already.
void write_backup(const std::filesystem::path& path, int messages, int mms = 0, std::size_t media_bytes = 0);

}  // namespace parlex::testkit
