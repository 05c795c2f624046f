#include "bench/support/BenchDevice.h"

#include <cstdlib>
#include <string>
#include <system_error>

namespace parlex::bench {

BenchDevice::BenchDevice() {
    std::string pattern = (std::filesystem::temp_directory_path() / "parlex-bench-XXXXXX").string();
    const char* root = mkdtemp(pattern.data());
    m_root = root ? root : pattern;
    platform::PlatformOptions options;
    options.device_root = m_root;
    options.data_dir = m_root / "data";
    options.backend = platform::BackendKind::Headless;
    m_platform = std::move(platform::Platform::open(std::move(options)).value());
}

BenchDevice::~BenchDevice() {
    m_platform.reset();
    std::error_code ignored;
    std::filesystem::remove_all(m_root, ignored);
}

}  // namespace parlex::bench
