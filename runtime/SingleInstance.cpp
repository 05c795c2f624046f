#include "runtime/SingleInstance.h"

#include "platform/InstanceChannel.h"
#include "platform/MessageIds.h"
#include "platform/Platform.h"
#include "platform/Unicode.h"
#include "runtime/Log.h"

namespace parlex {

namespace {

struct SingleInstanceState {
    std::u16string class_name;
    platform::InstanceLock lock;
    platform::InstanceServer server;
};

SingleInstanceState& state() {
    static SingleInstanceState instance;
    return instance;
}

std::filesystem::path lock_path() {
    auto& device = platform::Platform::instance().device();
    return device.root() / (platform::utf16_to_utf8(state().class_name) + ".lock");
}

std::filesystem::path socket_path() {
    return platform::instance_socket_path(platform::Platform::instance().device().root(),
                                          platform::utf16_to_utf8(state().class_name));
}

}  // namespace

std::u16string window_class_name(const std::u16string& application_name) { return u"TavrinClass_" + application_name; }

bool show_running_instance_open_bracket(const std::u16string& command_line, const std::u16string& application_name) {
    log_stream() << "Application::show_running_instance_open_bracket cmd_line=" << command_line << "\n";
    SingleInstanceState& s = state();
    s.class_name = window_class_name(application_name);
    bool found = false;
    if (!s.lock.acquire(lock_path())) {
        log_stream() << "Application::show_running_instance_open_bracket mutex==0\n";
        return false;
    }
    // Holding the lock, the socket is either served by a running instance
    // or left over from one that is gone.
    std::u16string text = command_line.empty() ? std::u16string(empty_command_line_text) : command_line;
    switch (platform::hand_over(socket_path(), text)) {
    case platform::HandOverResult::Delivered:
        log_stream() << "Application::EnumProc window found 1\n";
        found = true;
        log_stream() << "Application::EnumProc window found 2\n";
        break;
    case platform::HandOverResult::Failed:
        // An instance answered but did not take the line: it is running,
        // so this start still ends rather than run twice.
        log_stream() << "Application::EnumProc window found, hand-over failed\n";
        found = true;
        break;
    case platform::HandOverResult::NoInstance:
        break;
    }
    if (found)
        s.lock.release();
    return found;
}

void single_instance_window_created(platform::WindowHandle main_window, const std::u16string& class_name) {
    SingleInstanceState& s = state();
    s.class_name = class_name;
    auto& windows = platform::Platform::instance().windows();
    bool listening = s.server.start(
        socket_path(),
        [&windows, main_window](std::u16string text) {
            platform::CopyData data{0, static_cast<std::uint32_t>(text.size() * 2), text.data()};
            windows.send_message(main_window, platform::wm::copy_data, 0, reinterpret_cast<std::intptr_t>(&data));
        },
        [](const std::string& reason) {
            log_stream() << "Application hand-over rejected: " << reason << "\n";
        });
    if (!listening)
        log_stream() << "Application cannot take hand-overs: " << socket_path().string() << "\n";
    s.lock.release();
}

void single_instance_shutdown() {
    SingleInstanceState& s = state();
    // A hand-over waiting for the message loop must not wait forever once
    // the loop is gone.
    if (platform::Platform::exists() && platform::Platform::instance().has_window_system())
        platform::Platform::instance().windows().abandon_pending_sends();
    s.server.stop();
    s.lock.release();
}

}  // namespace parlex
