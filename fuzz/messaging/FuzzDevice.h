// A device of its own for the fuzz targets whose parser reads or writes the
// device (its files or its store): made once per process in a temporary
// directory, removed again when the process ends.

#pragma once

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>

#include "platform/Platform.h"

namespace parlex::fuzzing {

class FuzzDevice {
public:
    static platform::Platform& platform() { return *instance().m_platform; }
    static const std::filesystem::path& root() { return instance().m_root; }

private:
    FuzzDevice() {
        std::string pattern = (std::filesystem::temp_directory_path() / "parlex-fuzz-XXXXXX").string();
        if (!mkdtemp(pattern.data()))
            std::abort();
        m_root = pattern;
        platform::PlatformOptions options;
        options.device_root = m_root;
        options.data_dir = m_root / "data";
        options.backend = platform::BackendKind::Headless;
        auto platform = platform::Platform::open(std::move(options));
        if (!platform)
            std::abort();
        m_platform = std::move(*platform);
    }
    ~FuzzDevice() {
        m_platform.reset();
        std::error_code ignored;
        std::filesystem::remove_all(m_root, ignored);
    }
    static FuzzDevice& instance() {
        static FuzzDevice device;
        return device;
    }

    std::filesystem::path m_root;
    std::unique_ptr<platform::Platform> m_platform;
};

}  // namespace parlex::fuzzing
