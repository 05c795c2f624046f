#include "bench/support/BenchDevice.h"

#include <cstdlib>
#include <string>

namespace parlex::bench {

BenchDevice::BenchDevice() {
    std::string pattern = (std::filesystem::temp_directory_path() / "parlex-bench-XXXXXX").string();
    const char* made = mkdtemp(pattern.data());
    m_root = made ? made : pattern;
    platform::PlatformOptions options;
    options.device_root = m_root;
    options.data_dir = m_root / "data";
    options.backend = platform::BackendKind::Headless;
    m_platform = std::make_unique<platform::Platform>(std::move(options));
}

BenchDevice::~BenchDevice() {
    m_platform.reset();
    std::error_code ignored;
    std::filesystem::remove_all(m_root, ignored);
}

}  // namespace parlex::bench
