/*
 * Opens the device that every tool verb works on and answers two checks on an opened device. One
 * check reports whether any read of its store has failed, and the other gives the refusal a
 * simulated-network verb must fail with on a modem device.
 */
#include "tools/device/OpenDevice.h"

#include "platform/DeviceTransport.h"
#include "tools/device/DeviceTool.h"

namespace parlex::device_tool {

std::unique_ptr<platform::Platform> open_device(platform::DeviceCreation creation) {
    platform::PlatformOptions options = platform::PlatformOptions::from_environment();
    // Settings come from the environment first, and then the backend and clock are fixed, whatever
    // the environment said.
    options.backend = platform::BackendKind::Headless;
    // The tool never opens a window, so PARLEX_BACKEND is not its concern.
    options.backend_setting_error.clear();
    options.clock = platform::HeadlessBackend::ClockKind::Real;
    options.creation = creation;
    auto device = platform::Platform::open(options);
    if (!device) {
        // The reason goes out through fail, whose return value is dropped here; the caller only
        // sees null.
        fail(device.error());
        return nullptr;
    }
    return std::move(*device);
}

std::optional<std::string> read_failure(platform::Platform& device) {
    const platform::SqliteDatabase& database = device.database().sqlite();
    // Only a nonzero failure count makes a message; the reason text is read only then.
    if (database.read_failures() == 0)
        return std::nullopt;
    return "device.db cannot be read: " + database.read_failure();
}

std::optional<std::string> refuse_on_modem_device(platform::Platform& device, const std::string& verb) {
    if (platform::read_transport_settings(device.registry()).kind != platform::TransportKind::Modem)
        return std::nullopt;
    return verb + ": this device sends and receives through its modem (parlex-device modem); the simulated "
                  "network is off (parlex-device init --transport simulated turns it back on)";
}

}  // namespace parlex::device_tool
