#include "tools/device/DeviceTool.h"

#include <cstdio>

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

bool wants_help(const std::vector<std::string>& args) {
    for (auto& arg : args)
        if (arg == "--help" || arg == "-h")
            return true;
    return false;
}

}  // namespace parlex::device_tool
