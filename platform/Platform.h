#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "platform/Clock.h"
#include "platform/DeviceDatabase.h"
#include "platform/DeviceDirectory.h"
#include "platform/Expected.h"
#include "platform/HeadlessBackend.h"
#include "platform/Registry.h"
#include "platform/ScreenProfile.h"
#include "platform/WindowSystem.h"

namespace parlex::platform {

enum class BackendKind { Headless, Sdl };

// Whether opening a device may make its directory. Only making a device
// does; everything else works on a device that exists, so that a mistyped
// path is reported rather than silently becoming a new, empty device.
enum class DeviceCreation { Create, ExistingOnly };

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
    DeviceCreation creation = DeviceCreation::Create;
    // What is wrong with PARLEX_DEVICE (set but empty); empty when nothing
    // is. The device is not opened with a wrong setting.
    std::string device_setting_error;
    // What is wrong with PARLEX_BACKEND (a name of no backend); empty when
    // nothing is. The window system is not opened with a wrong setting.
    std::string backend_setting_error;

    // Everything from the host settings: PARLEX_DEVICE, PARLEX_DATA,
    // PARLEX_BACKEND, PARLEX_SCREEN. A headless program runs on real time,
    // and the device must exist already.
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
    // Opens the device, and its window system unless the options leave it
    // closed. The failure names the device directory or the setting.
    static Expected<std::unique_ptr<Platform>> open(PlatformOptions options);
    ~Platform();
    Platform(const Platform&) = delete;
    Platform& operator=(const Platform&) = delete;

    static Platform& instance();
    static bool exists();

    Clock& clock() { return *m_clock; }
    // The virtual clock of a test device; null on real time.
    VirtualClock* virtual_clock() { return m_clock->as_virtual(); }
    DeviceDirectory& device() { return m_device; }
    DeviceDatabase& database() { return m_database; }
    Registry& registry() { return m_registry; }

    // Opens the window system on the chosen backend. Fails when the
    // backend setting is wrong or no SDL window can be opened (no
    // display): the program never runs without the window it was asked
    // for. The device stays usable.
    Expected<void> open_window_system();
    bool has_window_system() const { return m_windows != nullptr; }
    // The window system, opened on first use. Should the chosen backend
    // fail there, a headless one stands in: the program itself opens the
    // window system explicitly and stops on a failure.
    WindowSystem& windows();
    // The headless backend, or null on a real window.
    HeadlessBackend* headless() { return m_headless; }

private:
    explicit Platform(PlatformOptions options);
    Expected<void> open_device();
    void open_headless_window_system();

    PlatformOptions m_options;
    std::unique_ptr<Clock> m_clock;
    DeviceDirectory m_device;
    DeviceDatabase m_database;
    Registry m_registry;
    std::unique_ptr<WindowSystem> m_windows;
    HeadlessBackend* m_headless = nullptr;
};

}  // namespace parlex::platform
