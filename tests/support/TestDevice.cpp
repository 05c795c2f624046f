#include "tests/support/TestDevice.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "platform/Unicode.h"

namespace parlex::testing {

std::filesystem::path make_temp_dir(const std::string& stem) {
    std::string pattern = (std::filesystem::temp_directory_path() / (stem + "-XXXXXX")).string();
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("cannot make a temporary directory");
    return pattern;
}

std::string read_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TestDevice::TestDevice(platform::ScreenProfile screen, const std::filesystem::path& data_dir)
    : m_root(make_temp_dir("parlex-device")) {
    platform::PlatformOptions options = platform::PlatformOptions::virtual_headless(m_root, screen);
    if (!data_dir.empty())
        options.data_dir = data_dir;
    m_platform = std::make_unique<platform::Platform>(options);
    if (!m_platform->ok())
        throw std::runtime_error("cannot open the test device: " + m_platform->error());
}

TestDevice::~TestDevice() {
    m_platform.reset();
    std::error_code error;
    std::filesystem::remove_all(m_root, error);
}

void TestDevice::set_log(bool on) {
    m_platform->registry().set(u"HKEY_CURRENT_USER\\Software\\Korva", u"Log",
                               platform::RegistryValue::of_dword(on ? 1 : 0));
}

std::string TestDevice::log_text() const { return read_log(log_path()); }

std::string read_log(const std::filesystem::path& path) {
    std::string bytes = read_file(path);
    std::u16string text;
    for (std::size_t i = 2; i + 1 < bytes.size(); i += 2)
        text.push_back(static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                             (static_cast<unsigned char>(bytes[i + 1]) << 8)));
    return platform::utf16_to_utf8(text);
}

}  // namespace parlex::testing
