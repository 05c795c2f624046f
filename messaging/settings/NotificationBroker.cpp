/*
 * Runs the device's notification broker over the device registry and the registrations stored in
 * the device database. set_value writes a DWORD and, only when the value changed, starts every
 * registration on that key and value name whose condition holds for the new value. Names are
 * compared with ASCII case folding. start splits the command line, maps its first word to the host
 * program and starts that program with the device's root passed in its environment.
 * publish_unread_count counts the store's unread inbox messages under the database lock and feeds
 * the count to set_value.
 */
#include "messaging/settings/NotificationBroker.h"

#include <cstdlib>
#include <filesystem>
#include <mutex>

#include "messaging/settings/MessagingSettings.h"
#include "messaging/settings/NotificationRegistry.h"
#include "messaging/store/StoreWriter.h"
#include "platform/DatabaseLock.h"
#include "platform/Platform.h"
#include "platform/Shell.h"
#include "platform/Unicode.h"
#include "runtime/Log.h"

namespace parlex {

namespace {

// Only A to Z are folded; any other character, such as an accented letter, must match exactly.
bool same_ascii_case_blind(std::u16string_view a, std::u16string_view b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char16_t x = a[i] >= u'A' && a[i] <= u'Z' ? static_cast<char16_t>(a[i] + 32) : a[i];
        char16_t y = b[i] >= u'A' && b[i] <= u'Z' ? static_cast<char16_t>(b[i] + 32) : b[i];
        if (x != y)
            return false;
    }
    return true;
}

}  // namespace

// Quotes toggle and are dropped, and only spaces outside quotes separate words. Example: "\Program
// Files\Parlex\Parlex.exe" message gives two words, and a"b c"d gives the single word ab cd. An
// empty or all-space line gives no words.
std::vector<std::u16string> NotificationBroker::split_command_line(std::u16string_view line) {
    std::vector<std::u16string> words;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && line[i] == u' ')
            ++i;
        if (i >= line.size())
            break;
        std::u16string word;
        bool quoted = false;
        for (; i < line.size(); ++i) {
            if (line[i] == u'"') {
                quoted = !quoted;
                continue;
            }
            if (line[i] == u' ' && !quoted)
                break;
            word.push_back(line[i]);
        }
        words.push_back(std::move(word));
    }
    return words;
}

// An empty PARLEX_PROGRAM counts as unset.
std::string NotificationBroker::default_host_program() {
    // A host setting, like the opener: the device's data never chooses it.
    if (const char* program = std::getenv("PARLEX_PROGRAM"); program && *program)
        return program;
    return platform::shell::sibling_program("parlex");
}

std::string NotificationBroker::host_program(std::u16string_view program) const {
    // Never the device's own link or any other file of the device: those
    // may point anywhere.
    if (same_ascii_case_blind(program, platform::DeviceDirectory::app_path))
        return m_host_program;
    return {};
}

bool NotificationBroker::start(std::u16string_view command_line, std::u16string_view name, std::uint32_t flags) {
    auto words = split_command_line(command_line);
    // An empty command line has no program word and is refused the same way.
    std::string program = words.empty() ? std::string() : host_program(words.front());
    if (program.empty()) {
        log_stream() << "NotificationBroker: registration " << name << " not started: {" << command_line
                     << "} does not start this device's " << platform::DeviceDirectory::app_path << "\n";
        return false;
    }
    std::vector<std::string> argv{program};
    for (std::size_t i = 1; i < words.size(); ++i)
        argv.push_back(platform::utf16_to_utf8(words[i]));
    // When flag bit 1 is clear, the registration's name is passed as the last argument.
    if ((flags & 1) == 0)
        argv.push_back(platform::utf16_to_utf8(name));
    // The started program works on this same device.
    return platform::shell::start_program(argv, {"PARLEX_DEVICE=" + m_device.device().root().string()});
}

platform::Expected<int> NotificationBroker::set_value(std::u16string_view key_path, std::u16string_view value_name,
                                                      std::uint32_t value) {
    auto& registry = m_device.registry();
    auto old = registry.query(key_path, value_name);
    auto wanted = platform::RegistryValue::of_dword(value);
    // An unchanged value is neither rewritten nor acted on, so publishing the same count again
    // starts nothing.
    if (old && *old == wanted)
        return 0;
    if (auto written = registry.set(key_path, value_name, wanted); !written)
        return platform::Failure{written.error()};
    int started = 0;
    // Each registration's condition is checked against the new value only; the old value plays no
    // part.
    for (auto& registration : NotificationRegistry(&m_device.database()).list()) {
        if (!same_ascii_case_blind(registration.key_path, key_path) ||
            !same_ascii_case_blind(registration.value_name, value_name) ||
            !NotificationRegistry::condition_holds(registration, value))
            continue;
        if (start(registration.command_line, registration.name, registration.flags))
            ++started;
    }
    return started;
}

int NotificationBroker::publish_unread_count() {
    std::int64_t unread = 0;
    {
        // The lock is held only while counting and is released before set_value runs.
        platform::DatabaseLock lock(m_device.database());
        unread = StoreWriter(m_device.database().sqlite()).unread_inbox_count();
    }
    // The 64-bit count is narrowed to the 32-bit value, and a failed write gives 0, the same as
    // nothing started.
    auto started = set_value(unread_count_key, unread_count_value, static_cast<std::uint32_t>(unread));
    return started ? *started : 0;
}

}  // namespace parlex
