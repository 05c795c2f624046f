/*
 * Reads and writes registry values through the platform's registry, addressed by full key text.
 * Each call first splits the text into a known root and its subkey. Without a known root, or
 * without a running Platform, every call returns false and leaves the caller's output untouched.
 * Reads create the key before querying it, and they accept a value only of the expected type.
 */
#include "runtime/RegistryAccess.h"

#include <optional>

#include "platform/Platform.h"

namespace parlex {

namespace {

// The key path as the registry stores it: a known root name, one separator,
// the subkey. Nothing for a path without a known root.
std::optional<std::u16string> parse_key(std::u16string_view path) {
    // Root names are tried in their table order and the first prefix match is used. The one
    // character after the root is taken as its separator and written as a backslash, so
    // "HKEY_CURRENT_USER\Software\Korva" keeps its form. A bare root, or a root plus its
    // separator, yields just the root.
    for (auto root : platform::Registry::root_names) {
        if (path.substr(0, root.size()) != root)
            continue;
        std::u16string key(root);
        if (path.size() > root.size() + 1) {
            key += u'\\';
            key += path.substr(root.size() + 1);
        }
        return key;
    }
    return std::nullopt;
}

platform::Registry* registry() {
    // Null before the Platform exists, so early callers get no value rather than reaching
    // Platform::instance().
    return platform::Platform::exists() ? &platform::Platform::instance().registry() : nullptr;
}

std::optional<platform::RegistryValue> read(std::u16string_view path, std::u16string_view name) {
    auto key = parse_key(path);
    platform::Registry* reg = registry();
    // A key that cannot be created counts as a missing value.
    if (!key || !reg || !reg->create_key(*key))
        return std::nullopt;
    return reg->query(*key, name);
}

bool write(std::u16string_view path, std::u16string_view name, const platform::RegistryValue& value) {
    auto key = parse_key(path);
    platform::Registry* reg = registry();
    return key && reg && reg->set(*key, name, value).ok();
}

}  // namespace

bool reg_read_dword(std::u16string_view path, std::u16string_view name, std::uint32_t& out) {
    auto value = read(path, name);
    if (!value || value->type != platform::RegistryType::Dword)
        return false;
    out = value->dword;
    return true;
}

bool reg_read_bool(std::u16string_view path, std::u16string_view name, bool& out) {
    std::uint32_t number = 0;
    if (!reg_read_dword(path, name, number))
        return false;
    // Any nonzero DWORD reads as true; a string value is a failure, not false.
    out = number != 0;
    return true;
}

bool reg_read_string(std::u16string_view path, std::u16string_view name, std::u16string& out) {
    auto value = read(path, name);
    if (!value || value->type != platform::RegistryType::String)
        return false;
    out = value->text;
    return true;
}

bool reg_write_dword(std::u16string_view path, std::u16string_view name, std::uint32_t value) {
    return write(path, name, platform::RegistryValue::of_dword(value));
}

bool reg_write_string(std::u16string_view path, std::u16string_view name, std::u16string_view value) {
    return write(path, name, platform::RegistryValue::of_string(std::u16string(value)));
}

bool reg_delete_value(std::u16string_view path, std::u16string_view name) {
    auto key = parse_key(path);
    platform::Registry* reg = registry();
    if (!key || !reg)
        return false;
    auto result = reg->remove(*key, name);
    // A missing key counts as success, as there is nothing to delete; any other result, or no
    // result at all, is false.
    return result &&
           (*result == platform::Registry::DeleteResult::Deleted || *result == platform::Registry::DeleteResult::NoKey);
}

}  // namespace parlex
