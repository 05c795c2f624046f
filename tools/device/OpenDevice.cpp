#include "tools/device/OpenDevice.h"

#include "tools/device/DeviceTool.h"

namespace parlex::device_tool {

std::unique_ptr<platform::Platform> open_device() {
    platform::PlatformOptions options = platform::PlatformOptions::from_environment();
    options.backend = platform::BackendKind::Headless;
    options.clock = platform::HeadlessBackend::ClockKind::Real;
    auto device = std::make_unique<platform::Platform>(options);
    if (!device->ok()) {
        fail("device " + options.device_root.string() + ": " + device->error());
        return nullptr;
    }
    return device;
}

std::optional<std::string> read_failure(platform::Platform& device) {
    const platform::SqliteDatabase& database = device.database().sqlite();
    if (database.read_failures() == 0)
        return std::nullopt;
    return "device.db cannot be read: " + database.read_failure();
}

}  // namespace parlex::device_tool
