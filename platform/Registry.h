#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Expected.h"
#include "platform/Sqlite.h"

namespace parlex::platform {

class DeviceDatabase;

enum class RegistryType : std::uint32_t { String = 1, Dword = 4 };

struct RegistryValue {
    RegistryType type = RegistryType::Dword;
    std::uint32_t dword = 0;
    std::u16string text;

    static RegistryValue of_dword(std::uint32_t value) { return {RegistryType::Dword, value, {}}; }
    static RegistryValue of_string(std::u16string value) { return {RegistryType::String, 0, std::move(value)}; }
    bool operator==(const RegistryValue&) const = default;
};

// The device registry: keys named by their full text
// ("HKEY_CURRENT_USER\Software\Korva"), compared without regard to ASCII
// case as the handheld compares them, holding DWORD and string values.
class Registry {
public:
    // The registry must go before its database: it keeps statements of the connection.
    explicit Registry(DeviceDatabase& db) : m_db(db) { s_changes.fetch_add(1, std::memory_order_acq_rel); }
    Registry(const Registry&) = delete;
    Registry& operator=(const Registry&) = delete;

    // The four root names a key path may start with.
    static constexpr std::array<std::u16string_view, 4> root_names = {u"HKEY_CLASSES_ROOT", u"HKEY_LOCAL_MACHINE",
                                                                      u"HKEY_USERS", u"HKEY_CURRENT_USER"};
    static bool has_valid_root(std::u16string_view key_path);
    // The handheld registry's limits: a key name has at most 255 characters
    // and a key lies at most 512 levels below its root.
    static constexpr std::size_t max_key_name_length = 255;
    static constexpr std::size_t max_key_depth = 512;
    // Why a key path cannot name a key (no known root, a name or a depth
    // beyond the limits); empty when it can.
    static std::string key_path_problem(std::u16string_view key_path);

    // Creates the key and every missing key above it; succeeds when it
    // exists afterwards.
    Expected<void> create_key(std::u16string_view key_path);
    bool key_exists(std::u16string_view key_path);
    std::optional<RegistryValue> query(std::u16string_view key_path, std::u16string_view name);
    // Creates the key when missing.
    Expected<void> set(std::u16string_view key_path, std::u16string_view name, const RegistryValue& value);
    enum class DeleteResult { Deleted, NoKey, NoValue };
    Expected<DeleteResult> remove(std::u16string_view key_path, std::u16string_view name);

    struct Entry {
        std::u16string key_path;
        std::u16string name;
        RegistryValue value;
    };
    // Every value at or below the key (all values when the key is empty), ordered by key and name.
    std::vector<Entry> list(std::u16string_view key_path);

    // Counts the registries opened and the values set or removed in this
    // process, so a reader that keeps a value can tell at no cost that it
    // may have gone stale. Another process's writes are not counted.
    static std::uint64_t changes() { return s_changes.load(std::memory_order_acquire); }

private:
    // These take a normalised path (with a valid root, to create it); the
    // caller holds the database mutex.
    Expected<void> create_normalised(const std::u16string& path);
    bool exists_normalised(const std::u16string& path);
    // The kept statement, prepared on first use, again while preparing
    // fails, and anew for a database opened again.
    SqliteStatement& prepared(std::optional<SqliteStatement>& statement, const char* sql);

    DeviceDatabase& m_db;
    // Statements run on every read, kept prepared; each is reset and its
    // bindings cleared right after use, so no read stays open between calls.
    std::optional<SqliteStatement> m_key_exists;
    std::optional<SqliteStatement> m_insert_key;
    std::optional<SqliteStatement> m_query;
    // The connection the kept statements belong to.
    sqlite3* m_connection = nullptr;
    static inline std::atomic<std::uint64_t> s_changes{0};
};

}  // namespace parlex::platform
