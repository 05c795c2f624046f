/*
 * Maps the handheld's requests to start programs onto the host: every program starts through
 * posix_spawnp with an argument vector, never a command line, and a detached thread reaps each
 * child. Links, telephone numbers and device files become single opener arguments through
 * web_link, tel_uri or the host path of a device file. execute picks the branch by the lowercased
 * file name: the browser, the messaging program, or the opener. The only shared state read is the
 * process environment, for PARLEX_OPENER and for the entries a child inherits.
 */
#include "platform/Shell.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "platform/DeviceDirectory.h"
#include "platform/Unicode.h"

extern char** environ;

namespace parlex::platform::shell {

namespace {

bool starts_with_ignoring_case(std::u16string_view text, std::u16string_view prefix) {
    if (text.size() < prefix.size())
        return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        char16_t a = text[i];
        if (a >= u'A' && a <= u'Z')
            a = static_cast<char16_t>(a - u'A' + u'a');
        if (a != prefix[i])
            return false;
    }
    return true;
}

// The part after the last slash or backslash, lowercased so execute can compare it with lowercase
// names; a path without separators is taken whole.
std::u16string file_name(std::u16string_view path) {
    auto cut = path.find_last_of(u"\\/");
    std::u16string name(cut == std::u16string_view::npos ? path : path.substr(cut + 1));
    return to_lower(name);
}

// Strips leading and trailing characters that is_white_space accepts; an all-blank text yields an
// empty string, which execute takes as no link.
std::u16string trim(std::u16string_view text) {
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && is_white_space(text[begin]))
        ++begin;
    while (end > begin && is_white_space(text[end - 1]))
        --end;
    return std::u16string(text.substr(begin, end - begin));
}

}  // namespace

bool start_program(const std::vector<std::string>& argv) { return start_program(argv, {}); }

// The char pointers below only borrow the strings of argv, environment and environ, and are used
// only within this call.
bool start_program(const std::vector<std::string>& argv, const std::vector<std::string>& environment) {
    if (argv.empty() || argv[0].empty())
        return false;
    std::vector<char*> args;
    for (auto& arg : argv)
        args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    std::vector<char*> env;
    for (auto& entry : environment)
        env.push_back(const_cast<char*>(entry.c_str()));
    // The caller's entries come first; an inherited entry is kept only when no caller entry has
    // the same name before its '='. With environment {"PARLEX_DEVICE=/a"}, an inherited
    // PARLEX_DEVICE=/b is dropped and every other inherited entry follows.
    for (char** inherited = environ; *inherited; ++inherited) {
        std::string_view entry(*inherited);
        std::string_view name = entry.substr(0, entry.find('='));
        bool replaced = false;
        for (auto& own : environment)
            replaced = replaced || std::string_view(own).substr(0, own.find('=')) == name;
        if (!replaced)
            env.push_back(*inherited);
    }
    env.push_back(nullptr);
    // The program blocks its stop signals to read them on a thread of its
    // own; a started program must get them as usual, or it cannot be stopped.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none;
    sigemptyset(&none);
    sigset_t stop_signals;
    sigemptyset(&stop_signals);
    sigaddset(&stop_signals, SIGINT);
    sigaddset(&stop_signals, SIGTERM);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &stop_signals);
    // Both flags are needed: without SETSIGMASK the child keeps this process's blocked mask, and
    // without SETSIGDEF an ignored SIGINT or SIGTERM would stay ignored across the exec.
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    pid_t pid = 0;
    int spawned = posix_spawnp(&pid, args[0], nullptr, &attributes, args.data(), env.data());
    posix_spawnattr_destroy(&attributes);
    if (spawned != 0)
        return false;
    // Waiting on a detached thread keeps the ended child from staying a zombie without blocking
    // the caller; waitpid is repeated only when a signal interrupted it.
    std::thread([pid] {
        int status = 0;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
    return true;
}

std::string sibling_program(const std::string& name) {
    std::error_code error;
    // The running executable's path comes from the Linux /proc link; when it cannot be read there
    // is no sibling and the result is empty.
    auto self = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error)
        return {};
    auto sibling = self.parent_path() / name;
    // Only a file this process may execute counts; otherwise the empty string tells callers the
    // program is absent.
    return ::access(sibling.c_str(), X_OK) == 0 ? sibling.string() : std::string();
}

