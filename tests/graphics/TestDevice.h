#pragma once

#include <string>

#include "platform/Platform.h"
#include "platform/Surface.h"

namespace parlex::test {

// The headless device the graphics tests run on: logging, fonts and the
// paint paths need a platform, pure pixel code does not. Made once per
// test program in a fresh temporary directory.
platform::Platform& device();

// Switches the diagnostic log on or off.
void set_log(bool on);
// The log file's text so far (UTF-16 narrowed to ASCII; other characters become '?').
std::string log_text();

// A memory surface with every pixel set to a value of the function of (x, y).
template <typename F>
platform::Surface make_surface(int width, int height, F value) {
    platform::Surface surface = platform::Surface::create_memory(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            surface.row(y)[x] = static_cast<std::uint16_t>(value(x, y));
    return surface;
}

}  // namespace parlex::test
