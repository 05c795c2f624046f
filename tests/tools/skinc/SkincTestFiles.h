#pragma once

#include <filesystem>
#include <string>
#include <vector>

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

// What a run of the real parlex-skinc gave: its exit status and what it
// wrote to standard error.
struct ProgramRun {
    int status = -1;
    std::string errors;
};

// Runs parlex-skinc with the words in the folder, without a shell; its
// standard error goes to a file of the folder. Settings "NAME=VALUE" are
// added to its environment. A run that has not ended after a minute is
// ended and reported with status -1, as one ended by a signal is.
ProgramRun run_skinc(const TemporaryFolder& folder, std::vector<std::string> words,
                     const std::vector<std::string>& settings = {});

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
