/*
 * Reads a little-endian BMP file and turns its 16-bit pixel rows into a memory surface held by a
 * Picture. load_565 reads the whole file into memory and passes the bytes to decode_565.
 * decode_565 checks the header fields and the file length, copies each row to its place, flipping
 * bottom-up files, and builds guides that span the whole bitmap. Every failure logs one line and
 * returns an empty Picture.
 */
#include "graphics/Load565.h"

#include <cstring>
#include <vector>

#include "graphics/BitmapDensity.h"
#include "runtime/File.h"
#include "runtime/Log.h"

namespace parlex {

namespace {

constexpr std::size_t file_header_size = 14;
constexpr std::size_t info_header_size = 40;
constexpr std::size_t headers_size = file_header_size + info_header_size;
// Skin bitmaps are a few hundred pixels on a side; a larger header is
// damage, and refusing it keeps a broken file from asking for gigabytes.
constexpr std::int64_t max_extent = 16384;

std::uint32_t read_u32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

std::uint16_t read_u16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }

Picture fail(std::u16string_view name) {
    log_stream() << "load_565 " << name << " is not 16bit bitmap\n";
    return Picture{};
}

bool read_device_file(std::u16string_view path, std::vector<std::uint8_t>& bytes) {
    File file(path, FileMode::Read);
    if (!file.is_open())
        return false;
    std::uint32_t size = file.size();
    // Files over 1 GiB are refused before the buffer is sized.
    if (size > (std::uint32_t{1} << 30))
        return false;
    bytes.resize(size);
    // An empty file succeeds without a read; decode_565 then rejects it as shorter than the
    // headers.
    return size == 0 || file.read(bytes.data(), size) == size;
}

}  // namespace

Picture decode_565(std::span<const std::uint8_t> file, std::u16string_view name, std::shared_ptr<Bitmap>& bitmap) {
    if (file.size() < headers_size)
        return fail(name);
    const std::uint8_t* info = file.data() + file_header_size;
    // Bytes 10 to 13 of the file header give where the pixel data starts.
    std::uint32_t data_offset = read_u32(file.data() + 10);
    auto width = static_cast<std::int32_t>(read_u32(info + 4));
    auto height = static_cast<std::int32_t>(read_u32(info + 8));
    std::uint16_t bit_count = read_u16(info + 14);
    // A negative height means the rows are stored top-down. The row count is its magnitude, taken
    // in 64 bits so the most negative height cannot overflow.
    std::int64_t rows = height < 0 ? -static_cast<std::int64_t>(height) : height;
    if (bit_count != 16 || width <= 0 || rows == 0 || width > max_extent || rows > max_extent)
        return fail(name);
    // Pixels never start inside the headers: reading moves forward only.
    std::size_t offset = data_offset > headers_size ? data_offset : headers_size;
    // Each row is padded to whole 4-byte words: a width of 3 needs 48 bits, so (48 + 31) / 32 * 4
    // = 8 bytes, of which 6 are pixels.
    std::size_t stride = (16 * static_cast<std::size_t>(width) + 31) / 32 * 4;
    std::size_t row_bytes = static_cast<std::size_t>(width) * 2;
    // The last row's padding may be missing; its pixels may not.
    std::size_t needed = offset + (static_cast<std::size_t>(rows) - 1) * stride + row_bytes;
    if (file.size() < needed)
        return fail(name);
    platform::Surface surface = platform::Surface::create_memory(width, static_cast<int>(rows));
    if (surface.empty())
        return fail(name);
    for (int i = 0; i < static_cast<int>(rows); ++i) {
        // With a positive height the first stored row is the bottom one: with 4 rows, stored row 0
        // goes to surface row 3.
        int target = height > 0 ? static_cast<int>(rows) - 1 - i : i;
        std::memcpy(surface.row(target), file.data() + offset + static_cast<std::size_t>(i) * stride, row_bytes);
    }
    Picture picture;
    picture.size = Size{width, static_cast<int>(rows)};
    picture.guides = GuidePoints{Point{0, 0}, Point{0, 0}, Point{width, static_cast<int>(rows)},
                                 Point{width, static_cast<int>(rows)}};
    // Bytes 24 to 27 of the info header hold the horizontal resolution, which density_shift_of
    // turns into the bitmap's density.
    int density = density_shift_of(read_u32(info + 24));
    bitmap = std::make_shared<Bitmap>(std::u16string(name), std::move(surface), density);
    picture.bitmap = bitmap;
    return picture;
}

Picture load_565(std::u16string_view path, std::shared_ptr<Bitmap>& bitmap) {
    std::vector<std::uint8_t> bytes;
    std::u16string file_path = std::u16string(path) + u".bmp";
    if (!read_device_file(file_path, bytes))
        return fail(path);
    return decode_565(bytes, path, bitmap);
}

}  // namespace parlex
