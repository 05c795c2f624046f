#pragma once

#include <filesystem>

#include "platform/Expected.h"
#include "platform/RgbaImage.h"

namespace parlex::platform {

// A PNG is at most this wide and high, like the bitmaps the skin loader
// accepts.
inline constexpr int max_png_extent = 16384;

// Reads a PNG of any colour type as RGBA. Fails with "cannot read the PNG
// PATH: " and libpng's reason, or for a picture that is empty or larger
// than max_png_extent.
Expected<RgbaImage> read_png(const std::filesystem::path& path);

}  // namespace parlex::platform
