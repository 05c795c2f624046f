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
    auto device = std::make_unique<platform::Platform>(options);
    if (!device->ok()) {
        fail(device->error());
        return nullptr;
    }
    return device;
}

}  // namespace parlex::device_tool
