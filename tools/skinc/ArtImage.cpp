#include "tools/skinc/ArtImage.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

extern char** environ;

namespace parlex::skinc {

namespace {

std::string lower_extension(const std::filesystem::path& path) {
    std::string extension = path.extension().string();
    for (char& c : extension)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return extension;
}

// A temporary file that is removed when it goes out of scope.
class TemporaryFile {
public:
    TemporaryFile() {
        std::string pattern = (std::filesystem::temp_directory_path() / "parlex-skinc-XXXXXX.png").string();
        int fd = mkstemps(pattern.data(), 4);
        if (fd >= 0) {
            close(fd);
            m_path = pattern;
        }
    }
    ~TemporaryFile() {
        if (!m_path.empty()) {
            std::error_code ignored;
            std::filesystem::remove(m_path, ignored);
        }
    }
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;
    const std::filesystem::path& path() const { return m_path; }

private:
    std::filesystem::path m_path;
};

// Runs a program without a shell and waits for it; its exit status, or -1.
int run_program(std::vector<std::string> args) {
    std::vector<char*> argv;
    for (auto& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
        return -1;
    int status = 0;
    while (waitpid(pid, &status, 0) < 0)
        if (errno != EINTR)
            return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

Expected<RgbaImage> render_svg(const std::filesystem::path& path, int scale) {
    TemporaryFile output;
    if (output.path().empty())
        return Failure{"cannot make a temporary file for rendering the SVG"};
    int status = run_program({"rsvg-convert", "--zoom", std::to_string(scale), "--format", "png", "--output",
                              output.path().string(), path.string()});
    if (status < 0)
        return Failure{"cannot run rsvg-convert (install the Debian package librsvg2-bin)"};
    if (status != 0)
        return Failure{"rsvg-convert could not render " + path.string()};
    return platform::read_png(output.path());
}

}  // namespace

RgbaImage doubled(const RgbaImage& image) {
    RgbaImage result;
    result.width = image.width * 2;
    result.height = image.height * 2;
    result.pixels.resize(static_cast<std::size_t>(result.width) * static_cast<std::size_t>(result.height) * 4);
    for (int y = 0; y < result.height; ++y)
        for (int x = 0; x < result.width; ++x)
            std::memcpy(result.pixels.data() + (static_cast<std::size_t>(y) * static_cast<std::size_t>(result.width) +
                                                static_cast<std::size_t>(x)) * 4,
                        image.at(x / 2, y / 2), 4);
    return result;
}

Expected<RgbaImage> load_art(const std::filesystem::path& path, int scale) {
    std::string extension = lower_extension(path);
    if (extension == ".svg")
        return render_svg(path, scale);
    if (extension != ".png")
        return Failure{"art must be a .png or .svg file: " + path.string()};
    if (scale == 1)
        return platform::read_png(path);
    std::filesystem::path large = path.parent_path() / (path.stem().string() + "@2x.png");
    std::error_code ignored;
    if (std::filesystem::exists(large, ignored))
        return platform::read_png(large);
    auto small = platform::read_png(path);
    if (!small)
        return Failure{small.error()};
    if (small->width * 2 > max_art_extent || small->height * 2 > max_art_extent)
        return Failure{"the PNG " + path.string() + " is too large to double"};
    return doubled(*small);
}

}  // namespace parlex::skinc
