#include "tools/skinc/ArtImage.h"

#include <fcntl.h>
#include <png.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "platform/HostFile.h"
#include "tools/skinc/SvgSize.h"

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

// Descriptors closed on every way out.
struct Pipe {
    int ends[2] = {-1, -1};
    ~Pipe() {
        for (int fd : ends)
            if (fd >= 0)
                close(fd);
    }
    void close_end(int which) {
        close(ends[which]);
        ends[which] = -1;
    }
};

// The PNG that rsvg-convert draws of the SVG at the zoom, read from its
// standard output: no temporary file is made, so a compiler stopped
// half-way leaves nothing behind. The path follows "--", so that a name
// starting with a dash is never taken for an option, and the program
// reads nothing of the compiler's standard input.
Expected<std::string> rendered_png(const std::filesystem::path& path, int scale) {
    Pipe output;
    if (pipe2(output.ends, O_CLOEXEC) != 0)
        return platform::Failure{std::string("cannot make a pipe for rsvg-convert: ") + std::strerror(errno)};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, output.ends[1], STDOUT_FILENO);
    std::vector<std::string> args = {"rsvg-convert", "--zoom", std::to_string(scale), "--format", "png", "--",
                                     path.string()};
    std::vector<char*> argv;
    for (auto& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return platform::Failure{"cannot run rsvg-convert (install the Debian package librsvg2-bin)"};
    output.close_end(1);
    auto png = platform::read_to_end(output.ends[0], max_art_file_size);
    // A picture cut off for its size ends the program at its next write.
    output.close_end(0);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0)
        if (errno != EINTR)
            return platform::Failure{"rsvg-convert could not render " + path.string() + ": " + std::strerror(errno)};
    if (!png)
        return platform::Failure{"rsvg-convert's picture of " + path.string() + " cannot be read: " + png.error()};
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return platform::Failure{"rsvg-convert could not render " + path.string()};
    return png;
}

// Why art of this many pixels at the scale cannot be used, if it cannot:
// no screen shows more than the largest one holds.
std::optional<std::string> beyond_screens(const std::filesystem::path& path, double width, double height, int scale) {
    width = std::ceil(width);
    height = std::ceil(height);
    if (width <= max_art_extent && height <= max_art_extent)
        return std::nullopt;
    char size[64];
    std::snprintf(size, sizeof size, "%.0fx%.0f pixels", width, height);
    std::string at_scale = scale == 1 ? "" : " at scale " + std::to_string(scale);
    return "the art " + path.string() + " would be " + size + at_scale + ", larger than the largest screen (" +
           std::to_string(max_art_extent) + "x" + std::to_string(max_art_extent) + ")";
}

// The PNG in the bytes, named after the art file it comes from.
ArtResult<RgbaImage> decode_png(const std::string& bytes, const std::filesystem::path& path) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size()))
        return "cannot read the PNG " + path.string() + ": " + image.message;
    if (image.width == 0 || image.height == 0) {
        png_image_free(&image);
        return "the PNG " + path.string() + " is empty";
    }
    if (auto refusal = beyond_screens(path, image.width, image.height, 1)) {
        png_image_free(&image);
        return *refusal;
    }
    image.format = PNG_FORMAT_RGBA;
    RgbaImage result;
    result.width = static_cast<int>(image.width);
    result.height = static_cast<int>(image.height);
    result.pixels.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, result.pixels.data(), 0, nullptr))
        return "cannot read the PNG " + path.string() + ": " + image.message;
    return result;
}

// The SVG's size is read first, so that art too large for any screen is
// refused before anything is drawn.
ArtResult<RgbaImage> render_svg(const std::filesystem::path& path, int scale) {
    auto text = platform::HostFile::read_all(path, max_art_file_size);
    if (!text)
        return "cannot read the SVG " + text.error();
    auto size = svg_size(*text);
    if (!size)
        return "the SVG " + path.string() + " " + size.error();
    if (auto refusal = beyond_screens(path, size->width * scale, size->height * scale, scale))
        return *refusal;
    auto png = rendered_png(path, scale);
    if (!png)
        return png.error();
    return decode_png(*png, path);
}

}  // namespace

ArtResult<RgbaImage> read_png(const std::filesystem::path& path) {
    auto bytes = platform::HostFile::read_all(path, max_art_file_size);
    if (!bytes)
        return "cannot read the PNG " + bytes.error();
    return decode_png(*bytes, path);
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

ArtResult<RgbaImage> load_art(const std::filesystem::path& path, int scale) {
    std::string extension = lower_extension(path);
    if (extension == ".svg")
        return render_svg(path, scale);
    if (extension != ".png")
        return "art must be a .png or .svg file: " + path.string();
    if (scale == 1)
        return read_png(path);
    std::filesystem::path large = path.parent_path() / (path.stem().string() + "@2x.png");
    std::error_code ignored;
    if (std::filesystem::exists(large, ignored))
        return read_png(large);
    auto small = read_png(path);
    if (!small)
        return small.error();
    if (auto refusal = beyond_screens(path, small->width * 2, small->height * 2, 2))
        return *refusal;
    return doubled(*small);
}

}  // namespace parlex::skinc
