#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/Expected.h"

namespace parlex::platform {

class Registry;

// How a device's messages reach the phone network: the simulated network of
// the demo, or a modem through the modem bridge. A device has exactly one,
// so that a message is never sent by the simulation while a modem exists.
enum class TransportKind { Simulated, Modem };

// The device settings of its transport, under transport_key.
struct TransportSettings {
    TransportKind kind = TransportKind::Simulated;
    // An incoming message whose parts have not all arrived after this long
    // is stored with the parts that did.
    std::uint32_t incomplete_minutes = 24 * 60;
    // A message the network refuses is tried again for this long.
    std::uint32_t retry_minutes = 24 * 60;
};

inline constexpr std::u16string_view transport_key = u"HKEY_LOCAL_MACHINE\\Software\\Parlex\\Transport";
inline constexpr std::u16string_view transport_kind_value = u"Kind";
inline constexpr std::u16string_view incomplete_minutes_value = u"IncompleteMinutes";
inline constexpr std::u16string_view retry_minutes_value = u"RetryMinutes";

// The settings as stored; a missing or malformed value keeps its default.
TransportSettings read_transport_settings(Registry& registry);
Expected<void> set_transport_kind(Registry& registry, TransportKind kind);

// "simulated" and "modem".
std::u16string_view transport_name(TransportKind kind);
std::optional<TransportKind> parse_transport_name(std::u16string_view name);

}  // namespace parlex::platform
