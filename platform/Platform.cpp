/*
 * Builds a Platform from options, either read from environment variables or set up for a virtual
 * headless device in tests. open brings it up in a fixed order: it claims the process-wide
 * singleton, opens the device directory and its database, and then opens the window system if
 * asked. Errors in the environment settings are stored in the options and reported only when the
 * part they concern is opened. windows() opens the window system lazily and falls back to a
 * headless one, and instance() hands the open Platform to the rest of the program.
 */
#include "platform/Platform.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/SdlBackend.h"
#include "platform/Singleton.h"

namespace parlex::platform {

// Data lives under root/data, and the virtual clock kind makes the constructor choose a
// VirtualClock; creation keeps its default.
PlatformOptions PlatformOptions::virtual_headless(const std::filesystem::path& root, const ScreenProfile& screen) {
    PlatformOptions options;
    options.device_root = root;
    options.data_dir = root / "data";
    options.backend = BackendKind::Headless;
    options.clock = HeadlessBackend::ClockKind::Virtual;
    options.screen = screen;
    return options;
}

PlatformOptions PlatformOptions::from_environment() {
    PlatformOptions options;
    options.device_root = DeviceDirectory::default_root();
    options.data_dir = DeviceDirectory::default_data_dir();
    // Only a device that already exists is opened from the environment.
    options.creation = DeviceCreation::ExistingOnly;
    // An empty setting is a mistake (an unset variable in a script), not a
    // request for the default device or the current directory.
    if (const char* device = std::getenv("PARLEX_DEVICE"); device && !*device)
        options.device_setting_error =
            "PARLEX_DEVICE is set but empty: name the device directory, or unset it for the default";
    // An unset PARLEX_BACKEND means sdl. Any value other than sdl or headless keeps sdl but stores
    // an error, which open_window_system returns.
    const char* backend = std::getenv("PARLEX_BACKEND");
    options.backend = BackendKind::Sdl;
    if (backend && std::strcmp(backend, "headless") == 0)
        options.backend = BackendKind::Headless;
    else if (backend && std::strcmp(backend, "sdl") != 0)
        options.backend_setting_error =
            std::string("PARLEX_BACKEND=\"") + backend + "\" names no backend: use sdl or headless";
    options.clock = HeadlessBackend::ClockKind::Real;
    options.screen = ScreenProfile::from_environment();
    return options;
}

Platform::Platform(PlatformOptions options)
    : m_options(std::move(options)), m_device(m_options.device_root, m_options.data_dir, m_options.screen.dpi), m_registry(m_database) {
    // The virtual clock is used only together with the headless backend; every other combination
    // gets a RealClock.
    if (m_options.backend == BackendKind::Headless && m_options.clock == HeadlessBackend::ClockKind::Virtual)
        m_clock = std::make_unique<VirtualClock>();
    else
        m_clock = std::make_unique<RealClock>();
}

Expected<std::unique_ptr<Platform>> Platform::open(PlatformOptions options) {
    std::unique_ptr<Platform> platform(new Platform(std::move(options)));
    // The singleton is claimed before anything is opened, so a second Platform in the process
    // fails without touching any device.
    if (!Singleton<Platform>::claim(*platform))
        return Failure{"a device is already open in this process"};
    if (auto opened = platform->open_device(); !opened)
        return Failure{opened.error()};
    // A window system that fails to open here is opened headless on first
    // use; whoever needs the real window opens it explicitly.
    if (platform->m_options.open_windows)
        platform->open_window_system();
    return platform;
}

Expected<void> Platform::open_device() {
    const std::string root = m_device.root().string();
    std::error_code error;
    // The empty-PARLEX_DEVICE error wins before the root is even examined.
    if (!m_options.device_setting_error.empty())
        return Failure{m_options.device_setting_error};
    // The error_code overloads make a failing filesystem query count as absent rather than throw.
    if (m_options.creation == DeviceCreation::ExistingOnly && !std::filesystem::exists(m_device.root(), error))
        return Failure{"there is no device at " + root + " (parlex-device init makes one)"};
    if (m_options.creation == DeviceCreation::ExistingOnly && !std::filesystem::is_directory(m_device.root(), error))
        return Failure{"the device " + root + " is not a directory"};
    if (!m_device.create_layout())
        return Failure{"cannot create the device directory " + root};
    if (auto opened = m_database.open(m_device.database_path().string()); !opened)
        return Failure{"device " + root + ": " + opened.error()};
    return {};
}

Platform::~Platform() {
    // The window system is destroyed first, while instance() still finds this Platform.
    m_windows.reset();
    Singleton<Platform>::release(*this);
}

Expected<void> Platform::open_window_system() {
    // Once a window system exists, a stored backend error is no longer reported.
    if (m_windows)
        return {};
    if (!m_options.backend_setting_error.empty())
        return Failure{m_options.backend_setting_error};
    if (m_options.backend == BackendKind::Headless) {
        open_headless_window_system();
        return {};
    }
    auto backend = SdlBackend::create(*m_clock, m_options.screen);
    // The failure message tells the user how to run without a window.
    if (!backend)
        return Failure{backend.error() + "; PARLEX_BACKEND=headless runs without a window"};
    m_windows = std::make_unique<WindowSystem>(std::move(*backend), m_options.screen);
    return {};
}

void Platform::open_headless_window_system() {
    auto headless = std::make_unique<HeadlessBackend>(*m_clock);
    // This raw pointer stays valid as long as m_windows owns the backend.
    m_headless = headless.get();
    m_windows = std::make_unique<WindowSystem>(std::move(headless), m_options.screen);
}

WindowSystem& Platform::windows() {
    // Any failure here, including a bad PARLEX_BACKEND, ends in a headless window system, so a
    // window system is always returned.
    if (!m_windows && !open_window_system())
        open_headless_window_system();
    return *m_windows;
}

Platform& Platform::instance() {
    Platform* platform = Singleton<Platform>::current();
    // Using the platform before open succeeded is a programming error, so the process stops with a
    // message instead of returning.
    if (!platform) {
        std::fputs("parlex: the device is used before it was opened\n", stderr);
        std::abort();
    }
    return *platform;
}

// Lets callers check for an open device without the abort that instance() would cause.
bool Platform::exists() { return Singleton<Platform>::current() != nullptr; }

}  // namespace parlex::platform
