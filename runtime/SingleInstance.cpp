#include "runtime/SingleInstance.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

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
    // This start's command line went to the running instance.
    bool handed_over = false;
};

SingleInstanceState& state() {
    static SingleInstanceState instance;
    return instance;
}

std::filesystem::path lock_path() {
    auto& device = platform::Platform::instance().device();
    return device.root() / (platform::utf16_to_utf8(state().class_name) + ".lock");
}

platform::Expected<std::filesystem::path> socket_path() {
    return platform::instance_socket_path(platform::Platform::instance().device().root(),
                                          platform::utf16_to_utf8(state().class_name));
}

}  // namespace

std::u16string window_class_name(const std::u16string& application_name) { return u"TavrinClass_" + application_name; }

bool show_running_instance_open_bracket(const std::u16string& command_line, const std::u16string& application_name) {
    log_stream() << "Application::show_running_instance_open_bracket cmd_line=" << command_line << "\n";
    SingleInstanceState& s = state();
    s.class_name = window_class_name(application_name);
    s.handed_over = false;
    bool found = false;
    if (!s.lock.acquire(lock_path())) {
        // Without the lock nothing would stop a second instance on this
        // device, so this start ends rather than risk one.
        log_stream() << "Application::show_running_instance_open_bracket mutex==0\n";
        std::fprintf(stderr, "parlex: cannot lock %s: %s; not starting a second instance on this device\n",
                     lock_path().c_str(), std::strerror(errno));
        return true;
    }
    // Holding the start lock, the socket is either served by a running
    // instance or left over from one that is gone.
    std::u16string text = command_line.empty() ? std::u16string(empty_command_line_text) : command_line;
    auto path = socket_path();
    switch (!path ? platform::HandOverResult::NoInstance : platform::hand_over(*path, text)) {
    case platform::HandOverResult::Delivered:
        log_stream() << "Application::EnumProc window found 1\n";
        found = true;
        s.handed_over = true;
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
    // Whether another instance runs is the running lock's answer, wherever
    // its socket is: one that takes no hand-overs still runs.
    if (!found && !s.lock.claim_running()) {
        log_stream() << "Application::show_running_instance_open_bracket running instance takes no hand-over\n";
        std::fprintf(stderr, "parlex: Parlex already runs on this device and cannot be handed the command line%s%s\n",
                     path ? "" : ": ", path.error().c_str());
        found = true;
    }
    if (found)
        s.lock.release();
    return found;
}

bool running_instance_took_command_line() { return state().handed_over; }

void single_instance_window_created(platform::WindowHandle main_window, const std::u16string& class_name) {
    SingleInstanceState& s = state();
    s.class_name = class_name;
    auto& windows = platform::Platform::instance().windows();
    auto path = socket_path();
    bool listening = path && s.server.start(
        *path,
        [&windows, main_window](std::u16string text) {
            platform::CopyData data{0, static_cast<std::uint32_t>(text.size() * 2), text.data()};
            windows.send_message(main_window, platform::wm::copy_data, 0, reinterpret_cast<std::intptr_t>(&data));
        },
        [](const std::string& reason) {
            log_stream() << "Application hand-over rejected: " << reason << "\n";
        });
    if (!listening) {
        std::string problem = path ? "cannot listen on " + path->string() : path.error();
        log_stream() << "Application cannot take hand-overs: " << problem << "\n";
        std::fprintf(stderr, "parlex: later starts on this device cannot hand over their command lines: %s\n",
                     path ? path->c_str() : path.error().c_str());
    }
    // Later starts may look for this window now; the running lock stays
    // until the end.
    s.lock.release_start();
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
