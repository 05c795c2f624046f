/*
 * Snapshots the platform's screen profile; needs a running Platform, and the client area starts as
 * the whole screen at origin 0,0.
 */
#include "runtime/ScreenInfo.h"

#include "platform/Platform.h"

namespace parlex {

ScreenInfo ScreenInfo::query() {
    const platform::ScreenProfile& screen = platform::Platform::instance().windows().screen();
    ScreenInfo info;
    info.width = screen.width;
    info.height = screen.height;
    info.client_width = screen.width;
    info.client_height = screen.height;
    info.orientation = screen.orientation;
    info.dpi = screen.dpi;
    return info;
}

}  // namespace parlex
