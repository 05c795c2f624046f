#pragma once

#include <string>
#include <string_view>

namespace parlex {

// The host file name (UTF-8) a media part is written under when it is
// opened. The name comes from a message, that is from anybody, so it only
// ever gives the words of the name: its last path component without
// separators, control or direction characters, leading dots, dashes or
// blanks, and never a device name (CON, NUL, COM1...), cut to a length
// limit. The extension is kept only when it is a plain media or document
// one; else one follows from the content type, or none. An empty result
// never comes back: a name with nothing left is "attachment".
std::string safe_part_name(std::u16string_view name, std::u16string_view content_type);

// The same name with " (n)" before its extension, for the n-th file of
// that name in one folder (n >= 2).
std::string numbered_part_name(const std::string& safe_name, int n);

}  // namespace parlex
