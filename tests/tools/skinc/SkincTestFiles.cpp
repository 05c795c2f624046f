#include "tests/tools/skinc/SkincTestFiles.h"

#include <fstream>

#include "tests/support/TestDevice.h"

namespace parlex::testing {

TemporaryFolder::TemporaryFolder() : m_path(make_temp_dir("parlex-skinc-test")) {}

TemporaryFolder::~TemporaryFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(m_path, ignored);
}

std::filesystem::path TemporaryFolder::write(const std::string& name, const std::string& text) const {
    std::filesystem::path path = m_path / name;
    std::ofstream out(path, std::ios::binary);
    out << text;
    return path;
}

}  // namespace parlex::testing
