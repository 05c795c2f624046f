#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace parlex {

// The base64 of the media parts in a backup (RFC 4648, with padding).
namespace base64 {

// The bytes the text spells; white space between the digits is allowed,
// anything else that is not a digit (or padding in its place) fails.
std::optional<std::vector<std::uint8_t>> decode(std::string_view text);

// Encodes bytes that come in pieces: every piece is appended to out as far
// as whole groups of three allow, the rest waits for the next piece or
// for finish.
class Encoder {
public:
    void add(std::span<const std::uint8_t> bytes, std::string& out);
    void finish(std::string& out);

private:
    std::uint8_t m_held[2] = {};
    std::size_t m_count = 0;
};

}  // namespace base64
}  // namespace parlex
