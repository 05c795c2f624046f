#include <cstdio>
#include <cstdlib>
#include <mutex>

#include "messaging/settings/DeviceNetwork.h"
#include "messaging/store/StoreWriter.h"
#include "tools/device/DeviceTool.h"
#include "tools/device/OpenDevice.h"
#include "tools/device/VerbOptions.h"

namespace parlex::device_tool {

namespace {

bool parse_count(const std::string& text, int limit, int& out) {
    char* end = nullptr;
    long value = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || *end != '\0' || value < 0 || value > limit)
        return false;
    out = static_cast<int>(value);
    return true;
}

int run_seed(const std::vector<std::string>& args) {
    VerbOptions options;
    if (!options.parse(args, {"--chats", "--messages"}, {}) || !options.positional().empty())
        return fail("seed: " + (options.error().empty() ? "unexpected words" : options.error()) +
                    " (see parlex-device seed --help)");
    int chats = 0;
    int messages = 0;
    if (!parse_count(options.value("--chats").value_or(""), 1000000, chats) || chats < 1)
        return fail("seed: say --chats N with N from 1 to 1000000");
    if (!parse_count(options.value("--messages").value_or(""), 10000000, messages))
        return fail("seed: say --messages M with M from 0 to 10000000");
    auto device = open_device();
    if (!device)
        return 1;
    std::lock_guard lock(device->database().mutex());
    std::uint64_t start = DeviceNetwork::now_file_time() - static_cast<std::uint64_t>(messages) * 600000000ULL;
    if (!StoreWriter(device->database().sqlite()).seed(chats, messages, start))
        return fail("seed: the store could not be filled: " + device->database().sqlite().error());
    std::printf("%d messages in %d chats\n", messages, chats);
    return 0;
}

Verb seed_verb({"seed", "fill the store with synthetic chats",
                "usage: parlex-device seed --chats N --messages M\n"
                "Adds M messages spread over N conversations (alternately received and sent,\n"
                "one minute apart, ending now) in one transaction; for benchmarks.\n",
                run_seed});

}  // namespace
}  // namespace parlex::device_tool
