#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "platform/Platform.h"
#include "testkit/HostFiles.h"

namespace parlex::testing {

// A fresh device in a temporary directory on the headless backend with a
// virtual clock, removed again when the test ends. Its read-only data (the
// skins, languages and help) come from the folder given, when one is.
class TestDevice {
public:
    explicit TestDevice(platform::ScreenProfile screen = {}, const std::filesystem::path& data_dir = {});
    ~TestDevice();

    platform::Platform& platform() { return *m_platform; }
    platform::WindowSystem& windows() { return m_platform->windows(); }
    platform::HeadlessBackend& backend() { return *m_platform->headless(); }
    platform::VirtualClock& clock() { return *m_platform->virtual_clock(); }
    const std::filesystem::path& root() const { return m_root; }

    // Switches the diagnostic log on or off in the device registry.
    void set_log(bool on);
    // The log file's text (UTF-16LE without the byte-order mark), as UTF-8.
    std::string log_text() const;
    std::filesystem::path log_path() const { return m_root / "Temp" / "Parlex.exe.txt"; }

private:
    std::filesystem::path m_root;
    std::unique_ptr<platform::Platform> m_platform;
};

// The host-file helpers the benchmarks share, under the tests' own names.
using testkit::make_temp_dir;
using testkit::read_file;
using testkit::read_log;

}  // namespace parlex::testing
