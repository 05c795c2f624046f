#include "tools/device/DeviceTool.h"

#include <cstdio>

#include "platform/Unicode.h"

namespace parlex::device_tool {

namespace {
std::vector<VerbInfo>& table() {
    static std::vector<VerbInfo> verbs;
    return verbs;
}
}  // namespace

Verb::Verb(VerbInfo info) { table().push_back(std::move(info)); }

const std::vector<VerbInfo>& verbs() { return table(); }

int fail(const std::string& message) {
    std::fprintf(stderr, "parlex-device: %s\n", message.c_str());
    return 1;
}

std::string one_line(const std::u16string& text) {
    std::string line = platform::utf16_to_utf8(text);
    for (auto& c : line)
        if (c == '\n' || c == '\r' || c == '\t')
            c = ' ';
    return line;
}

bool wants_help(const std::vector<std::string>& args) {
    for (auto& arg : args)
        if (arg == "--help" || arg == "-h")
            return true;
    return false;
}

}  // namespace parlex::device_tool
