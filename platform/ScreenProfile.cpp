/*
 * Parses and prints screen profile texts made of WIDTHxHEIGHT, an optional @DPI and an optional
 * ",smartphone", and reads one from PARLEX_SCREEN. Parts not given keep the struct's defaults.
 */
#include "platform/ScreenProfile.h"

#include <charconv>
#include <cstdio>
#include <cstdlib>

namespace parlex::platform {

namespace {

// Consumes a leading decimal integer from text. A minus sign is accepted here, and a negative
// value is left to the range check in parse.
bool parse_number(std::string_view& text, int& out) {
    const char* begin = text.data();
    const char* end = text.data() + text.size();
    auto result = std::from_chars(begin, end, out);
    if (result.ec != std::errc() || result.ptr == begin)
        return false;
    text.remove_prefix(static_cast<std::size_t>(result.ptr - begin));
    return true;
}

bool take(std::string_view& text, char c) {
    if (text.empty() || text.front() != c)
        return false;
    text.remove_prefix(1);
    return true;
}

}  // namespace

std::optional<ScreenProfile> ScreenProfile::parse(std::string_view text) {
    ScreenProfile profile;
    if (!parse_number(text, profile.width) || !take(text, 'x') || !parse_number(text, profile.height))
        return std::nullopt;
    if (take(text, '@') && !parse_number(text, profile.dpi))
        return std::nullopt;
    // The flag must be the whole rest of the text, so "240x320,smartphone" parses but any trailing
    // character fails.
    if (take(text, ',')) {
        if (text != "smartphone")
            return std::nullopt;
        profile.smartphone = true;
        text = {};
    }
    if (!text.empty())
        return std::nullopt;
    // Each side must be 16 to 4096 pixels and the dpi 48 to 960, so "10x800" parses but is
    // rejected here.
    if (profile.width < 16 || profile.height < 16 || profile.width > max_extent || profile.height > max_extent ||
        profile.dpi < 48 || profile.dpi > 960)
        return std::nullopt;
    return profile;
}

ScreenProfile ScreenProfile::from_environment() {
    const char* value = std::getenv("PARLEX_SCREEN");
    if (!value || !*value)
        return ScreenProfile{};
    if (auto profile = parse(value))
        return *profile;
    std::fprintf(stderr, "parlex: PARLEX_SCREEN=\"%s\" is not a screen profile such as 480x800@96 or "
                         "240x320@96,smartphone; using 480x800@96\n", value);
    return ScreenProfile{};
}

// Orientation is not part of the text, so parsing the result gives back the profile with
// orientation 0.
std::string ScreenProfile::to_string() const {
    std::string text = std::to_string(width) + "x" + std::to_string(height) + "@" + std::to_string(dpi);
    if (smartphone)
        text += ",smartphone";
    return text;
}

}  // namespace parlex::platform
