#pragma once

#include <filesystem>
#include <map>
#include <system_error>
#include <utility>

#include "platform/ScreenProfile.h"
#include "testkit/ProgramStage.h"

namespace parlex::bench {

// Devices with a seeded history (chats of messages), each started once so
// that its chat cache exists, then closed and kept as the original every
// measured run copies.
class SeededDevices {
public:
    explicit SeededDevices(platform::ScreenProfile screen) : m_screen(screen) {}
    ~SeededDevices() {
        std::error_code error;
        for (auto& [size, root] : m_roots)
            std::filesystem::remove_all(root, error);
    }
    SeededDevices(const SeededDevices&) = delete;
    SeededDevices& operator=(const SeededDevices&) = delete;

    const std::filesystem::path& with(int chats, int messages) {
        auto key = std::make_pair(chats, messages);
        auto found = m_roots.find(key);
        if (found != m_roots.end())
            return found->second;
        std::filesystem::path root;
        {
            testkit::ProgramStage stage(m_screen);
            stage.seed(chats, messages);
            stage.start();
            stage.run_for(600);
            stage.stop();
            stage.keep_directory();
            root = stage.root();
        }
        return m_roots[key] = root;
    }

private:
    platform::ScreenProfile m_screen;
    std::map<std::pair<int, int>, std::filesystem::path> m_roots;
};

}  // namespace parlex::bench
