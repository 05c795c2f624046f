/*
 * Writes PNG files in two ways and reports any failure as false. An RGB565 surface goes through
 * libpng's row-by-row writer, with each pixel widened to three 8-bit channels in a reused row
 * buffer. An RGBA picture goes through libpng's simplified one-call writer.
 */
#include "platform/PngWriter.h"

#include <png.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace parlex::platform {

namespace {

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

// Widens a 5- or 6-bit channel to 8 bits by repeating its top bits in the low ones, so both ends
// of the range reach 0 and 255: 31 gives 248 | 7 = 255, and 63 gives 252 | 3 = 255.
std::uint8_t expand5(unsigned v) { return static_cast<std::uint8_t>((v << 3) | (v >> 2)); }
std::uint8_t expand6(unsigned v) { return static_cast<std::uint8_t>((v << 2) | (v >> 4)); }

}  // namespace

bool write_png(const Surface& surface, const std::string& host_path) {
    if (surface.empty())
        return false;
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(host_path.c_str(), "wb"));
    if (!file)
        return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png)
        return false;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    std::vector<std::uint8_t> row(static_cast<std::size_t>(surface.width()) * 3);
    // libpng reports errors by jumping back here; the structures are freed, and the file is closed
    // by its holder when the function returns.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, file.get());
    png_set_IHDR(png, info, static_cast<png_uint_32>(surface.width()), static_cast<png_uint_32>(surface.height()),
                 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < surface.height(); ++y) {
        const std::uint16_t* source = surface.row(y);
        for (int x = 0; x < surface.width(); ++x) {
            unsigned p = source[x];
            // Red is the top five bits of each 16-bit pixel, green the middle six and blue the low
            // five.
            row[x * 3 + 0] = expand5(p >> 11);
            row[x * 3 + 1] = expand6((p >> 5) & 0x3F);
            row[x * 3 + 2] = expand5(p & 0x1F);
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return std::fflush(file.get()) == 0;
}

bool write_png(const RgbaImage& image, const std::filesystem::path& path) {
    png_image info;
    std::memset(&info, 0, sizeof info);
    info.version = PNG_IMAGE_VERSION;
    info.width = static_cast<png_uint_32>(image.width);
    info.height = static_cast<png_uint_32>(image.height);
    info.format = PNG_FORMAT_RGBA;
    return png_image_write_to_file(&info, path.c_str(), 0, image.pixels.data(), 0, nullptr) != 0;
}

}  // namespace parlex::platform
