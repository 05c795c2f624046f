#pragma once

#include <string>

#include "platform/ScreenProfile.h"
#include "skin/tree/Widget.h"

namespace parlex::test {

// A screen the gallery is shown on, with the gallery compiled for its density.
struct Profile {
    const char* test_name;
    const char* name;  // names the reference frames
    const char* skin;  // the gallery compiled for the profile's density
    platform::ScreenProfile screen;
};

inline const Profile gallery_profiles[] = {
    {"Small96", "240x320", PARLEX_GALLERY_SKIN, {240, 320, 96, false, 0}},
    {"Large192", "480x800-192", PARLEX_GALLERY_SKIN_192, {480, 800, 192, false, 0}},
};

// The middle of a widget in screen coordinates: widgets keep absolute
// positions, and forms fill the screen.
inline Point centre_of(const Widget& widget) {
    return Point{widget.position().x + widget.size().width / 2, widget.position().y + widget.size().height / 2};
}

}  // namespace parlex::test
