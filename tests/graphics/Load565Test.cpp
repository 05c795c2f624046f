/*
 * Tests decode_565 and load_565 on bitmap files built in memory by bmp_file: a 14-byte file header
 * and a 40-byte info header, an optional gap, then rows padded to 4 bytes. Cases cover row order,
 * padding and a gap before the pixels, a set of malformed files that must give an empty picture
 * and no bitmap, and loading through the device's file system with rejection messages checked in
 * the log.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <vector>

#include "graphics/Load565.h"
#include "runtime/File.h"
#include "tests/graphics/TestDevice.h"

namespace parlex {
namespace {

// Both writers store values little-endian, as the bitmap headers require.
void put16(std::vector<std::uint8_t>& bytes, std::size_t at, unsigned value) {
    bytes[at] = static_cast<std::uint8_t>(value);
    bytes[at + 1] = static_cast<std::uint8_t>(value >> 8);
}

void put32(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i)
        bytes[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(value >> (8 * i));
}

// A bitmap file whose file row i holds the values 1000 * i + column; rows
// are padded to 4 bytes with 0xEE bytes, and `gap` extra bytes lie between
// the headers and the pixels.
std::vector<std::uint8_t> bmp_file(int width, int height, unsigned bits = 16, std::size_t gap = 0) {
    int rows = height < 0 ? -height : height;
    // Rows are rounded up to a multiple of 32 bits; width 3 at 16 bits is 48 bits, so (48 + 31) /
    // 32 × 4 = 8 bytes.
    std::size_t stride = (static_cast<std::size_t>(bits) * static_cast<std::size_t>(width) + 31) / 32 * 4;
    std::size_t offset = 54 + gap;
    // Pixel values are written only for 16-bit files, so files of other depths keep the 0xEE
    // filler.
    std::vector<std::uint8_t> bytes(offset + stride * static_cast<std::size_t>(rows), 0xEE);
    bytes[0] = 'B';
    bytes[1] = 'M';
    put32(bytes, 2, static_cast<std::uint32_t>(bytes.size()));
    put32(bytes, 10, static_cast<std::uint32_t>(offset));
    put32(bytes, 14, 40);
    put32(bytes, 18, static_cast<std::uint32_t>(width));
    // A negative height marks a file stored top row first.
    put32(bytes, 22, static_cast<std::uint32_t>(height));
    put16(bytes, 26, 1);
    put16(bytes, 28, bits);
    put32(bytes, 30, 3);  // bit fields: the values are taken as they stand anyway
    for (int i = 0; i < rows; ++i)
        for (int x = 0; x < width && bits == 16; ++x)
            put16(bytes, offset + static_cast<std::size_t>(i) * stride + static_cast<std::size_t>(x) * 2,
                  static_cast<unsigned>(1000 * i + x));
    return bytes;
}

TEST(Load565Test, RowOrderAndPadding) {
    struct Case {
        int width, height;
        std::size_t gap;
    };
    // Width 3 rows are 6 bytes of pixels in 8-byte file rows.
    const Case cases[] = {{3, 3, 0}, {3, -3, 0}, {2, 2, 12}, {5, -1, 4}};
    for (const Case& c : cases) {
        std::shared_ptr<Bitmap> bitmap;
        auto bytes = bmp_file(c.width, c.height, 16, c.gap);
        Picture picture = decode_565(bytes, u"test", bitmap);
        int rows = c.height < 0 ? -c.height : c.height;
        ASSERT_TRUE(bitmap) << c.width << "x" << c.height;
        EXPECT_EQ(picture.size, (Size{c.width, rows}));
        // The picture refers to the same bitmap the out-parameter receives.
        EXPECT_EQ(picture.bitmap, bitmap);
        for (int y = 0; y < rows; ++y) {
            int file_row = c.height > 0 ? rows - 1 - y : y;  // bottom-up files store the last row first
            for (int x = 0; x < c.width; ++x)
                EXPECT_EQ(bitmap->surface().pixel(x, y), 1000 * file_row + x) << x << "," << y;
        }
    }
}

TEST(Load565Test, BrokenFilesGiveAnEmptyPicture) {
    auto complete = bmp_file(3, 3);
    // Expected failures: 24 and 8 bits per pixel, no bytes, a file cut to 60 bytes (6 bytes of the
    // 24 pixel bytes), zero width, zero height, and a 100000-wide row whose pixel data is
    // complete.
    std::vector<std::vector<std::uint8_t>> broken = {
        bmp_file(3, 3, 24),
        bmp_file(3, 3, 8),
        {},
        std::vector<std::uint8_t>(complete.begin(), complete.begin() + 60),  // short pixel data
        bmp_file(0, 3),
        bmp_file(3, 0),
        bmp_file(100000, 1),
    };
    for (std::size_t i = 0; i < broken.size(); ++i) {
        std::shared_ptr<Bitmap> bitmap;
        Picture picture = decode_565(broken[i], u"broken", bitmap);
        EXPECT_EQ(picture.size, (Size{0, 0})) << i;
        EXPECT_TRUE(picture.empty()) << i;
        EXPECT_FALSE(bitmap) << i;
    }
}

TEST(Load565Test, LoadsFromTheDeviceAndLogsRejections) {
    test::device();
    auto write = [](std::u16string_view path, const std::vector<std::uint8_t>& bytes) {
        // Files are written under backslash paths with .bmp, while load_565 is given forward
        // slashes and no extension, so it must map one to the other.
        std::ofstream(host_path_of(path, true), std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    };
    write(u"\\Temp\\good.bmp", bmp_file(3, 3));
    write(u"\\Temp\\deep.bmp", bmp_file(3, 3, 24));
    test::set_log(true);
    std::shared_ptr<Bitmap> good;
    Picture picture = load_565(u"/Temp/good", good);
    ASSERT_TRUE(good);
    EXPECT_EQ(picture.size, (Size{3, 3}));
    EXPECT_EQ(good->name(), u"/Temp/good");
    // The file is bottom-up, so picture row 0 is file row 2, and column 2 holds 2000 + 2.
    EXPECT_EQ(good->surface().pixel(2, 0), 2002);

    std::shared_ptr<Bitmap> deep;
    EXPECT_TRUE(load_565(u"/Temp/deep", deep).empty());
    std::shared_ptr<Bitmap> missing;
    EXPECT_TRUE(load_565(u"/Temp/missing", missing).empty());
    std::string log = test::log_text();
    test::set_log(false);
    EXPECT_NE(log.find("load_565 /Temp/deep is not 16bit bitmap\n"), std::string::npos) << log;
    // A file that cannot be found logs the same message as one of the wrong depth.
    EXPECT_NE(log.find("load_565 /Temp/missing is not 16bit bitmap\n"), std::string::npos) << log;
}

}  // namespace
}  // namespace parlex
