#include "tools/device/OpenDevice.h"

#include "tools/device/DeviceTool.h"

namespace parlex::device_tool {

std::unique_ptr<platform::Platform> open_device(platform::DeviceCreation creation) {
    platform::PlatformOptions options = platform::PlatformOptions::from_environment();
    options.backend = platform::BackendKind::Headless;
    // The tool never opens a window, so PARLEX_BACKEND is not its concern.
    options.backend_setting_error.clear();
    options.clock = platform::HeadlessBackend::ClockKind::Real;
    options.creation = creation;
    auto device = platform::Platform::open(options);
    if (!device) {
        fail(device.error());
        return nullptr;
    }
    return std::move(*device);
}

std::optional<std::string> read_failure(platform::Platform& device) {
    const platform::SqliteDatabase& database = device.database().sqlite();
    if (database.read_failures() == 0)
        return std::nullopt;
    return "device.db cannot be read: " + database.read_failure();
}

}  // namespace parlex::device_tool
