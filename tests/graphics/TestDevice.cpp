#include "tests/graphics/TestDevice.h"

#include "tests/support/TestDevice.h"

namespace parlex::test {

// One device serves the whole test program: fonts and caches stay warm
// between tests, as they do in the running program.
platform::Platform& device() {
    static auto* instance = new testing::TestDevice();  // lives for the test program
    return instance->platform();
}

void set_log(bool on) {
    device().registry().set(u"HKEY_CURRENT_USER\\Software\\Korva", u"Log", platform::RegistryValue::of_dword(on ? 1 : 0));
}

std::string log_text() {
    device();
    std::string path = (device().device().root() / "Temp" / "Parlex.exe.txt").string();
    std::string bytes = testing::read_file(path);
    std::string text;
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
        unsigned unit = static_cast<unsigned char>(bytes[i]) | (static_cast<unsigned char>(bytes[i + 1]) << 8);
        text.push_back(unit < 0x80 ? static_cast<char>(unit) : '?');
    }
    return text;
}

}  // namespace parlex::test
