#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Expected.h"

namespace parlex::platform {
class Platform;
}

namespace parlex {

// The device's notification broker: when a watched registry value changes,
// every registration on it whose condition now holds has its command line
// started, without a shell.
//
// Registrations live in the device database, and a device directory may
// come from somebody else: the only program a registration may start is
// the device's own "\Program Files\Parlex\Parlex.exe", which is mapped
// to this build's host program. Any other command line is refused and
// logged.
class NotificationBroker {
public:
    explicit NotificationBroker(platform::Platform& device, std::string host_program = default_host_program())
        : m_device(device), m_host_program(std::move(host_program)) {}

    // Writes the value; when it changed, starts the registrations that now
    // hold. How many command lines were started, or why the value could
    // not be written.
    platform::Expected<int> set_value(std::u16string_view key_path, std::u16string_view value_name,
                                      std::uint32_t value);
    // Recounts the unread received messages of the store into the unread
    // count value, with the starts set_value makes; none when the count
    // could not be written.
    int publish_unread_count();

    // The words of a command line: a quoted or bare program, then its arguments.
    static std::vector<std::u16string> split_command_line(std::u16string_view command_line);
    // The host program a command line's first word names: the host program
    // for the device's Parlex, empty for anything else.
    std::string host_program(std::u16string_view program) const;
    // PARLEX_PROGRAM, else the program "parlex" beside the running program.
    static std::string default_host_program();

private:
    bool start(std::u16string_view command_line, std::u16string_view name, std::uint32_t flags);

    platform::Platform& m_device;
    std::string m_host_program;
};

}  // namespace parlex
