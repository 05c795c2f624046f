#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "messaging/store/EntryId.h"
#include "messaging/store/Party.h"

namespace parlex::platform {
class Platform;
}

namespace parlex {

struct NewMessage;

// The phone network of the emulated device: incoming messages arrive in the
// inbox, and the transport sends what waits in the outbox, with delivery
// reports when the messaging settings ask for them.
class DeviceNetwork {
public:
    explicit DeviceNetwork(platform::Platform& device) : m_device(device) {}

    // An incoming unread message; empty when the store refused it. The
    // sender must have a number or a name.
    EntryId deliver(const Party& from, const std::u16string& text, std::uint64_t time_utc);
    // Moves every message of the outbox to sent; returns how many, or -1
    // when the store could not be changed. The recipients of the messages
    // sent are appended to the list when one is given.
    int transport_once(std::vector<Party>* recipients = nullptr);
    // Whether "SMSDeliveryNotify" asks for delivery reports.
    bool delivery_reports_on();

    // Now as a file time (100 ns since 1601), UTC.
    static std::uint64_t now_file_time();
    // The read delivery report, for the inbox, on a message sent to the
    // address; it names the address so that it joins that chat.
    static NewMessage delivery_report(const std::u16string& address, std::uint64_t time_utc);
    // The same for a message the network could not deliver.
    static NewMessage non_delivery_report(const std::u16string& address, std::uint64_t time_utc);
    // An incoming unread message as deliver stores it.
    static NewMessage incoming(const Party& from, const std::u16string& text, std::uint64_t time_utc);
    // "2024-05-01T12:30:00Z", "...+03:00" or a local time without zone;
    // none when the text is not such a time.
    static std::optional<std::uint64_t> parse_iso8601(const std::string& text);
    static std::string format_iso8601(std::uint64_t file_time);

private:
    platform::Platform& m_device;
};

}  // namespace parlex
