#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace parlex {

using LanguageTexts = std::map<std::u16string, std::u16string, std::less<>>;

// A language file is outside input; a bigger one is refused unread.
inline constexpr std::uint32_t max_language_file_size = 1u << 20;

// The file's characters: UTF-16 little-endian after a leading FF FE when
// the size is even, otherwise one character per byte.
std::u16string decode_language_file(std::span<const std::uint8_t> bytes);
// Every non-blank line is an entry: a key up to white space or "=", then
// either "=" and the rest of the line as it stands, or white space skipped
// and the rest of the line. Empty keys are dropped; a later key wins.
LanguageTexts parse_language_text(std::u16string_view text);
// The texts of a language file (a device path); none when it cannot be
// opened or is too big.
std::optional<LanguageTexts> read_language_file(std::u16string_view path);

}  // namespace parlex
