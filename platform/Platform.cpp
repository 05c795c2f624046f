#include "platform/Platform.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/SdlBackend.h"

namespace parlex::platform {

namespace {
Platform* g_platform = nullptr;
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
    : m_device(options.device_root, options.data_dir), m_registry(m_database) {
    if (g_platform) {
        m_error = "a device is already open in this process";
        return;
    }
    g_platform = this;
    if (!m_device.create_layout())
        m_error = "cannot create the device directory " + m_device.root().string();
    else if (!m_database.open(m_device.database_path().string()))
        m_error = m_database.error();

    std::unique_ptr<Backend> backend;
    if (options.backend == BackendKind::Sdl) {
        auto sdl = SdlBackend::create(options.screen, m_error);
        backend = std::move(sdl);
    }
    if (!backend) {
        auto headless = std::make_unique<HeadlessBackend>(options.clock);
        m_headless = headless.get();
        backend = std::move(headless);
    }
    m_windows = std::make_unique<WindowSystem>(std::move(backend), options.screen);
}

Platform::~Platform() {
    m_windows.reset();
    if (g_platform == this)
        g_platform = nullptr;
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
