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
    const char* backend = std::getenv("PARLEX_BACKEND");
    if (backend && std::strcmp(backend, "headless") == 0) {
        options.backend = BackendKind::Headless;
    } else {
        if (backend && *backend && std::strcmp(backend, "sdl") != 0)
            std::fprintf(stderr, "parlex: PARLEX_BACKEND=\"%s\" is neither sdl nor headless; using sdl\n", backend);
        options.backend = BackendKind::Sdl;
    }
    options.clock = HeadlessBackend::ClockKind::Real;
    options.screen = ScreenProfile::from_environment();
    return options;
}

Platform::Platform(PlatformOptions options)
    : m_options(std::move(options)), m_device(m_options.device_root, m_options.data_dir), m_registry(m_database) {
    if (m_options.backend == BackendKind::Headless && m_options.clock == HeadlessBackend::ClockKind::Virtual)
        m_clock = std::make_unique<VirtualClock>();
    else
        m_clock = std::make_unique<RealClock>();
    if (g_platform) {
        m_error = "a device is already open in this process";
        return;
    }
    g_platform = this;
    if (!m_device.create_layout())
        m_error = "cannot create the device directory " + m_device.root().string();
    else if (!m_database.open(m_device.database_path().string()))
        m_error = m_database.error();
    if (m_options.open_windows)
        open_window_system();
}

Platform::~Platform() {
    m_windows.reset();
    if (g_platform == this)
        g_platform = nullptr;
}

void Platform::open_window_system() {
    if (m_windows)
        return;
    std::unique_ptr<Backend> backend;
    if (m_options.backend == BackendKind::Sdl) {
        std::string reason;
        backend = SdlBackend::create(*m_clock, m_options.screen, reason);
        if (!backend)
            std::fprintf(stderr, "parlex: %s; running without a window\n", reason.c_str());
    }
    if (!backend) {
        auto headless = std::make_unique<HeadlessBackend>(*m_clock);
        m_headless = headless.get();
        backend = std::move(headless);
    }
    m_windows = std::make_unique<WindowSystem>(std::move(backend), m_options.screen);
}

WindowSystem& Platform::windows() {
    if (!m_windows)
        open_window_system();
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
