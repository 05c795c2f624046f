#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace parlex::platform {
class DeviceDatabase;
}

namespace parlex {

// The device's notification broker registrations in device.db: a command
// line to start whenever a watched registry value changes and its
// condition holds.
struct NotificationRegistration {
    std::u16string name;
    std::u16string command_line;
    std::u16string key_path;    // full key text, "HKEY_CURRENT_USER\..."
    std::u16string value_name;
    std::uint32_t condition = 2;      // 2: value not equal to compare_value
    std::uint32_t compare_value = 0;
    std::uint32_t flags = 1;          // 1: the name is not appended to the command line
};

namespace notification_condition {
inline constexpr std::uint32_t all = 0;
inline constexpr std::uint32_t equal = 1;
inline constexpr std::uint32_t not_equal = 2;
inline constexpr std::uint32_t greater = 3;
inline constexpr std::uint32_t greater_or_equal = 4;
inline constexpr std::uint32_t less = 5;
inline constexpr std::uint32_t less_or_equal = 6;
}  // namespace notification_condition

// Results of a registration, as the broker answers them.
inline constexpr std::uint32_t notification_ok = 0;
inline constexpr std::uint32_t notification_already_registered = 0x800704DA;
inline constexpr std::uint32_t notification_not_found = 0x80070490;
inline constexpr std::uint32_t notification_failed = 0x80004005;

class NotificationRegistry {
public:
    // The current platform's database unless given.
    explicit NotificationRegistry(platform::DeviceDatabase* database = nullptr);

    std::uint32_t add(const NotificationRegistration& registration);
    std::uint32_t remove(std::u16string_view name);
    std::vector<NotificationRegistration> list();
    // Whether the registration's condition holds for a value.
    static bool condition_holds(const NotificationRegistration& registration, std::uint32_t value);

private:
    platform::DeviceDatabase* m_database = nullptr;
};

}  // namespace parlex
