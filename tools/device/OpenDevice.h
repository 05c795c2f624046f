#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/Platform.h"

namespace parlex::device_tool {

// Opens the device named by PARLEX_DEVICE on the headless backend (the tool
// never opens a window). Only "init" passes Create: every other verb works
// on a device that exists. Null after reporting the reason on standard error.
std::unique_ptr<platform::Platform> open_device(
    platform::DeviceCreation creation = platform::DeviceCreation::ExistingOnly);

// The store answers a read it cannot make (a damaged device.db, an I/O
// error) as the program relies on, with nothing; a verb that shows or
// writes out what it read asks here before it trusts it. The failure as
// "device.db cannot be read: REASON", or none while every read was sound.
std::optional<std::string> read_failure(platform::Platform& device);

// The simulated network's verbs run only on a device without a modem, so
// that no message is marked sent by the simulation while a modem exists.
// None when the device is simulated; else the refusal, for the verb to fail with.
std::optional<std::string> refuse_on_modem_device(platform::Platform& device, const std::string& verb);

}  // namespace parlex::device_tool
