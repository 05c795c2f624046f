#pragma once

#include <filesystem>
#include <string>

#include "platform/RgbaImage.h"
#include "platform/Surface.h"

namespace parlex::platform {

// Writes an RGB565 surface as an 8-bit RGB PNG file. False on any failure.
bool write_png(const Surface& surface, const std::string& host_path);
// Writes an RGBA picture as an 8-bit RGBA PNG file. False on any failure.
bool write_png(const RgbaImage& image, const std::filesystem::path& path);

}  // namespace parlex::platform
