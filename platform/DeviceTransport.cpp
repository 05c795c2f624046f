/*
 * Converts transport kinds to and from their stored names and reads and writes the transport
 * settings in the registry. Reading starts from the defaults in TransportSettings and replaces a
 * field only when its registry value exists and has the expected type.
 */
#include "platform/DeviceTransport.h"

#include "platform/Registry.h"

namespace parlex::platform {

std::u16string_view transport_name(TransportKind kind) {
    return kind == TransportKind::Modem ? u"modem" : u"simulated";
}

// The match is exact and case-sensitive, so "Modem" gives nullopt.
std::optional<TransportKind> parse_transport_name(std::u16string_view name) {
    if (name == u"modem")
        return TransportKind::Modem;
    if (name == u"simulated")
        return TransportKind::Simulated;
    return std::nullopt;
}

namespace {

// Leaves minutes unchanged when the value is missing or is not a Dword.
void read_minutes(Registry& registry, std::u16string_view name, std::uint32_t& minutes) {
    auto value = registry.query(transport_key, name);
    if (value && value->type == RegistryType::Dword)
        minutes = value->dword;
}

}  // namespace

TransportSettings read_transport_settings(Registry& registry) {
    TransportSettings settings;
    auto kind = registry.query(transport_key, transport_kind_value);
    if (kind && kind->type == RegistryType::String) {
        // A string naming neither kind keeps the default, Simulated.
        if (auto parsed = parse_transport_name(kind->text))
            settings.kind = *parsed;
    }
    read_minutes(registry, incomplete_minutes_value, settings.incomplete_minutes);
    read_minutes(registry, retry_minutes_value, settings.retry_minutes);
    return settings;
}

Expected<void> set_transport_kind(Registry& registry, TransportKind kind) {
    // Stores the name that parse_transport_name reads back as the same kind.
    return registry.set(transport_key, transport_kind_value,
                        RegistryValue::of_string(std::u16string(transport_name(kind))));
}

}  // namespace parlex::platform
