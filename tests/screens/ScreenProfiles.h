#pragma once

#include "platform/ScreenProfile.h"

namespace parlex {

// A screen the program's scenarios run on.
struct Profile {
    const char* test_name;
    const char* name;  // names the reference frames
    platform::ScreenProfile screen;
};

inline const Profile profiles[] = {
    {"Small96", "240x320", {240, 320, 96, false, 0}},
    {"Large192", "480x800-192", {480, 800, 192, false, 0}},
};

}  // namespace parlex
