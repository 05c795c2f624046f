// Starts the program on the real SDL window (under Xvfb) and checks that a
// frame went all the way through the window's renderer, so the real window
// path never rots behind the headless one.

#include <gtest/gtest.h>

#include <png.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

using namespace std::chrono_literals;

struct Image {
    int width = 0;
    int height = 0;
    std::vector<unsigned char> rgb;
};

bool read_png(const std::string& path, Image& image) {
    png_image png;
    std::memset(&png, 0, sizeof(png));
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&png, path.c_str()))
        return false;
    png.format = PNG_FORMAT_RGB;
    image.width = static_cast<int>(png.width);
    image.height = static_cast<int>(png.height);
    image.rgb.resize(PNG_IMAGE_SIZE(png));
    return png_image_finish_read(&png, nullptr, image.rgb.data(), 0, nullptr) != 0;
}

TEST(SdlWindowSmokeTest, AFrameReachesTheWindow) {
    ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "run under xvfb-run";
    char pattern[] = "/tmp/parlex-smoke-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    std::filesystem::path device = pattern;
    std::string dump = (device / "frame.png").string();

    std::vector<std::string> env_strings = {"PARLEX_DEVICE=" + device.string(), "PARLEX_BACKEND=sdl",
                                            "PARLEX_SCREEN=240x320@96", "PARLEX_SDL_FRAME_DUMP=" + dump};
    for (char** e = environ; *e; ++e)
        if (std::strncmp(*e, "PARLEX_", 7) != 0)
            env_strings.emplace_back(*e);
    std::vector<char*> env;
    for (auto& e : env_strings)
        env.push_back(e.data());
    env.push_back(nullptr);
    std::string binary = PARLEX_BINARY;
    char* argv[] = {binary.data(), nullptr};
    pid_t pid = 0;
    ASSERT_EQ(posix_spawn(&pid, argv[0], nullptr, nullptr, argv, env.data()), 0);

    Image image;
    auto deadline = std::chrono::steady_clock::now() + 30s;
    while (std::chrono::steady_clock::now() < deadline && !read_png(dump, image))
        std::this_thread::sleep_for(50ms);
    kill(pid, SIGTERM);
    int status = 0;
    waitpid(pid, &status, 0);

    ASSERT_EQ(image.width, 240) << "no frame was read back from the window";
    ASSERT_EQ(image.height, 320);
    // The first screen (the splash, or the list after it) came through: a
    // picture on its background, not one flat colour as a lost frame or a
    // blank window would be.
    std::size_t differing = 0;
    for (std::size_t i = 0; i + 2 < image.rgb.size(); i += 3)
        if (image.rgb[i] != image.rgb[0] || image.rgb[i + 1] != image.rgb[1] || image.rgb[i + 2] != image.rgb[2])
            ++differing;
    EXPECT_GT(differing, image.rgb.size() / 3 / 100) << "the frame is (almost) one colour";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a stop signal ends the program cleanly";
    std::filesystem::remove_all(device);
}

}  // namespace
