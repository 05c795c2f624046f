#pragma once

#include <filesystem>
#include <memory>

#include "platform/Platform.h"

namespace parlex::bench {

// A headless device in a fresh temporary directory for a benchmark program
// whose code logs, reads files or makes fonts through the device; the
// directory is removed again when the device goes.
class BenchDevice {
public:
    BenchDevice();
    ~BenchDevice();
    BenchDevice(const BenchDevice&) = delete;
    BenchDevice& operator=(const BenchDevice&) = delete;

    platform::Platform& platform() { return *m_platform; }

private:
    std::filesystem::path m_root;
    std::unique_ptr<platform::Platform> m_platform;
};

}  // namespace parlex::bench
