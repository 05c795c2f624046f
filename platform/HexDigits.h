#pragma once

namespace parlex::platform {

// The value of a hexadecimal digit in either case, or -1.
constexpr int hex_digit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// The byte two hexadecimal digits spell, high digit first, or -1.
constexpr int hex_byte(char high, char low) {
    int h = hex_digit(high);
    int l = hex_digit(low);
    return h < 0 || l < 0 ? -1 : h * 16 + l;
}

}  // namespace parlex::platform
