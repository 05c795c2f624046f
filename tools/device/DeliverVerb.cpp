/*
 * Implements the deliver verb. It checks its options and turns the optional --time into a file
 * time. It then opens the device, hands the message to DeviceNetwork::deliver as incoming,
 * publishes the new unread count and prints the stored message's identifier in hexadecimal. The
 * static Verb at the end puts the verb in the table when the program starts.
 */
#include <cstdio>

#include "messaging/settings/DeviceNetwork.h"
#include "messaging/settings/NotificationBroker.h"
#include "messaging/store/StoreWriter.h"
#include "platform/Unicode.h"
#include "tools/device/DeviceTool.h"
#include "tools/device/OpenDevice.h"
#include "tools/device/VerbOptions.h"

namespace parlex::device_tool {

namespace {

int run_deliver(const std::vector<std::string>& args) {
    // --from, --name, --text and --time take values and no flag is accepted; any bare word is
    // refused just below.
    auto options = VerbOptions::parse(args, {"--from", "--name", "--text", "--time"}, {});
    if (!options || !options->positional().empty())
        return fail("deliver: " + (options ? "unexpected words" : options.error()) +
                    " (see parlex-device deliver --help)");
    auto text = options->value("--text");
    if (!text)
        return fail("deliver: say --text TEXT");
    std::string from = options->value("--from").value_or("");
    std::string name = options->value("--name").value_or("");
    // Either one is enough. The pair passed to deliver holds the name first and the number second,
    // with an absent one as an empty string.
    if (from.empty() && name.empty())
        return fail("deliver: a message needs a sender: say --from NUMBER or --name NAME");
    std::uint64_t time = DeviceNetwork::now_file_time();
    if (auto when = options->value("--time")) {
        auto parsed = DeviceNetwork::parse_iso8601(*when);
        if (!parsed)
            return fail("deliver: \"" + *when + "\" is not a time such as 2024-05-01T12:30:00Z");
        time = *parsed;
    }
    // open_device gives nothing when the device cannot be opened, and the verb then returns 1
    // without a message of its own.
    auto device = open_device();
    if (!device)
        return 1;
    DeviceNetwork network(*device);
    EntryId id = network.deliver({platform::widen_utf8(name), platform::widen_utf8(from)},
                                 platform::widen_utf8(*text), time);
    if (id.empty())
        return fail("deliver: the store refused the message: " + device->database().sqlite().last_error());
    // This runs only after the store accepted the message, so the published count includes it.
    NotificationBroker(*device).publish_unread_count();
    std::printf("%s\n", StoreWriter::to_hex(id).c_str());
    return 0;
}

Verb deliver_verb({"deliver", "deliver an incoming SMS to the inbox",
                   "usage: parlex-device deliver --from NUMBER [--name NAME] --text TEXT [--time ISO8601]\n"
                   "Puts an unread incoming message into the inbox, updates the unread count\n"
                   "\"HKEY_CURRENT_USER\\System\\State\\Messages\\SMS\\Unread\" \"Count\" and starts the\n"
                   "registered notifications. A sender without a number needs --name. --time is\n"
                   "such as 2024-05-01T12:30:00Z or 2024-05-01T15:30:00+03:00 (no zone: local time).\n"
                   "Prints the new message's identifier.\n",
                   run_deliver});

}  // namespace
}  // namespace parlex::device_tool
