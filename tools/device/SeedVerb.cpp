/*
 * Implements the seed verb, which fills the store with synthetic chats for benchmarks: it checks
 * --chats and --messages, opens the device and, under the database lock, has StoreWriter::seed
 * write the messages.
 */
#include <cstdio>

#include "messaging/settings/DeviceNetwork.h"
#include "messaging/store/StoreWriter.h"
#include "platform/DatabaseLock.h"
#include "tools/device/DeviceTool.h"
#include "tools/device/OpenDevice.h"
#include "tools/device/VerbOptions.h"

namespace parlex::device_tool {

namespace {

int run_seed(const std::vector<std::string>& args) {
    auto options = VerbOptions::parse(args, {"--chats", "--messages"}, {});
    if (!options || !options->positional().empty())
        return fail("seed: " + (options ? "unexpected words" : options.error()) +
                    " (see parlex-device seed --help)");
    // Chats range from 1 to 1000000 and messages from 0 to 10000000, so both fit in an int for the
    // casts below.
    auto chats_value = parse_number(options->value("--chats").value_or(""), 1, 1000000);
    if (!chats_value)
        return fail("seed: say --chats N with N from 1 to 1000000");
    auto messages_value = parse_number(options->value("--messages").value_or(""), 0, 10000000);
    if (!messages_value)
        return fail("seed: say --messages M with M from 0 to 10000000");
    int chats = static_cast<int>(*chats_value);
    int messages = static_cast<int>(*messages_value);
    auto device = open_device();
    if (!device)
        return 1;
    platform::DatabaseLock lock(device->database());
    // start is messages × 600000000 file-time units before now, so with the one-minute spacing the
    // usage describes, the run ends about now. For example, 10 messages start 6000000000 units
    // back.
    std::uint64_t start = DeviceNetwork::now_file_time() - static_cast<std::uint64_t>(messages) * 600000000ULL;
    // On failure the SQLite connection's last error is shown.
    if (!StoreWriter(device->database().sqlite()).seed(chats, messages, start))
        return fail("seed: the store could not be filled: " + device->database().sqlite().last_error());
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
