#pragma once

namespace parlex {

// A snapshot of the screen and of the area the program may draw in.
struct ScreenInfo {
    int width = 0;          // screen pixels
    int height = 0;
    int client_x = 0;       // origin of the drawable area
    int client_y = 0;
    int client_width = 0;   // drawable area
    int client_height = 0;
    int orientation = 0;    // 0-3: native, 90, 180, 270 degrees
    int dpi = 96;           // logical pixels per inch, vertical

    // The screen now; the client area starts as the whole screen.
    static ScreenInfo query();
    bool operator==(const ScreenInfo&) const = default;
};

}  // namespace parlex
