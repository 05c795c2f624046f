/*
 * Joins each pair of numeric character references that name a UTF-16 high then low surrogate into
 * the four UTF-8 bytes of the character, copying all other bytes unchanged. pass scans for '&',
 * parses candidates with reference_at and tests the two codes with high_surrogate and
 * low_surrogate. When a '&' lies too near the end of a piece that is not the last, the tail from
 * it is kept in m_held and put in front of the next piece through m_joined. A pair cut between two
 * pieces is then still found, and the last piece lets go of everything.
 */
#include "messaging/store/SurrogateReferences.h"

#include <cstdint>
#include <optional>

namespace parlex {

namespace {

// "&#x0000D83D;": longer references are left to the reader as they are.
constexpr std::size_t longest_reference = 12;

struct Reference {
    std::uint32_t code = 0;
    std::size_t length = 0;
};

// The numeric character reference that starts at the offset, if one does.
std::optional<Reference> reference_at(std::string_view text, std::size_t at) {
    // Needs at least three bytes from the offset, starting with "&#"; this also makes the read of
    // text[at + 2] below stay inside the text.
    if (at + 3 > text.size() || text[at] != '&' || text[at + 1] != '#')
        return std::nullopt;
    std::size_t i = at + 2;
    bool hex = text[i] == 'x';
    if (hex)
        ++i;
    std::size_t first_digit = i;
    std::uint32_t code = 0;
    // Digits are read only while the current byte is fewer than longest_reference bytes past the
    // '&'.
    for (; i < text.size() && i - at < longest_reference; ++i) {
        char c = text[i];
        int digit = c >= '0' && c <= '9' ? c - '0'
                    : hex && c >= 'a' && c <= 'f' ? c - 'a' + 10
                    : hex && c >= 'A' && c <= 'F' ? c - 'A' + 10
                                                  : -1;
        if (digit < 0)
            break;
        code = code * (hex ? 16 : 10) + static_cast<std::uint32_t>(digit);
    }
    // No digits, a text that ends first, or any other byte before ';' means no reference. Example:
    // "&#55357;" at offset 0 stops at i = 7 with code 55357 and length 8, counting the ';'.
    if (i == first_digit || i >= text.size() || text[i] != ';')
        return std::nullopt;
    return Reference{code, i + 1 - at};
}

bool high_surrogate(std::uint32_t code) { return code >= 0xD800 && code <= 0xDBFF; }
bool low_surrogate(std::uint32_t code) { return code >= 0xDC00 && code <= 0xDFFF; }

// Writes only the four-byte form; callers pass only sums from a surrogate pair, which lie from
// 0x10000 to 0x10FFFF.
void append_utf8(std::uint32_t code, std::string& out) {
    out.push_back(static_cast<char>(0xF0 | (code >> 18)));
    out.push_back(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
}

}  // namespace

void SurrogateReferences::pass(std::string_view piece, bool last, std::string& out) {
    std::string_view text = piece;
    // m_joined is a member, so text can view it for the rest of the call while m_held is cleared
    // for new use.
    if (!m_held.empty()) {
        m_joined.assign(m_held);
        m_joined.append(piece);
        m_held.clear();
        text = m_joined;
    }
    std::size_t from = 0;
    for (;;) {
        std::size_t amp = text.find('&', from);
        if (amp == std::string_view::npos) {
            out.append(text.substr(from));
            return;
        }
        out.append(text.substr(from, amp - from));
        // Fewer than two longest references' worth of bytes after the '&' may hide a pair cut off
        // by the piece's end. The bytes before it are already out, so only the tail is held.
        if (!last && text.size() - amp < 2 * longest_reference) {
            m_held.assign(text.substr(amp));
            return;
        }
        auto high = reference_at(text, amp);
        // The low reference must start right after the high one's ';'.
        auto low = high && high_surrogate(high->code) ? reference_at(text, amp + high->length) : std::nullopt;
        if (low && low_surrogate(low->code)) {
            // Example: 55357 and 56832 give 0x10000 + (61 << 10) + 512 = 65536 + 62464 + 512 =
            // 128512.
            append_utf8(0x10000 + ((high->code - 0xD800) << 10) + (low->code - 0xDC00), out);
            from = amp + high->length + low->length;
            continue;
        }
        // Not a pair: only the '&' is copied, and the scan goes on from the next byte, so a lone
        // reference passes through as plain text.
        out.push_back('&');
        from = amp + 1;
    }
}

}  // namespace parlex
