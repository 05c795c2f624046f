// parlex-device: the emulated device and its phone network, for people and
// tests. It works on the device named by PARLEX_DEVICE, like the program.

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/Unicode.h"
#include "tools/device/DeviceTool.h"

using namespace parlex::device_tool;

namespace {

// Sorts a copy of verbs() by name, so the listing order does not depend on the order verbs()
// returns them in.
void print_usage(std::FILE* out) {
    std::fprintf(out,
                 "usage: parlex-device VERB [ARGS...]\n"
                 "Works on the device directory named by PARLEX_DEVICE (default ~/.local/share/parlex/device);\n"
                 "'parlex-device init' makes it, every other verb needs it made.\n\n"
                 "verbs:\n");
    auto list = verbs();
    std::sort(list.begin(), list.end(), [](auto& a, auto& b) { return std::strcmp(a.name, b.name) < 0; });
    for (auto& verb : list)
        std::fprintf(out, "  %-14s %s\n", verb.name, verb.summary);
    std::fprintf(out, "\n'parlex-device VERB --help' describes one verb.\n");
}

}  // namespace

int main(int argc, char** argv) {
    // Giving no verb at all prints the usage to stderr and exits with exit_usage, as an unknown
    // verb does.
    if (argc < 2) {
        print_usage(stderr);
        return exit_usage;
    }
    std::string name = argv[1];
    if (name == "--help" || name == "-h" || name == "help") {
        print_usage(stdout);
        return 0;
    }
    std::vector<std::string> args(argv + 2, argv + argc);
    // Every argument must be valid UTF-8 before any verb runs, so the verbs' widen_utf8 calls only
    // ever see valid text.
    for (auto& arg : args) {
        if (!parlex::platform::utf8_to_utf16(arg))
            return fail("an argument is not valid UTF-8");
    }
    for (auto& verb : verbs()) {
        if (name != verb.name)
            continue;
        // Help is answered here from the verb's usage text, before its runner is called.
        if (wants_help(args)) {
            std::fputs(verb.usage, stdout);
            return 0;
        }
        return verb.run(args);
    }
    std::fprintf(stderr, "parlex-device: unknown verb \"%s\"\n\n", name.c_str());
    print_usage(stderr);
    return exit_usage;
}
