#pragma once

#include <string>

namespace parlex {

// A font as a skin names it. The skin's default is Tahoma 12 at the skin's
// scale; the application's own default font is Tahoma 10 at scale 1.
struct FontDesc {
    int size = 12;        // points
    int scale = 1;        // 1, or 2 on screens where the skin doubles its pixels
    bool bold = false;
    bool italic = false;
    bool underline = false;
    std::u16string face = u"Tahoma";  // only the first 31 characters are used

    bool operator==(const FontDesc&) const = default;
};

}  // namespace parlex
