#pragma once

#include <memory>
#include <string>

#include "platform/Platform.h"

namespace parlex::device_tool {

// Opens the device named by PARLEX_DEVICE on the headless backend (the tool
// never opens a window). Only "init" passes Create: every other verb works
// on a device that exists. Null after reporting the reason on standard error.
std::unique_ptr<platform::Platform> open_device(
    platform::DeviceCreation creation = platform::DeviceCreation::ExistingOnly);

}  // namespace parlex::device_tool
