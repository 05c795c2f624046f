#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/Expected.h"

namespace parlex {

// The bytes free for this user on the disk that holds the store, or the
// reason they cannot be told. An import asks before it puts a large part
// into the store; tests hand it a fixed amount instead of a full disk.
using FreeSpace = std::function<platform::Expected<std::uint64_t>()>;

// Asks the file system of the file (or folder) at path.
FreeSpace disk_free_space(std::string path);

// Room kept free beyond what a part needs: SQLite's journal and the
// indexes need pages of their own, and the rest of the system some disk.
inline constexpr std::uint64_t free_space_margin = 16ULL * 1024 * 1024;

// Whether a part of that many bytes fits: the part goes through the
// write-ahead log into the database, so it takes its room twice, and the
// margin stays free. The failure says what was asked and what was free.
platform::Expected<void> check_room_for_part(std::uint64_t bytes, const FreeSpace& free_space);

}  // namespace parlex
