/*
 * Decodes PNG data into 8-bit RGBA through libpng's simplified png_image interface. read_png loads
 * the file bytes under a size cap and passes them to decode_png, which reads the header, then
 * finish_read checks the size and decodes the pixels.
 */
#include "platform/PngReader.h"

#include <png.h>

#include <cstring>
#include <string>

#include "platform/HostFile.h"

namespace parlex::platform {

namespace {

// Reads the picture whose header the image holds, named for the messages.
Expected<RgbaImage> finish_read(png_image& image, const std::string& name) {
    // Checking before the buffer is sized keeps the allocation at most 16384 × 16384 × 4 bytes.
    // The header is freed here because no finish call will follow.
    if (image.width == 0 || image.height == 0 || image.width > max_png_extent || image.height > max_png_extent) {
        png_image_free(&image);
        return Failure{"the PNG " + name + " is empty or larger than " + std::to_string(max_png_extent) + " pixels"};
    }
    // Setting the format after the header is read makes libpng convert any colour type to RGBA, so
    // PNG_IMAGE_SIZE comes to width × height × 4 bytes.
    image.format = PNG_FORMAT_RGBA;
    RgbaImage result;
    result.width = static_cast<int>(image.width);
    result.height = static_cast<int>(image.height);
    result.pixels.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, result.pixels.data(), 0, nullptr))
        return Failure{"cannot read the PNG " + name + ": " + image.message};
    return result;
}

}  // namespace

Expected<RgbaImage> read_png(const std::filesystem::path& path) {
    // Through the one checked reader: only a regular file, within a limit.
    auto bytes = HostFile::read_all(path, max_png_file_size);
    if (!bytes)
        return Failure{"cannot read the PNG " + bytes.error()};
    return decode_png(*bytes, path.string());
}

Expected<RgbaImage> decode_png(std::string_view bytes, const std::string& name) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size()))
        return Failure{"cannot read the PNG " + name + ": " + image.message};
    return finish_read(image, name);
}

}  // namespace parlex::platform
