#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "graphics/Picture.h"

namespace parlex {

// Loads path + ".bmp" (a device path, macros allowed), a 16-bit bitmap whose
// values are taken as RGB565 as they stand. On success `bitmap` holds the
// pixels and the picture covers the whole bitmap as one repeating middle
// band; on failure the picture's size is (0, 0) and one line is logged.
Picture load_565(std::u16string_view path, std::shared_ptr<Bitmap>& bitmap);

// The same from the bytes of a file already read; `name` is the path
// without ".bmp" for the log line and the bitmap's name.
Picture decode_565(std::span<const std::uint8_t> file, std::u16string_view name, std::shared_ptr<Bitmap>& bitmap);

}  // namespace parlex
