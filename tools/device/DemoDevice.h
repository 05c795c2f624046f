#pragma once

#include <string>

#include "platform/Platform.h"

namespace parlex::device_tool {

// Fills an empty device with a realistic sample: contacts with several
// numbers, conversations in English and Russian, a group message, a
// delivery report, links and phone numbers in texts. False with the reason
// when the device already holds messages or contacts, or a write failed.
bool fill_demo_device(platform::Platform& device, std::string& error);

}  // namespace parlex::device_tool
