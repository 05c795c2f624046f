#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "runtime/File.h"

namespace parlex::testing {

// The chat cache file of the current device, read and written as bytes
// from outside the program.
inline std::filesystem::path cache_file() { return host_path_of(u"%app_path%/cache", true); }

inline std::vector<std::uint8_t> read_cache() {
    std::ifstream in(cache_file(), std::ios::binary);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

inline void write_cache(const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(cache_file(), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace parlex::testing
