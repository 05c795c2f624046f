#pragma once

#include <cstdint>
#include <deque>
#include <string>

#include "graphics/Canvas.h"
#include "graphics/DrawText.h"

namespace parlex {

class FontRep;

enum class FrameNeed { NotNeeded, Needed };

// The frame-time figure drawn over each frame while the log is on: the
// average time of the last frames and the pixels held by render surfaces.
// Only runs of frames that were really needed are averaged; a frame drawn
// without need shows its figure in brackets and starts a new run.
class FrameTimeDisplay {
public:
    // Draws the figure in the top left corner of the target. The caller
    // draws it last, and only while the log is enabled.
    void draw(Canvas& target, FrameNeed need, FontRep& font, std::uint32_t now);

    // The text for an average frame time in milliseconds.
    static std::u16string text(double milliseconds, FrameNeed need, std::int64_t pixel_count);
    // The colour for an average frame time: green when fast, through yellow
    // to red when slow.
    static Colour colour(double milliseconds);

    std::size_t frame_count() const { return m_times.size(); }

private:
    std::deque<std::uint32_t> m_times;
};

}  // namespace parlex
