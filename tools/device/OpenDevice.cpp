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

}  // namespace parlex::device_tool
