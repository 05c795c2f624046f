#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace parlex::platform {

// The emulated device screen: "480x800@96", "240x320@96,smartphone".
struct ScreenProfile {
    // No screen is wider or higher than this many pixels.
    static constexpr int max_extent = 4096;

    int width = 480;
    int height = 800;
    int dpi = 96;
    bool smartphone = false;
    int orientation = 0;  // 0-3: native, 90, 180, 270 degrees

    // Parses a profile text; nullopt when it is malformed.
    static std::optional<ScreenProfile> parse(std::string_view text);
    // The profile named by PARLEX_SCREEN, or the default one. A malformed
    // value is reported on standard error and the default is used.
    static ScreenProfile from_environment();
    std::string to_string() const;
};

}  // namespace parlex::platform
