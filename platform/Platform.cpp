#include "platform/Platform.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/SdlBackend.h"

namespace parlex::platform {

namespace {
Platform* g_platform = nullptr;
}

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
    options.creation = DeviceCreation::ExistingOnly;
    // An empty setting is a mistake (an unset variable in a script), not a
    // request for the default device or the current directory.
    if (const char* device = std::getenv("PARLEX_DEVICE"); device && !*device)
        options.device_setting_error =
            "PARLEX_DEVICE is set but empty: name the device directory, or unset it for the default";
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
    if (m_options.backend == BackendKind::Headless && m_options.clock == HeadlessBackend::ClockKind::Virtual)
        m_clock = std::make_unique<VirtualClock>();
    else
        m_clock = std::make_unique<RealClock>();
    if (g_platform) {
        m_error = "a device is already open in this process";
        return;
    }
    g_platform = this;
    if (!open_device())
        return;
    if (m_options.open_windows)
        open_window_system();
}

bool Platform::open_device() {
    const std::string root = m_device.root().string();
    std::error_code error;
    if (!m_options.device_setting_error.empty())
        m_error = m_options.device_setting_error;
    else if (m_options.creation == DeviceCreation::ExistingOnly && !std::filesystem::exists(m_device.root(), error))
        m_error = "there is no device at " + root + " (parlex-device init makes one)";
    else if (m_options.creation == DeviceCreation::ExistingOnly && !std::filesystem::is_directory(m_device.root(), error))
        m_error = "the device " + root + " is not a directory";
    else if (!m_device.create_layout())
        m_error = "cannot create the device directory " + root;
    else if (!m_database.open(m_device.database_path().string()))
        m_error = "device " + root + ": " + m_database.error();
    return m_error.empty();
}

Platform::~Platform() {
    m_windows.reset();
    if (g_platform == this)
        g_platform = nullptr;
}

bool Platform::open_window_system() {
    if (m_windows)
        return true;
    if (!m_options.backend_setting_error.empty()) {
        m_window_error = m_options.backend_setting_error;
        return false;
    }
    if (m_options.backend == BackendKind::Headless) {
        open_headless_window_system();
        return true;
    }
    std::string reason;
    std::unique_ptr<Backend> backend = SdlBackend::create(*m_clock, m_options.screen, reason);
    if (!backend) {
        m_window_error = reason + "; PARLEX_BACKEND=headless runs without a window";
        return false;
    }
    m_windows = std::make_unique<WindowSystem>(std::move(backend), m_options.screen);
    return true;
}

void Platform::open_headless_window_system() {
    auto headless = std::make_unique<HeadlessBackend>(*m_clock);
    m_headless = headless.get();
    m_windows = std::make_unique<WindowSystem>(std::move(headless), m_options.screen);
}

WindowSystem& Platform::windows() {
    if (!m_windows && !open_window_system())
        open_headless_window_system();
    return *m_windows;
}

Platform& Platform::instance() {
    if (!g_platform) {
        std::fputs("parlex: the device is used before it was opened\n", stderr);
        std::abort();
    }
    return *g_platform;
}

bool Platform::exists() { return g_platform != nullptr; }

}  // namespace parlex::platform
