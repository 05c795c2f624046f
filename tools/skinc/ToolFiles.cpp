/*
 * Adapts the platform's host-file calls to byte vectors and string errors: a read passes the
 * platform's refusal reason through, and a failed replace becomes a message naming the path.
 */
#include "tools/skinc/ToolFiles.h"

#include <span>

#include "platform/HostFile.h"

namespace parlex::skinc {

Expected<std::vector<std::uint8_t>, std::string> read_host_file(const std::filesystem::path& path,
                                                                std::uintmax_t max_size) {
    auto text = platform::HostFile::read_all(path, max_size);
    if (!text)
        return text.error();
    return std::vector<std::uint8_t>(text->begin(), text->end());
}

Expected<bool, std::string> replace_host_file(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
    // replace_file takes an array of byte spans; the whole buffer goes in as its only element.
    const std::span<const std::uint8_t> pieces[] = {bytes};
    if (!platform::replace_file(path, pieces))
        return path.string() + ": cannot be written";
    return true;
}

}  // namespace parlex::skinc
