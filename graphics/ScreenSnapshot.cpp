#include "graphics/ScreenSnapshot.h"

#include "graphics/Blit.h"
#include "graphics/OpaqueCopyMode.h"
#include "graphics/RenderSurface.h"

namespace parlex {

void snapshot_screen(platform::WindowSystem& windows, RenderSurface& snapshot) {
    const platform::Surface& screen = windows.screen_surface();
    platform::Surface copy = platform::Surface::create_gdi(screen.width(), screen.height());
    if (copy.empty())
        return;
    const OpaqueCopyMode& opaque = OpaqueCopyMode::instance();
    Rect whole{0, 0, screen.width(), screen.height()};
    blit(copy, 0, 0, screen.width(), screen.height(), screen, 0, 0, whole, opaque);
    snapshot.recreate(screen.width(), screen.height());
    blit(snapshot.surface(), 0, 0, copy.width(), copy.height(), copy, 0, 0, whole, opaque);
}

}  // namespace parlex
