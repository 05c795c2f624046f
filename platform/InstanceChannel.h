#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>

#include "platform/Expected.h"
#include "platform/InstanceLock.h"
#include "platform/InstanceServer.h"

struct sockaddr_un;

namespace parlex::platform {

// The hand-over of a later start's command line to the running instance.
//
// A hand-over is: 4 bytes little-endian byte count, then that many bytes
// of UTF-16LE text; the running instance answers one byte once its window
// has taken the text.

inline constexpr std::uint32_t max_hand_over_bytes = 64 * 1024;

// Checks a complete hand-over (header and payload) and decodes its text;
// a malformed one fails with the reason.
Expected<std::u16string> parse_hand_over(std::span<const std::uint8_t> message);
// The byte count a hand-over header announces.
std::uint32_t hand_over_length(std::span<const std::uint8_t, 4> header);

enum class HandOverResult { NoInstance, Delivered, Failed };

// Sends a command line to the running instance and waits, for a bounded
// time, for its answer.
HandOverResult hand_over(const std::filesystem::path& socket_path, std::u16string_view text);

// The socket address of a path; false when the path does not fit.
bool socket_address(const std::filesystem::path& path, sockaddr_un& address);

// The socket path for a device: in the device directory when its path fits
// a socket address, else named after the device's canonical path in a
// folder of this user's alone. Fails with the reason when there is no such
// folder.
Expected<std::filesystem::path> instance_socket_path(const std::filesystem::path& device_root, const std::string& name);

}  // namespace parlex::platform
