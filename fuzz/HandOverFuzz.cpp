// The command line a later start hands to the running instance comes from
// another process: any bytes at all must be refused or decoded cleanly.

#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>

#include "platform/InstanceChannel.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string reason;
    auto text = parlex::platform::parse_hand_over(std::span<const std::uint8_t>(data, size), reason);
    if (text) {
        if (text->size() * 2 + 4 != size || !reason.empty())
            std::abort();
    } else if (reason.empty()) {
        std::abort();
    }
    return 0;
}
