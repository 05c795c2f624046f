#include "tests/graphics/TestDevice.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "runtime/File.h"
#include "runtime/Paths.h"
#include "runtime/RegistryAccess.h"

namespace parlex::test {

platform::Platform& device() {
    static platform::Platform* instance = [] {
        std::string pattern = (std::filesystem::temp_directory_path() / "parlex-graphics-XXXXXX").string();
        const char* root = mkdtemp(pattern.data());
        platform::PlatformOptions options;
        options.device_root = root ? root : pattern;
        options.data_dir = options.device_root / "data";
        options.backend = platform::BackendKind::Headless;
        return new platform::Platform(std::move(options));  // lives for the test program
    }();
    return *instance;
}

void set_log(bool on) {
    device();
    reg_write_dword(u"HKEY_CURRENT_USER\\Software\\Korva", u"Log", on ? 1 : 0);
}

std::string log_text() {
    std::string path = host_path_of(u"/Temp/" + expand_path(u"%app_name%.txt"), false);
    std::ifstream file(path, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    std::string text;
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
        unsigned unit = static_cast<unsigned char>(bytes[i]) | (static_cast<unsigned char>(bytes[i + 1]) << 8);
        text.push_back(unit < 0x80 ? static_cast<char>(unit) : '?');
    }
    return text;
}

}  // namespace parlex::test
