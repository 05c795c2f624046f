/*
 * Builds a platform on the virtual headless backend inside a fresh temporary directory, with the
 * data folder replaced only when one is given. Teardown goes in reverse order: first the platform,
 * then the directory tree.
 */
#include "tests/support/TestDevice.h"

#include <stdexcept>

namespace parlex::testing {

TestDevice::TestDevice(platform::ScreenProfile screen, const std::filesystem::path& data_dir)
    : m_root(make_temp_dir("parlex-device")) {
    platform::PlatformOptions options = platform::PlatformOptions::virtual_headless(m_root, screen);
    // An empty path keeps the data folder that virtual_headless chose.
    if (!data_dir.empty())
        options.data_dir = data_dir;
    auto platform = platform::Platform::open(options);
    if (!platform)
        throw std::runtime_error("cannot open the test device: " + platform.error());
    m_platform = std::move(*platform);
}

TestDevice::~TestDevice() {
    // The platform is released before its root is removed; the error_code overload keeps a failed
    // removal from throwing out of the destructor.
    m_platform.reset();
    std::error_code error;
    std::filesystem::remove_all(m_root, error);
}

void TestDevice::set_log(bool on) {
    m_platform->registry().set(u"HKEY_CURRENT_USER\\Software\\Korva", u"Log",
                               platform::RegistryValue::of_dword(on ? 1 : 0));
}

std::string TestDevice::log_text() const { return read_log(log_path()); }

}  // namespace parlex::testing
