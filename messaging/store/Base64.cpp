/*
 * Encodes and decodes standard base64 with the '+' and '/' digits and '=' padding. The decoder
 * reads the whole text at once, while the encoder takes bytes in pieces, keeping up to two
 * leftover bytes between calls until finish pads them.
 */
#include "messaging/store/Base64.h"

namespace parlex::base64 {

namespace {

constexpr char digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// A digit's six-bit value, 0 to 63, or -1 for anything that is not a digit.
int value_of(char c) {
    if (c >= 'A' && c <= 'Z')
        return c - 'A';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 26;
    if (c >= '0' && c <= '9')
        return c - '0' + 52;
    if (c == '+')
        return 62;
    if (c == '/')
        return 63;
    return -1;
}

bool blank(char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t'; }

// Packs up to three bytes into 24 bits and emits four digits, '=' for each missing byte: the
// single byte 0x4D gives 0x4D0000, digits 19 and 16, so "TQ==".
void encode_group(const std::uint8_t* in, std::size_t count, std::string& out) {
    std::uint32_t group = static_cast<std::uint32_t>(in[0]) << 16;
    if (count > 1)
        group |= static_cast<std::uint32_t>(in[1]) << 8;
    if (count > 2)
        group |= in[2];
    out.push_back(digits[(group >> 18) & 63]);
    out.push_back(digits[(group >> 12) & 63]);
    out.push_back(count > 1 ? digits[(group >> 6) & 63] : '=');
    out.push_back(count > 2 ? digits[group & 63] : '=');
}

}  // namespace

std::optional<std::vector<std::uint8_t>> decode(std::string_view text) {
    std::vector<std::uint8_t> bytes;
    // Four digits make three bytes, so this covers the text when it holds no white space.
    bytes.reserve(text.size() / 4 * 3);
    std::uint32_t group = 0;
    int filled = 0;
    int padding = 0;
    for (char c : text) {
        if (blank(c))
            continue;
        if (c == '=') {
            // Padding ends the text: only the third or fourth digit may be one.
            if (filled + padding < 2)
                return std::nullopt;
            ++padding;
            if (filled + padding > 4)
                return std::nullopt;
            continue;
        }
        int value = value_of(c);
        if (value < 0 || padding > 0)
            return std::nullopt;
        group = (group << 6) | static_cast<std::uint32_t>(value);
        if (++filled == 4) {
            bytes.push_back(static_cast<std::uint8_t>(group >> 16));
            bytes.push_back(static_cast<std::uint8_t>(group >> 8));
            bytes.push_back(static_cast<std::uint8_t>(group));
            group = 0;
            filled = 0;
        }
    }
    // An unpadded tail of two or three digits is accepted; with padding, digits and '=' must fill
    // exactly four.
    if (padding > 0 && filled + padding != 4)
        return std::nullopt;
    // One digit holds only six bits, not enough for a byte.
    if (filled == 1)
        return std::nullopt;
    // Two digits hold twelve bits, the top eight are the byte: "TQ" gives 19 << 6 | 16 = 1232, and
    // 1232 >> 4 = 0x4D.
    if (filled == 2)
        bytes.push_back(static_cast<std::uint8_t>(group >> 4));
    if (filled == 3) {
        bytes.push_back(static_cast<std::uint8_t>(group >> 10));
        bytes.push_back(static_cast<std::uint8_t>(group >> 2));
    }
    return bytes;
}

void Encoder::add(std::span<const std::uint8_t> bytes, std::string& out) {
    std::size_t i = 0;
    // Held bytes are completed first so groups never straddle pieces: with one byte held and a
    // piece of five, two bytes finish that group, three make the next, and none are left.
    while (m_count > 0 && m_count < 3 && i < bytes.size()) {
        if (m_count == 2) {
            std::uint8_t group[3] = {m_held[0], m_held[1], bytes[i++]};
            encode_group(group, 3, out);
            m_count = 0;
            break;
        }
        m_held[m_count++] = bytes[i++];
    }
    for (; i + 3 <= bytes.size(); i += 3)
        encode_group(bytes.data() + i, 3, out);
    // At most two bytes remain here, because the loop above either emptied the holding or used up
    // the piece.
    for (; i < bytes.size(); ++i)
        m_held[m_count++] = bytes[i];
}

void Encoder::finish(std::string& out) {
    if (m_count > 0)
        encode_group(m_held, m_count, out);
    // Clearing the count lets the encoder start another value.
    m_count = 0;
}

}  // namespace parlex::base64
