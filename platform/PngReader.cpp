#include "platform/PngReader.h"

#include <png.h>

#include <cstring>
#include <string>

namespace parlex::platform {

Expected<RgbaImage> read_png(const std::filesystem::path& path) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str()))
        return Failure{"cannot read the PNG " + path.string() + ": " + image.message};
    if (image.width == 0 || image.height == 0 || image.width > max_png_extent || image.height > max_png_extent) {
        png_image_free(&image);
        return Failure{"the PNG " + path.string() + " is empty or larger than " + std::to_string(max_png_extent) +
                       " pixels"};
    }
    image.format = PNG_FORMAT_RGBA;
    RgbaImage result;
    result.width = static_cast<int>(image.width);
    result.height = static_cast<int>(image.height);
    result.pixels.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, result.pixels.data(), 0, nullptr))
        return Failure{"cannot read the PNG " + path.string() + ": " + image.message};
    return result;
}

}  // namespace parlex::platform
