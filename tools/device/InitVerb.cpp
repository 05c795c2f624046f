#include "tools/device/DeviceTool.h"
#include "tools/device/OpenDevice.h"

#include <cstdio>

namespace parlex::device_tool {

namespace {

int run_init(const std::vector<std::string>& args) {
    if (!args.empty())
        return fail("init: unknown option \"" + args.front() + "\" (see parlex-device init --help)");
    auto device = open_device();
    if (!device)
        return 1;
    std::printf("device ready at %s\n", device->device().root().c_str());
    return 0;
}

Verb init_verb({"init", "create a device directory",
                "usage: parlex-device init\n"
                "Creates the device named by PARLEX_DEVICE: its folders and its database.\n"
                "An existing device is kept as it is.\n",
                run_init});

}  // namespace
}  // namespace parlex::device_tool
