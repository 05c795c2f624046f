/*
 * Host-side file helpers for tests: a unique temporary directory, a file's raw bytes, and a
 * UTF-16LE log read through read_file and turned into UTF-8.
 */
#include "testkit/HostFiles.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "platform/Unicode.h"

namespace parlex::testkit {

std::filesystem::path make_temp_dir(const std::string& stem) {
    std::string pattern = (std::filesystem::temp_directory_path() / (stem + "-XXXXXX")).string();
    // mkdtemp replaces the six X's in the writable string in place and creates the directory, so
    // the returned path carries the name it chose; a failure throws.
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("cannot make a temporary directory");
    return pattern;
}

std::string read_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    // The whole buffer is copied with every byte kept as it is; a file that cannot be opened gives
    // an empty string.
    text << in.rdbuf();
    return text.str();
}

std::string read_log(const std::filesystem::path& path) {
    std::string bytes = read_file(path);
    std::u16string text;
    // Starts at byte 2 to skip the byte-order mark and joins each pair low byte first, dropping an
    // odd trailing byte. Example: bytes FF FE 41 00 give the single unit 0x0041.
    for (std::size_t i = 2; i + 1 < bytes.size(); i += 2)
        text.push_back(static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                             (static_cast<unsigned char>(bytes[i + 1]) << 8)));
    return platform::utf16_to_utf8(text);
}

}  // namespace parlex::testkit