std::string opener() {
    // An empty PARLEX_OPENER counts as unset.
    if (const char* value = std::getenv("PARLEX_OPENER"); value && *value)
        return value;
    return "xdg-open";
}

std::string web_link(std::u16string_view link) {
    std::u16string text = trim(link);
    std::size_t scheme_length = 0;
    for (std::u16string_view scheme : {u"http://", u"https://"})
        if (starts_with_ignoring_case(text, scheme))
            scheme_length = scheme.size();
    std::string uri = scheme_length != 0 ? std::string() : std::string("http://");
    // The host is everything up to the path, query or fragment; it stays as
    // written (the opener knows international host names). After it,
    // characters outside ASCII travel percent-encoded as UTF-8, as addresses
    // do. Blanks and control characters anywhere would make the opener see a
    // different address than the one shown; they travel encoded too.
    const std::size_t host_end = std::min(text.find_first_of(u"/?#", scheme_length), text.size());
    const std::string host = utf16_to_utf8(std::u16string_view(text).substr(0, host_end));
    const std::string rest = utf16_to_utf8(std::u16string_view(text).substr(host_end));
    auto append = [&uri](const std::string& part, bool encode_non_ascii) {
        for (char c : part) {
            auto byte = static_cast<unsigned char>(c);
            // Bytes at or below 0x20 and DEL are encoded in both parts; bytes of 0x80 and above,
            // the UTF-8 of non-ASCII characters, only in the rest. Each becomes % and two
            // uppercase hex digits, a blank "%20".
            if (byte <= 0x20 || byte == 0x7F || (encode_non_ascii && byte >= 0x80)) {
                static constexpr char hex[] = "0123456789ABCDEF";
                uri += '%';
                uri += hex[byte >> 4];
                uri += hex[byte & 0xF];
            } else {
                uri += c;
            }
        }
    };
    append(host, false);
    append(rest, true);
    return uri;
}

std::string tel_uri(std::u16string_view number) {
    std::string dialable;
    // Only digits, +, * and # survive; "+1 (555) 010-2" gives "tel:+15550102".
    for (char16_t c : number)
        if ((c >= u'0' && c <= u'9') || c == u'+' || c == u'*' || c == u'#')
            dialable.push_back(static_cast<char>(c));
    return dialable.empty() ? std::string() : "tel:" + dialable;
}

bool open_with_opener(const std::string& target) {
    // The target goes to the opener as its only argument, unsplit.
    if (target.empty())
        return false;
    return start_program({opener(), target});
}

namespace {

// A start that failed says no more than that.
Expected<void> started(bool ok) { return ok ? Expected<void>() : Failure{}; }

}  // namespace

Expected<void> execute(const DeviceDirectory& device, std::u16string_view device_file, std::u16string_view parameters,
                       TransportKind transport) {
    // Lowercased, so "IEXPLORE.EXE" and "iexplore.exe" choose the same branch.
    std::u16string name = file_name(device_file);
    if (name == u"iexplore.exe") {
        if (trim(parameters).empty())
            return Failure{"no link to open"};
        return started(open_with_opener(web_link(parameters)));
    }
    if (name == u"tmail.exe") {
        // With a modem nothing is started and the call succeeds.
        if (transport == TransportKind::Modem)
            return {};
        // The messaging program sends what the program submitted: on this
        // device that is the device tool's transport, run once.
        std::string transport = sibling_program("parlex-device");
        if (transport.empty())
            return Failure{"the device has no messaging transport (parlex-device is not beside the program)"};
        // Passes the device root as PARLEX_DEVICE, replacing any inherited value; a spawn failure
        // becomes a Failure without a reason.
        return started(start_program({transport, "transport", "--once"}, {"PARLEX_DEVICE=" + device.root().string()}));
    }
    // The remaining cases need a host file: the device path is mapped with read access and must
    // exist.
    auto host = device.host_path(device_file, DeviceDirectory::Access::Read);
    std::error_code error;
    if (!std::filesystem::exists(host, error))
        return Failure{"no such file on the device"};
    // A folder, or a file whose lowercased name does not end in .exe, opens with the opener by its
    // absolute host path; a name shorter than four characters cannot end in .exe.
    if (std::filesystem::is_directory(host, error) || name.size() < 4 || name.substr(name.size() - 4) != u".exe")
        return started(open_with_opener(std::filesystem::absolute(host, error).string()));
    // Any other .exe on the device is refused with a reason.
    return Failure{"the device cannot run that program"};
}

}  // namespace parlex::platform::shell
