/*
 * Builds a headless platform over a fresh temporary folder, and on destruction tears the platform
 * down before deleting that folder.
 */
#include "bench/support/BenchDevice.h"

#include <system_error>

#include "testkit/HostFiles.h"

namespace parlex::bench {

BenchDevice::BenchDevice() : m_root(testkit::make_temp_dir("parlex-bench")) {
    platform::PlatformOptions options;
    options.device_root = m_root;
    options.data_dir = m_root / "data";
    options.backend = platform::BackendKind::Headless;
    m_platform = std::make_unique<platform::Platform>(std::move(options));
}

BenchDevice::~BenchDevice() {
    // The destructor body runs before members are destroyed, so without this reset the platform
    // would still be alive while its folder is removed.
    m_platform.reset();
    std::error_code ignored;
    std::filesystem::remove_all(m_root, ignored);
}

}  // namespace parlex::bench
