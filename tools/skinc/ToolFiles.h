#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/Expected.h"

namespace parlex::skinc {

using platform::Expected;

// Skins are a few hundred kilobytes; a larger file is not one of ours.
inline constexpr std::uintmax_t max_skin_file_size = 64 * 1024 * 1024;

// The whole host file, refused when it is not a regular file, holds more
// than max_size bytes or cannot be read completely; the reason says which.
Expected<std::vector<std::uint8_t>, std::string> read_host_file(const std::filesystem::path& path,
                                                                std::uintmax_t max_size);

// Writes the bytes under a temporary name beside the file and then renames
// it into place, so the file is either the old one or the new one, never
// half written.
Expected<bool, std::string> replace_host_file(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes);

}  // namespace parlex::skinc
