#include "tools/skinc/ToolFiles.h"

#include <span>
#include <system_error>

#include "platform/HostFile.h"

namespace parlex::skinc {

Expected<std::vector<std::uint8_t>> read_host_file(const std::filesystem::path& path, std::uintmax_t max_size) {
    std::error_code error;
    auto size = std::filesystem::file_size(path, error);
    if (!error && size > max_size)
        return Failure{path.string() + " is larger than " + std::to_string(max_size / (1024 * 1024)) + " MiB"};
    auto text = platform::HostFile::read_all(path);
    if (!text)
        return Failure{text.error()};
    return std::vector<std::uint8_t>(text->begin(), text->end());
}

Expected<void> replace_host_file(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
    const std::span<const std::uint8_t> pieces[] = {bytes};
    if (!platform::replace_file(path, pieces))
        return Failure{path.string() + ": cannot be written"};
    return {};
}

}  // namespace parlex::skinc
