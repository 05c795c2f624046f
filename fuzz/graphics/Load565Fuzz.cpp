// Skin bitmaps come from skin folders anyone can edit: any bytes must
// decode to a picture of the size the header gives, or be refused with an
// empty picture, never crash.

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <span>

#include "graphics/Load565.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::shared_ptr<parlex::Bitmap> bitmap;
    parlex::Picture picture = parlex::decode_565(std::span<const std::uint8_t>(data, size), u"fuzz", bitmap);
    if (picture.empty()) {
        if (picture.size.width != 0 || picture.size.height != 0)
            std::abort();
        return 0;
    }
    if (!bitmap || picture.bitmap != bitmap || size < 54)
        std::abort();
    auto width = static_cast<std::int32_t>(data[18] | (data[19] << 8) | (data[20] << 16) |
                                           (static_cast<std::uint32_t>(data[21]) << 24));
    if (picture.size.width != width)
        std::abort();
    return 0;
}
