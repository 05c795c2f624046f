#pragma once

#include "platform/WindowSystem.h"

namespace parlex {

class RenderSurface;

// Copies what the screen shows now into the snapshot, resized to the
// screen, so that a popup (the new-message alert) can be drawn over a
// dimmed picture of whatever was in front.
void snapshot_screen(platform::WindowSystem& windows, RenderSurface& snapshot);
// The same from a picture of the screen already at hand.
void snapshot_surface(const platform::Surface& screen, RenderSurface& snapshot);

}  // namespace parlex
