/*
 * Copies the screen's current picture into a snapshot surface resized to match, through an opaque
 * blit; snapshot_screen only fetches the screen surface and forwards it.
 */
#include "graphics/ScreenSnapshot.h"

#include "graphics/Blit.h"
#include "graphics/OpaqueCopyMode.h"
#include "graphics/RenderSurface.h"

namespace parlex {

void snapshot_screen(platform::WindowSystem& windows, RenderSurface& snapshot) {
    snapshot_surface(windows.screen_surface(), snapshot);
}

void snapshot_surface(const platform::Surface& screen, RenderSurface& snapshot) {
    // An empty screen leaves the snapshot as it was, neither resized nor cleared.
    if (screen.empty())
        return;
    snapshot.recreate(screen.width(), screen.height());
    blit(snapshot.surface(), 0, 0, screen.width(), screen.height(), screen, 0, 0,
         Rect{0, 0, screen.width(), screen.height()}, OpaqueCopyMode::shared());
}

}  // namespace parlex
