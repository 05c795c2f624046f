#pragma once

#include <string>

#include "platform/Surface.h"

namespace parlex::platform {

// Writes an RGB565 surface as an 8-bit RGB PNG file. False on any failure.
bool write_png(const Surface& surface, const std::string& host_path);

}  // namespace parlex::platform
