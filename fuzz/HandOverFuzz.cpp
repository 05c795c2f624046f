// The command line a later start hands to the running instance comes from
// another process: any bytes at all must be refused or decoded cleanly.

#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>

#include "platform/InstanceChannel.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto text = parlex::platform::parse_hand_over(std::span<const std::uint8_t>(data, size));
    if (text) {
        if (text->size() * 2 + 4 != size || !text.error().empty())
            std::abort();
    } else if (text.error().empty()) {
        std::abort();
    }
    return 0;
}
