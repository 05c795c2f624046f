#pragma once

#include <string>

#include "platform/Platform.h"

namespace parlex::device_tool {

// Fills an empty device with a realistic sample: contacts with several
// numbers, conversations in English and Russian, a group message, a
// delivery report, links and phone numbers in texts. Fails when the device
// already holds messages or contacts, or a write failed.
platform::Expected<void> fill_demo_device(platform::Platform& device);

}  // namespace parlex::device_tool
