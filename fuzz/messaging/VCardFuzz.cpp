// A vCard file comes from anywhere (a memory card, a mail attachment): any
// bytes must be read or refused with a line and a reason, never crash.

#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "messaging/contacts/VCardReader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    parlex::VCardReader reader;
    bool ok = reader.read(std::string_view(reinterpret_cast<const char*>(data), size));
    if (ok) {
        if (!reader.error().empty())
            std::abort();
    } else if (reader.error().rfind("line ", 0) != 0 || !reader.contacts().empty()) {
        std::abort();
    }
    return 0;
}
