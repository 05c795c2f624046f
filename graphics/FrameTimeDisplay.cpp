/*
 * Keeps the timestamps of up to twenty recent frames and draws their average gap, with the
 * render-surface pixel total, over a dimmed strip. Each draw pushes the time, trims the oldest,
 * fades the strip, and writes text coloured by the average. An unneeded frame clears the history
 * afterwards, so the next average starts fresh.
 */
#include "graphics/FrameTimeDisplay.h"

#include "graphics/Blit.h"
#include "graphics/FadeMode.h"
#include "graphics/FontRep.h"
#include "graphics/RenderSurface.h"
#include "runtime/TextUtils.h"

namespace parlex {

namespace {

constexpr std::size_t kept_frames = 20;

}  // namespace

std::u16string FrameTimeDisplay::text(double milliseconds, FrameNeed need, std::int64_t pixel_count) {
    bool bracket = need == FrameNeed::NotNeeded;
    // The value is truncated, not rounded: 12.37 ms gives 123 tenths, shown as 12.3.
    auto tenths_total = static_cast<std::int64_t>(milliseconds * 10.0);
    std::u16string result;
    if (bracket)
        result += u"[";
    result += number_to_text(tenths_total / 10);
    result += u'.';
    result += number_to_text(tenths_total % 10);
    result += u" ms";
    if (bracket)
        result += u']';
    result += u' ';
    // The count is shown in thousands and truncated: 1,234,567 pixels show as 1234 Kp.
    result += number_to_text(pixel_count / 1000);
    result += u" Kp";
    return result;
}

Colour FrameTimeDisplay::colour(double t) {
    if (t > 60)
        return Colour{255, 64, 64};
    if (t > 40)
        return Colour{255, static_cast<std::uint8_t>(64 + 191 * (1 - (t - 40) * 0.05)), 64};
    if (t > 20)
        return Colour{static_cast<std::uint8_t>(64 + 191 * (1 - (t - 20) * 0.05)), 255, 64};
    return Colour{64, 255, 64};
}

void FrameTimeDisplay::draw(Canvas& target, FrameNeed need, FontRep& font, std::uint32_t now) {
    m_times.push_back(now);
    if (m_times.size() > kept_frames)
        m_times.pop_front();
    if (target.surface) {
        FadeMode half(8);
        fill(*target.surface, Rect{target.x, target.y, 150, 20}, target.area(), half);
    }
    if (m_times.size() >= 2) {
        // The average is the span divided by the gaps, not the stamps: stamps 100 and 160 among 4
        // entries give 60 / 3 = 20 ms.
        double t = static_cast<double>(m_times.back() - m_times.front()) / static_cast<double>(m_times.size() - 1);
        draw_text(font, target, colour(t), text(t, need, RenderSurface::pixel_count()),
                  {Point{0, 0}, Size{160, 20}, 1, 1, 0});
    }
    if (need == FrameNeed::NotNeeded)
        m_times.clear();
}

}  // namespace parlex
