/*
 * Implements the transport verb: one pass of DeviceNetwork::transport_once by default or with
 * --once, or with --watch a pass every half second until interrupted. After a pass it publishes
 * the unread count through the notification broker and prints how many messages were sent. It
 * refuses modem devices.
 */
#include <chrono>
#include <cstdio>
#include <thread>

#include "messaging/settings/DeviceNetwork.h"
#include "messaging/settings/NotificationBroker.h"
#include "tools/device/DeviceTool.h"
#include "tools/device/OpenDevice.h"
#include "tools/device/VerbOptions.h"

namespace parlex::device_tool {

namespace {

int run_transport(const std::vector<std::string>& args) {
    auto options = VerbOptions::parse(args, {}, {"--once", "--watch"});
    // Giving both --once and --watch is rejected; giving neither runs one pass.
    if (!options || !options->positional().empty() || (options->has("--once") && options->has("--watch")))
        return fail("transport: say --once or --watch (see parlex-device transport --help)");
    auto device = open_device();
    if (!device)
        return 1;
    if (auto refused = refuse_on_modem_device(*device, "transport"))
        return fail(*refused);
    DeviceNetwork network(*device);
    NotificationBroker broker(*device);
    if (!options->has("--watch")) {
        int moved = network.transport_once();
        if (moved < 0)
            return fail("transport: the store could not be changed: " + device->database().sqlite().last_error());
        // A single pass publishes and prints even when nothing was sent, so it always reports a
        // count such as "0 sent".
        broker.publish_unread_count();
        std::printf("%d sent\n", moved);
        return 0;
    }
    stop_on_interrupt();
    while (!stop_requested()) {
        int moved = network.transport_once();
        if (moved < 0)
            return fail("transport: the store could not be changed: " + device->database().sqlite().last_error());
        // In watch mode only passes that sent something are reported. stdout is flushed so each
        // report shows at once, even when output goes to a pipe.
        if (moved > 0) {
            broker.publish_unread_count();
            std::printf("%d sent\n", moved);
            std::fflush(stdout);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
    }
    return 0;
}

Verb transport_verb({"transport", "send what waits in the outbox",
                     "usage: parlex-device transport [--once | --watch]\n"
                     "Moves every submitted message from the outbox to sent items. When\n"
                     "\"SMSDeliveryNotify\" under \"HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Inbox\\Settings\"\n"
                     "is 1, a delivery report (\"REPORT.IPM.SMStext.DR\") naming each recipient's\n"
                     "number arrives in the inbox. --once (the default) runs one pass; --watch\n"
                     "runs until interrupted.\n",
                     run_transport});

}  // namespace
}  // namespace parlex::device_tool
