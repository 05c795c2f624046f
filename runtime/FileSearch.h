#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace parlex {

// Whether a file name matches a pattern of "*" (any run) and "?" (any one
// character); letter case does not count, as in the device's file names.
bool matches_pattern(std::u16string_view name, std::u16string_view pattern);

// The files (not folders) directly in the device folder whose names match
// the pattern, in the order the file system gives them, each as the folder
// as given, a backslash and the name; then, with recurse, the same for the
// folders matching the folder pattern ("." and ".." never do).
std::vector<std::u16string> find_files(std::u16string_view folder, std::u16string_view pattern,
                                       std::u16string_view folder_pattern, bool recurse);

}  // namespace parlex
