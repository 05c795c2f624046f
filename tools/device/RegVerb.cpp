/*
 * Implements the reg verb, which reads, writes, deletes and lists device registry values. run_reg
 * checks the argument count, the action, the key's root and, for set, the key path before it opens
 * the device, so argument mistakes fail without touching it. get prints one value. set writes a
 * DWORD through the notification broker and a string straight to the registry. delete tells a
 * missing key apart from a missing value, and list prints escaped, tab-separated lines.
 */
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <optional>

#include "messaging/settings/NotificationBroker.h"
#include "platform/Registry.h"
#include "platform/Unicode.h"
#include "tools/device/DeviceTool.h"
#include "tools/device/OpenDevice.h"

namespace parlex::device_tool {

namespace {

const char* const usage =
    "usage: parlex-device reg get KEY NAME\n"
    "       parlex-device reg set KEY NAME --dword N\n"
    "       parlex-device reg set KEY NAME --string TEXT\n"
    "       parlex-device reg delete KEY NAME\n"
    "       parlex-device reg list [KEY]\n"
    "Reads and writes the device registry. KEY is a full key text as the program\n"
    "writes it, such as \"HKEY_CURRENT_USER\\Software\\Korva\". N is decimal or 0x hex.\n"
    "list prints one value a line: KEY, NAME, dword or string, and the value, tab-separated.\n"
    "In NAME and the value a tab, line end, carriage return and backslash are written\n"
    "as \\t \\n \\r \\\\ and other control characters as \\xNN (in KEY the same but for\n"
    "the backslashes, which separate its key names). A key name has at most 255\n"
    "characters and a key lies at most 512 levels below its root.\n";

std::u16string wide(const std::string& text) { return platform::widen_utf8(text); }

// Unlike list, get prints a string value as plain UTF-8 with no escaping, and a DWORD in unsigned
// decimal.
void print_value(const platform::RegistryValue& value) {
    if (value.type == platform::RegistryType::Dword)
        std::printf("%u\n", value.dword);
    else
        std::printf("%s\n", platform::utf16_to_utf8(value.text).c_str());
}

// The DWORD the whole text spells in decimal or 0x hex.
std::optional<std::uint32_t> parse_dword(const std::string& text) {
    // strtoull accepts a leading sign and negates the result modulo 2^64, so "-1" would read as
    // the largest value; testing the first character keeps signs out.
    if (text.empty() || text[0] == '-' || text[0] == '+')
        return std::nullopt;
    // strtoull sets ERANGE on overflow but never clears errno, so errno is reset first.
    errno = 0;
    char* end = nullptr;
    // Base 0 picks the base from the prefix: "0x1F" and "31" both read as 31, and a leading 0
    // reads as octal.
    unsigned long long value = std::strtoull(text.c_str(), &end, 0);
    // end must reach the terminator, so "12abc" and a bare "0x" fail; 4294967296 parses but is
    // above the DWORD range and fails.
    if (errno != 0 || *end != '\0' || value > 0xFFFFFFFFULL)
        return std::nullopt;
    return static_cast<std::uint32_t>(value);
}

int run_reg(const std::vector<std::string>& args) {
    if (args.empty())
        return fail("reg: say get, set, delete or list (see parlex-device reg --help)");
    const std::string& action = args[0];
    // Word counts include the action. set needs action, KEY, NAME, --dword or --string, and the
    // value (5); get and delete need action, KEY and NAME (3); list takes 1 or 2.
    std::size_t needed = action == "list" ? 1 : action == "set" ? 5 : 3;
    // The count is checked before the action name, so "reg frob" alone reports a wrong number of
    // arguments, not an unknown action.
    if ((action == "list" && args.size() > 2) || (action != "list" && args.size() != needed))
        return fail("reg " + action + ": wrong number of arguments (see parlex-device reg --help)");
    if (action != "get" && action != "set" && action != "delete" && action != "list")
        return fail("reg: unknown action \"" + action + "\"");
    // Only list may leave out KEY; it then gets an empty key, which skips the root check below.
    std::u16string key = args.size() > 1 ? wide(args[1]) : std::u16string();
    if (!key.empty() && !platform::Registry::has_valid_root(key))
        return fail("reg: \"" + args[1] +
                    "\" does not start with HKEY_CLASSES_ROOT, HKEY_LOCAL_MACHINE, HKEY_USERS or HKEY_CURRENT_USER");
    // Only set checks the whole key path, and it does so before the device is opened.
    if (action == "set") {
        if (std::string problem = platform::Registry::key_path_problem(key); !problem.empty())
            return fail("reg set: " + problem);
    }
    // A device that cannot be opened ends the verb with status 1 and no message here.
    auto device = open_device();
    if (!device)
        return 1;
    platform::Registry& registry = device->registry();

    if (action == "get") {
        auto value = registry.query(key, wide(args[2]));
        if (!value)
            return fail("reg get: no value \"" + args[2] + "\" under " + args[1]);
        print_value(*value);
        return 0;
    }
    if (action == "set") {
        platform::RegistryValue value;
        if (args[3] == "--dword") {
            auto number = parse_dword(args[4]);
            if (!number)
                return fail("reg set: \"" + args[4] + "\" is not a number from 0 to 4294967295");
            value = platform::RegistryValue::of_dword(*number);
        } else if (args[3] == "--string") {
            value = platform::RegistryValue::of_string(wide(args[4]));
        } else {
            return fail("reg set: say --dword N or --string TEXT");
        }
        // DWORD writes go through the notification broker, so that a change
        // of a watched value starts its registrations as on the handheld.
        if (value.type == platform::RegistryType::Dword) {
            // After the broker write, the value is read back and compared with what was asked, so
            // a write that reports success but stores something else still fails.
            auto written = NotificationBroker(*device).set_value(key, wide(args[2]), value.dword);
            auto stored = registry.query(key, wide(args[2]));
            if (!written || !stored || !(*stored == value))
                return fail("reg set: cannot write the value: " + written.error());
        } else if (auto written = registry.set(key, wide(args[2]), value); !written) {
            return fail("reg set: cannot write the value: " + written.error());
        }
        return 0;
    }
    if (action == "delete") {
        // remove tells an error apart from a missing key or a missing value, and each of these
        // gets its own message and a nonzero status.
        auto removed = registry.remove(key, wide(args[2]));
        if (!removed)
            return fail("reg delete: cannot delete: " + removed.error());
        switch (*removed) {
        case platform::Registry::DeleteResult::Deleted: return 0;
        case platform::Registry::DeleteResult::NoKey: return fail("reg delete: no key " + args[1]);
        case platform::Registry::DeleteResult::NoValue:
            return fail("reg delete: no value \"" + args[2] + "\" under " + args[1]);
        }
    }
    // Only list reaches here, since every other action has returned. Backslash::Keep leaves the
    // key's backslashes as separators, while NAME and string values get every backslash escaped.
    for (auto& entry : registry.list(key)) {
        bool dword = entry.value.type == platform::RegistryType::Dword;
        std::string shown = dword ? std::to_string(entry.value.dword) : escaped(entry.value.text);
        std::printf("%s\t%s\t%s\t%s\n", escaped(entry.key_path, Backslash::Keep).c_str(), escaped(entry.name).c_str(),
                    dword ? "dword" : "string", shown.c_str());
    }
    return 0;
}

// Holds the verb's name, summary, help text and runner, the fields main reads when it matches
// argv[1].
Verb reg_verb({"reg", "read and write registry values", usage, run_reg});

}  // namespace
}  // namespace parlex::device_tool
