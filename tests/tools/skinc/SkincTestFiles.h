#pragma once

#include <filesystem>
#include <string>

#include "tools/skinc/ArtImage.h"

namespace parlex::testing {

// A fresh temporary folder, removed with everything in it at the end of
// the test.
class TemporaryFolder {
public:
    TemporaryFolder();
    ~TemporaryFolder();
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;

    const std::filesystem::path& path() const { return m_path; }
    std::filesystem::path operator/(const std::string& name) const { return m_path / name; }
    // Writes the text to a file of the folder and returns its path.
    std::filesystem::path write(const std::string& name, const std::string& text) const;

private:
    std::filesystem::path m_path;
};

// An RGBA image of width x height with every pixel set by the function of
// (x, y) returning {r, g, b, a}.
template <typename F>
skinc::RgbaImage make_rgba(int width, int height, F pixel) {
    skinc::RgbaImage image{width, height, {}};
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (std::uint8_t channel : pixel(x, y))
                image.pixels.push_back(channel);
    return image;
}

}  // namespace parlex::testing
