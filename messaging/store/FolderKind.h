#pragma once

#include <array>
#include <cstdint>

namespace parlex {

// The four folders of the SMS store the program works with. The number is
// stored in message records and in the chat cache file.
enum class FolderKind : std::int32_t { Inbox = 0, Sent = 1, Drafts = 2, Outbox = 3 };

inline constexpr int folder_count = 4;
inline constexpr std::array<FolderKind, folder_count> all_folders = {FolderKind::Inbox, FolderKind::Sent,
                                                                    FolderKind::Drafts, FolderKind::Outbox};
inline constexpr int folder_index(FolderKind kind) { return static_cast<int>(kind); }

}  // namespace parlex
