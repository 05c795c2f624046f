#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/Expected.h"
#include "platform/ScreenProfile.h"

namespace parlex::skinc {

using platform::Expected;

// Art as the designer made it: 8-bit red, green, blue and straight
// (not pre-multiplied) alpha per pixel, rows top first.
struct RgbaImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;  // width * height * 4

    const std::uint8_t* at(int x, int y) const {
        return pixels.data() + (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 4;
    }
};

template <typename T>
using ArtResult = Expected<T, std::string>;

// Art is at most this wide and high (after scaling): a picture larger than
// the largest screen would never be seen whole.
inline constexpr int max_art_extent = platform::ScreenProfile::max_extent;

// An art file holds at most this many bytes; more is not a picture of a
// skin.
inline constexpr std::uintmax_t max_art_file_size = 64 * 1024 * 1024;

ArtResult<RgbaImage> read_png(const std::filesystem::path& path);
bool write_png(const RgbaImage& image, const std::filesystem::path& path);

// Reads the art of a picture at the given scale (1 or 2). An SVG is
// rendered by rsvg-convert at that zoom, so both densities are sharp. A PNG
// at scale 2 is taken from "<name>@2x.png" beside it when that exists, and
// otherwise made by doubling every pixel. Art larger than max_art_extent at
// the scale is refused, an SVG before it is drawn.
ArtResult<RgbaImage> load_art(const std::filesystem::path& path, int scale);

// Every pixel doubled in both directions.
RgbaImage doubled(const RgbaImage& image);

}  // namespace parlex::skinc
