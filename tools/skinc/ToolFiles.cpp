#include "tools/skinc/ToolFiles.h"

#include <fstream>

namespace parlex::skinc {

Expected<std::vector<std::uint8_t>, std::string> read_host_file(const std::filesystem::path& path,
                                                                std::uintmax_t max_size) {
    std::error_code error;
    auto size = std::filesystem::file_size(path, error);
    if (error)
        return "cannot read " + path.string() + ": " + error.message();
    if (size > max_size)
        return path.string() + " is larger than " + std::to_string(max_size / (1024 * 1024)) + " MiB";
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
    std::ifstream in(path, std::ios::binary);
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(size));
    if (!in || static_cast<std::uintmax_t>(in.gcount()) != size)
        return "cannot read " + path.string();
    return bytes;
}

Expected<bool, std::string> replace_host_file(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
    std::filesystem::path temporary = path;
    temporary += ".tmp";
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    out.close();
    std::error_code error;
    if (out)
        std::filesystem::rename(temporary, path, error);
    if (!out || error) {
        std::error_code ignored;
        std::filesystem::remove(temporary, ignored);
        return "cannot write " + path.string();
    }
    return true;
}

}  // namespace parlex::skinc
