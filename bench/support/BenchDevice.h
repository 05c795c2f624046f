#pragma once

#include <filesystem>
#include <memory>

#include "platform/Platform.h"

namespace parlex::bench {

// A headless device in a fresh temporary folder, for benchmarks whose code
// logs or reads files through the platform. The folder goes with it.
class BenchDevice {
public:
    BenchDevice();
    ~BenchDevice();
    BenchDevice(const BenchDevice&) = delete;
    BenchDevice& operator=(const BenchDevice&) = delete;

private:
    std::filesystem::path m_root;
    std::unique_ptr<platform::Platform> m_platform;
};

}  // namespace parlex::bench
