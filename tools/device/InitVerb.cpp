#include "messaging/settings/NotificationBroker.h"
#include "tools/device/DemoDevice.h"
#include "tools/device/DeviceTool.h"
#include "tools/device/OpenDevice.h"

#include <cstdio>

namespace parlex::device_tool {

namespace {

int run_init(const std::vector<std::string>& args) {
    bool demo = args.size() == 1 && args[0] == "--demo";
    if (!args.empty() && !demo)
        return fail("init: unknown option \"" + args.front() + "\" (see parlex-device init --help)");
    auto device = open_device(platform::DeviceCreation::Create);
    if (!device)
        return 1;
    if (demo) {
        std::string error;
        if (!fill_demo_device(*device, error))
            return fail("init --demo: " + error);
        NotificationBroker(*device).publish_unread_count();
        if (!mark_demo_device(device->device().root(), error))
            return fail("init --demo: " + error);
    }
    std::printf("device ready at %s\n", device->device().root().c_str());
    return 0;
}

Verb init_verb({"init", "create a device directory",
                "usage: parlex-device init [--demo]\n"
                "Creates the device named by PARLEX_DEVICE: its folders and its database.\n"
                "An existing device is kept as it is. --demo fills a new device with sample\n"
                "contacts and conversations (English and Russian, a group message, a delivery\n"
                "report, links and phone numbers) and marks it as a demo device (the file\n"
                "\"demo-device\" in its folder): `make run` starts the demo correspondent only\n"
                "beside such a device.\n",
                run_init});

}  // namespace
}  // namespace parlex::device_tool
