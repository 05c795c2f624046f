#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "platform/Expected.h"
#include "platform/RgbaImage.h"

namespace parlex::platform {

// A PNG is at most this wide and high, like the bitmaps the skin loader
// accepts.
inline constexpr int max_png_extent = 16384;
// A PNG file holds at most this many bytes.
inline constexpr std::uint64_t max_png_file_size = 64 * 1024 * 1024;

// Reads a PNG of any colour type as RGBA. Fails with "cannot read the PNG
// PATH: " and libpng's reason, or for a picture that is empty or larger
// than max_png_extent.
Expected<RgbaImage> read_png(const std::filesystem::path& path);
// The same for a PNG held in memory, named in the messages as `name`.
Expected<RgbaImage> decode_png(std::string_view bytes, const std::string& name);

}  // namespace parlex::platform
