#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "platform/Clock.h"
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
    // False leaves the window system closed until open_window_system(): a
    // second start of the program hands over its command line without ever
    // opening a window.
    bool open_windows = true;

    // Everything from the host settings: PARLEX_DEVICE, PARLEX_DATA,
    // PARLEX_BACKEND, PARLEX_SCREEN. A headless program runs on real time.
    static PlatformOptions from_environment();
    // A headless device of its own in the directory, on a virtual clock
    // that only its user moves: for tests and for tools that draw offline.
    static PlatformOptions virtual_headless(const std::filesystem::path& root, const ScreenProfile& screen);
};

// The emulated device the program runs on: its clock, directory, database,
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

    Clock& clock() { return *m_clock; }
    // The virtual clock of a test device; null on real time.
    VirtualClock* virtual_clock() { return m_clock->as_virtual(); }
    DeviceDirectory& device() { return m_device; }
    DeviceDatabase& database() { return m_database; }
    Registry& registry() { return m_registry; }

    // Opens the window system on the chosen backend; an SDL window that
    // cannot be opened falls back to headless with a warning.
    void open_window_system();
    bool has_window_system() const { return m_windows != nullptr; }
    WindowSystem& windows();
    // The headless backend, or null on a real window.
    HeadlessBackend* headless() { return m_headless; }

private:
    PlatformOptions m_options;
    std::unique_ptr<Clock> m_clock;
    DeviceDirectory m_device;
    DeviceDatabase m_database;
    Registry m_registry;
    std::unique_ptr<WindowSystem> m_windows;
    HeadlessBackend* m_headless = nullptr;
    std::string m_error;
};

}  // namespace parlex::platform
