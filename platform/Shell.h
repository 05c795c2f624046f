#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/DeviceTransport.h"
#include "platform/Expected.h"

namespace parlex::platform {

class DeviceDirectory;

// Starts outside programs. Nothing here goes through a command shell: each
// program gets its arguments as separate words, so no text from a message
// can become an option or a command.
namespace shell {

// Starts a program found on PATH (or by its path) in the background; the
// child is reaped when it ends. False when it could not be started.
bool start_program(const std::vector<std::string>& argv);
// The same with extra NAME=VALUE environment entries that replace the
// inherited ones of the same name.
bool start_program(const std::vector<std::string>& argv, const std::vector<std::string>& environment);

// A program of this build that lives beside the running executable
// ("parlex-device"); empty when it is not there.
std::string sibling_program(const std::string& name);

// The desktop opener: PARLEX_OPENER when set, else xdg-open.
std::string opener();

// A web link with an explicit scheme: http and https links are kept,
// anything else is taken as a host name and given "http://", so only web
// addresses reach the opener. Blanks and control characters inside are
// percent-encoded.
std::string web_link(std::u16string_view link);
// "tel:" and the dialable characters of a number; empty when none are left.
std::string tel_uri(std::u16string_view number);

// Opens a link, a file or a folder with the opener, as one argument.
bool open_with_opener(const std::string& target);

// The handheld's "execute this file with these parameters", mapped to the
// host: the browser opens its link with the opener, a device folder or
// document opens with the opener, the messaging program runs the device
// transport. Fails with the reason for anything else, and without one when
// the program did not start. On a device with a modem the messaging program
// has nothing to start: the modem bridge watches the outbox itself.
Expected<void> execute(const DeviceDirectory& device, std::u16string_view device_file, std::u16string_view parameters,
                       TransportKind transport = TransportKind::Simulated);

}  // namespace shell
}  // namespace parlex::platform
