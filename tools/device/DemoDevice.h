#pragma once

#include <filesystem>
#include <string>

#include "platform/Platform.h"

namespace parlex::device_tool {

// Fills an empty device with a realistic sample: contacts with several
// numbers, conversations in English and Russian, a group message, a
// delivery report, links and phone numbers in texts. False with the reason
// when the device already holds messages or contacts, or a write failed.
bool fill_demo_device(platform::Platform& device, std::string& error);

// The file whose presence in a device's folder says that `init --demo`
// made it: only beside such a device does `make run` start the demo
// correspondent, which answers every message sent.
inline constexpr const char* demo_device_mark = "demo-device";
// Writes the mark into the device folder; false with the reason on failure.
bool mark_demo_device(const std::filesystem::path& root, std::string& error);

}  // namespace parlex::device_tool
