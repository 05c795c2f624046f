#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "platform/DeviceDatabase.h"
#include "platform/DeviceDirectory.h"
#include "platform/HeadlessBackend.h"
#include "platform/Registry.h"
#include "platform/ScreenProfile.h"
#include "platform/WindowSystem.h"

namespace parlex::platform {

enum class BackendKind { Headless, Sdl };

struct PlatformOptions {
    std::filesystem::path device_root;
    std::filesystem::path data_dir;
    BackendKind backend = BackendKind::Headless;
    HeadlessBackend::ClockKind clock = HeadlessBackend::ClockKind::Virtual;
    ScreenProfile screen;

    // Everything from the host settings: PARLEX_DEVICE, PARLEX_DATA,
    // PARLEX_BACKEND, PARLEX_SCREEN. A headless program runs on real time.
    static PlatformOptions from_environment();
};

// The emulated device the program runs on: its directory, database,
// registry and window system. One exists at a time; everything in the
// platform layer and above reaches it through instance().
class Platform {
public:
    explicit Platform(PlatformOptions options);
    ~Platform();
    Platform(const Platform&) = delete;
    Platform& operator=(const Platform&) = delete;

    static Platform& instance();
    static bool exists();

    // False when the device could not be opened; error() says why.
    bool ok() const { return m_error.empty(); }
    const std::string& error() const { return m_error; }

    DeviceDirectory& device() { return m_device; }
    DeviceDatabase& database() { return m_database; }
    Registry& registry() { return m_registry; }
    WindowSystem& windows() { return *m_windows; }
    // The headless backend, or null on a real window.
    HeadlessBackend* headless() { return m_headless; }

private:
    DeviceDirectory m_device;
    DeviceDatabase m_database;
    Registry m_registry;
    std::unique_ptr<WindowSystem> m_windows;
    HeadlessBackend* m_headless = nullptr;
    std::string m_error;
};

}  // namespace parlex::platform
