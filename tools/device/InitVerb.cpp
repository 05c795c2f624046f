/*
 * Implements the init verb. It checks --transport against --demo before touching anything, then
 * opens the device with creation allowed. It fills and marks a demo device when asked, stores the
 * chosen transport, and prints the folder with the transport the registry then holds. The static
 * Verb registers it in the verb table at start-up.
 */
#include "messaging/settings/NotificationBroker.h"
#include "platform/DeviceTransport.h"
#include "platform/Unicode.h"
#include "tools/device/DemoDevice.h"
#include "tools/device/DeviceTool.h"
#include "tools/device/OpenDevice.h"
#include "tools/device/VerbOptions.h"

#include <cstdio>

namespace parlex::device_tool {

namespace {

int run_init(const std::vector<std::string>& args) {
    // --transport takes a value; --demo is a flag without one.
    auto options = VerbOptions::parse(args, {"--transport"}, {"--demo"});
    if (!options || !options->positional().empty())
        return fail("init: " + (options ? "unexpected words" : options.error()) + " (see parlex-device init --help)");
    bool demo = options->has("--demo");
    std::optional<platform::TransportKind> transport;
    if (auto name = options->value("--transport")) {
        transport = platform::parse_transport_name(platform::widen_utf8(*name));
        if (!transport)
            return fail("init: --transport is modem or simulated, not \"" + *name + "\"");
        // This is checked before the device is opened, so a refused combination leaves nothing
        // created.
        if (demo && *transport == platform::TransportKind::Modem)
            return fail("init: the demo device has the simulated network: --demo cannot go with --transport modem");
    }
    auto device = open_device(platform::DeviceCreation::Create);
    if (!device)
        return 1;
    if (demo) {
        if (auto filled = fill_demo_device(*device); !filled)
            return fail("init --demo: " + filled.error());
        // Publishes the unread count of the freshly filled inbox, which holds the demo's unread
        // samples.
        NotificationBroker(*device).publish_unread_count();
        // The mark is written only after the fill succeeded. A device the fill refused because it
        // was already in use never becomes a demo device.
        if (auto marked = mark_demo_device(device->device().root()); !marked)
            return fail("init --demo: " + marked.error());
    }
    // This runs on a new or an existing device. Without --transport the stored setting is kept.
    if (transport) {
        if (auto set = platform::set_transport_kind(device->registry(), *transport); !set)
            return fail("init: the transport cannot be set: " + set.error());
    }
    // Read back rather than taken from the option, so the line also names the transport of a
    // device left as it was.
    auto kind = platform::read_transport_settings(device->registry()).kind;
    std::printf("device ready at %s (transport: %s)\n", device->device().root().c_str(),
                platform::utf16_to_utf8(platform::transport_name(kind)).c_str());
    return 0;
}

Verb init_verb({"init", "create a device directory",
                "usage: parlex-device init [--demo] [--transport modem|simulated]\n"
                "Creates the device named by PARLEX_DEVICE: its folders and its database.\n"
                "An existing device is kept as it is. --demo fills a new device with sample\n"
                "contacts and conversations (English and Russian, a group message, a delivery\n"
                "report, links and phone numbers) and marks it as a demo device (the file\n"
                "\"demo-device\" in its folder): `make run` starts the demo correspondent only\n"
                "beside such a device.\n"
                "--transport says how the device's messages travel, on a new device or one\n"
                "that exists: \"simulated\" (the default, and the demo's) is the network that\n"
                "transport and simulate play; \"modem\" is a modem reached through ModemManager\n"
                "by parlex-device modem, and turns the simulated network off.\n",
                run_init});

}  // namespace
}  // namespace parlex::device_tool
