// Starts the program on the real SDL window (under Xvfb) and checks that a
// frame went all the way through the window's renderer, so the real window
// path never rots behind the headless one.

#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "platform/PngReader.h"

extern char** environ;

namespace {

using namespace std::chrono_literals;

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

    auto deadline = std::chrono::steady_clock::now() + 30s;
    auto frame = parlex::platform::read_png(dump);
    while (!frame && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(50ms);
        frame = parlex::platform::read_png(dump);
    }
    kill(pid, SIGTERM);
    int status = 0;
    waitpid(pid, &status, 0);

    const parlex::platform::RgbaImage image = frame ? *frame : parlex::platform::RgbaImage{};
    ASSERT_EQ(image.width, 240) << "no frame was read back from the window";
    ASSERT_EQ(image.height, 320);
    // The first screen (the splash, or the list after it) came through: a
    // picture on its background, not one flat colour as a lost frame or a
    // blank window would be.
    std::size_t differing = 0;
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
            if (!std::equal(image.at(x, y), image.at(x, y) + 3, image.at(0, 0)))
                ++differing;
    EXPECT_GT(differing, image.pixels.size() / 4 / 100) << "the frame is (almost) one colour";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a stop signal ends the program cleanly";
    std::filesystem::remove_all(device);
}

}  // namespace
