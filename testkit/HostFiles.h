#pragma once

#include <filesystem>
#include <string>

namespace parlex::testkit {

// A temporary directory of its own.
std::filesystem::path make_temp_dir(const std::string& stem);

// Reads a whole host file.
std::string read_file(const std::filesystem::path& path);
// A diagnostic log's text (UTF-16LE after its byte-order mark) as UTF-8.
std::string read_log(const std::filesystem::path& path);

}  // namespace parlex::testkit
