#include "tools/device/DeviceTool.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>

#include "platform/Unicode.h"

namespace parlex::device_tool {

namespace {
std::vector<VerbInfo>& table() {
    static std::vector<VerbInfo> verbs;
    return verbs;
}

volatile std::sig_atomic_t g_stop = 0;
void on_signal(int) { g_stop = 1; }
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

std::string counted(long long count, const char* one, const char* many) {
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

bool wants_help(const std::vector<std::string>& args) {
    for (auto& arg : args)
        if (arg == "--help" || arg == "-h")
            return true;
    return false;
}

std::optional<long> parse_number(const std::string& text, long low, long high) {
    char* end = nullptr;
    long value = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || *end != '\0' || value < low || value > high)
        return std::nullopt;
    return value;
}

void stop_on_interrupt() {
    std::signal(SIGINT, on_signal);
    std::signal(SIGTERM, on_signal);
}

bool stop_requested() { return g_stop != 0; }

}  // namespace parlex::device_tool
