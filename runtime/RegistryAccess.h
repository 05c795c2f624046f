#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace parlex {

// The key under which the vendor's programs keep their settings, each in a
// key of its own below it.
inline constexpr std::u16string_view vendor_key = u"HKEY_CURRENT_USER\\Software\\Korva";

// Registry access by full key text ("HKEY_CURRENT_USER\Software\Korva")
// and value name. A read keeps the caller's default when the value is
// missing or of another type, and creates a missing key as the handheld's
// readers do. Writes create the key.
bool reg_read_dword(std::u16string_view path, std::u16string_view name, std::uint32_t& out);
bool reg_read_bool(std::u16string_view path, std::u16string_view name, bool& out);
bool reg_read_string(std::u16string_view path, std::u16string_view name, std::u16string& out);
bool reg_write_dword(std::u16string_view path, std::u16string_view name, std::uint32_t value);
bool reg_write_string(std::u16string_view path, std::u16string_view name, std::u16string_view value);
// True also when the key is missing: there is nothing to delete.
bool reg_delete_value(std::u16string_view path, std::u16string_view name);

}  // namespace parlex
