/*
 * Starts device programs, finds installed ones and dials numbers through the platform shell,
 * logging each attempt and any failure to start.
 */
#include "runtime/ShellAccess.h"

#include "platform/DeviceTransport.h"
#include "platform/Platform.h"
#include "platform/Shell.h"
#include "runtime/File.h"
#include "runtime/Log.h"
#include "runtime/Paths.h"
#include "runtime/RegistryAccess.h"

namespace parlex {

bool execute_file(std::u16string_view file, std::u16string_view parameters) {
    // Path macros are expanded first, so "%windows%/iexplore.exe" reaches the shell as a
    // backslashed device path; the transport kind is read from the registry's settings at each
    // call.
    std::u16string expanded = expand_path(file);
    log_stream() << "execute_file(" << expanded << "} {" << parameters << ")\n";
    auto& platform = platform::Platform::instance();
    auto started = platform::shell::execute(platform.device(), expanded, parameters,
                                            platform::read_transport_settings(platform.registry()).kind);
    if (!started)
        log_stream() << "execute_file not started: " << started.error() << "\n";
    return started.ok();
}

bool is_installed(std::u16string_view program_name, std::u16string_view executable_name, std::u16string& out_path) {
    std::u16string key = u"HKEY_LOCAL_MACHINE\\Software\\Apps\\";
    key += program_name;
    // An empty InstallDir gives false; otherwise the executable is appended after a backslash and
    // must exist on the device, that is, its attributes must not be -1.
    reg_read_string(key, u"InstallDir", out_path);
    if (out_path.empty())
        return false;
    out_path += u'\\';
    out_path += executable_name;
    return file_status(out_path).attributes != -1;
}

bool make_phone_call(std::u16string_view number) {
    log_stream() << "make_phone_call(" << number << ")\n";
    std::string uri = platform::shell::tel_uri(number);
    // An empty URI means the number had no digits to dial, and the opener is then not tried.
    bool placed = !uri.empty() && platform::shell::open_with_opener(uri);
    if (!placed)
        log_stream() << "make_phone_call not placed: " << (uri.empty() ? "no digits to dial" : "the opener did not start")
                     << "\n";
    return placed;
}

}  // namespace parlex
