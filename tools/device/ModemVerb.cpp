/*
 * Implements the "modem" verb. It parses --bus and --once, opens the existing device and refuses
 * it unless its transport settings name a modem. It then hands the device to a ModemBridge, and
 * the bridge's run() result becomes the verb's exit status. The long text given with the verb is
 * its help.
 */
#include <cstdio>

#include "platform/DeviceTransport.h"
#include "tools/device/DeviceTool.h"
#include "tools/device/ModemBridge.h"
#include "tools/device/OpenDevice.h"
#include "tools/device/VerbOptions.h"

namespace parlex::device_tool {

namespace {

int run_modem(const std::vector<std::string>& args) {
    // "--bus" takes a value and "--once" is a bare flag; any word left over as positional is an
    // error.
    auto options = VerbOptions::parse(args, {"--bus"}, {"--once"});
    if (!options || !options->positional().empty())
        return fail("modem: " + (options ? "unexpected words" : options.error()) +
                    " (see parlex-device modem --help)");
    ModemBridge::Options bridge;
    bridge.bus = options->value("--bus").value_or("system");
    bridge.once = options->has("--once");
    // value_or only covers an absent option, so an explicit empty value such as --bus "" still
    // arrives here and is refused.
    if (bridge.bus.empty())
        return fail("modem: --bus needs system, session or a bus address");
    auto device = open_device();
    if (!device)
        return 1;
    // The transport kind is read from the device's registry before any bus connection is made, so
    // a simulated device fails here with the way to switch it.
    if (platform::read_transport_settings(device->registry()).kind != platform::TransportKind::Modem)
        return fail("modem: this device sends through the simulated network; make it a modem device first with "
                    "parlex-device init --transport modem");
    // run() blocks until interrupted, or until one sync when once is set, and its value is
    // returned as the exit status.
    return ModemBridge(*device, bridge).run();
}

Verb modem_verb({"modem", "send and receive through ModemManager",
                 "usage: parlex-device modem [--once] [--bus system|session|ADDRESS]\n"
                 "Bridges the device to the modem that ModemManager offers on the message bus\n"
                 "(the system bus unless --bus names another). Every SMS that reaches the\n"
                 "modem is stored in the inbox, as deliver stores it, and only then deleted\n"
                 "from the modem; every message in the outbox is sent through the modem, one\n"
                 "per recipient, and moved to sent items; status reports become delivery\n"
                 "reports. A send the network refuses is tried again, the pause doubling up to\n"
                 "ten minutes, for \"RetryMinutes\" (a day unless set) under\n"
                 "\"HKEY_LOCAL_MACHINE\\Software\\Parlex\\Transport\"; then the message goes\n"
                 "back to drafts with a failed report. A message whose parts do not all arrive\n"
                 "within \"IncompleteMinutes\" (a day unless set) is stored with the parts that\n"
                 "did. Runs until interrupted, waiting quietly while there is no modem or no\n"
                 "ModemManager; --once makes one sync and ends. The device must be a modem\n"
                 "device (init --transport modem). The log holds no numbers and no texts.\n",
                 run_modem});

}  // namespace
}  // namespace parlex::device_tool
