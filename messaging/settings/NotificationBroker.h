#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace parlex::platform {
class Platform;
}

namespace parlex {

// The device's notification broker: when a watched registry value changes,
// every registration on it whose condition now holds has its command line
// started, without a shell. The program's device path "Parlex.exe" is
// mapped to the host program.
class NotificationBroker {
public:
    explicit NotificationBroker(platform::Platform& device) : m_device(device) {}

    // Writes the value; when it changed, starts the registrations that now
    // hold. Returns how many command lines were started.
    int set_value(std::u16string_view key_path, std::u16string_view value_name, std::uint32_t value);
    // Recounts the unread received messages of the store into the unread
    // count value, with the starts set_value makes.
    int publish_unread_count();

    // The words of a command line: a quoted or bare program, then its arguments.
    static std::vector<std::u16string> split_command_line(std::u16string_view command_line);
    // The host program a command line's first word names.
    std::string host_program(std::u16string_view program) const;

private:
    bool start(std::u16string_view command_line, std::u16string_view name, std::uint32_t flags);

    platform::Platform& m_device;
};

}  // namespace parlex
