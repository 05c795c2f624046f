/*
 * Implements the "notifications" verb over the NotificationRegistry stored in the device database.
 * The first argument picks list, add or remove, and the rest are parsed for --key and --value.
 * list prints every registration, add fills a new one with default key and value names, and remove
 * deletes one by name. Names and fields are widened to UTF-16 on the way in and narrowed to UTF-8
 * on the way out.
 */
#include <cstdio>

#include "messaging/settings/MessagingSettings.h"
#include "messaging/settings/NotificationRegistry.h"
#include "platform/Unicode.h"
#include "tools/device/DeviceTool.h"
#include "tools/device/OpenDevice.h"
#include "tools/device/VerbOptions.h"

namespace parlex::device_tool {

namespace {

int run_notifications(const std::vector<std::string>& args) {
    if (args.empty())
        return fail("notifications: say list, add or remove (see parlex-device notifications --help)");
    const std::string action = args[0];
    std::vector<std::string> rest(args.begin() + 1, args.end());
    // Only the words after the action are parsed, so the action word itself never counts as a
    // positional.
    auto options = VerbOptions::parse(rest, {"--key", "--value"}, {});
    if (!options)
        return fail("notifications " + action + ": " + options.error());
    const auto& words = options->positional();
    // Counts are checked before the action is validated. "foo a" passes this test through the
    // remove branch and is then rejected as unknown below, while "foo a b" fails here as a wrong
    // number of arguments.
    if (action == "list" ? !words.empty() : action == "add" ? words.size() != 2 : words.size() != 1)
        return fail("notifications " + action + ": wrong number of arguments (see parlex-device notifications --help)");
    if (action != "list" && action != "add" && action != "remove")
        return fail("notifications: unknown action \"" + action + "\"");
    // The device is opened only once the arguments are valid, so a usage error never touches a
    // device.
    auto device = open_device();
    if (!device)
        return 1;
    NotificationRegistry registry(&device->database());
    if (action == "list") {
        // Each registration is one line with four tab-separated fields: name, key path, value name
        // and command line.
        for (auto& r : registry.list())
            std::printf("%s\t%s\t%s\t%s\n", platform::utf16_to_utf8(r.name).c_str(),
                        platform::utf16_to_utf8(r.key_path).c_str(), platform::utf16_to_utf8(r.value_name).c_str(),
                        platform::utf16_to_utf8(r.command_line).c_str());
        return 0;
    }
    if (action == "remove") {
        // Any result other than notification_ok is reported as a missing registration.
        if (registry.remove(platform::widen_utf8(words[0])) != notification_ok)
            return fail("notifications remove: no registration \"" + words[0] + "\"");
        return 0;
    }
    NotificationRegistration r;
    r.name = platform::widen_utf8(words[0]);
    r.command_line = platform::widen_utf8(words[1]);
    // The default key starts as UTF-16, is narrowed to match the option's type and widened again,
    // so both paths end in the same form.
    r.key_path = platform::widen_utf8(options->value("--key").value_or(platform::utf16_to_utf8(unread_count_key)));
    r.value_name = platform::widen_utf8(options->value("--value").value_or("Count"));
    std::uint32_t result = registry.add(r);
    if (result == notification_already_registered)
        return fail("notifications add: \"" + words[0] + "\" is already registered");
    // Any other failure is blamed on the database write, and SQLite's last error text is appended.
    if (result != notification_ok)
        return fail("notifications add: cannot write the registration: " + device->database().sqlite().last_error());
    return 0;
}

Verb notifications_verb(
    {"notifications", "list, add and remove notification registrations",
     "usage: parlex-device notifications list\n"
     "       parlex-device notifications add NAME COMMAND-LINE [--key KEY] [--value NAME]\n"
     "       parlex-device notifications remove NAME\n"
     "A registration starts its command line (without a shell) whenever the device\n"
     "tool changes the watched value to anything but 0. The default watched value is\n"
     "\"Count\" of \"HKEY_CURRENT_USER\\System\\State\\Messages\\SMS\\Unread\". A command line\n"
     "whose program is the device's \"\\Program Files\\Parlex\\Parlex.exe\" starts the\n"
     "host program PARLEX_PROGRAM (default: parlex beside this tool); any other command\n"
     "line is never started (the refusal goes to the device's log), since a device\n"
     "may come from elsewhere.\n",
     run_notifications});

}  // namespace
}  // namespace parlex::device_tool
