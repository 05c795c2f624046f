/*
 * BlankFormManager paints the whole surface in its background colour. It remembers whether the
 * last paint was requested, so an animating caller gets one more frame after a change.
 */
#include "runtime/FormManager.h"

#include <algorithm>

namespace parlex {

bool BlankFormManager::needs_repaint(bool for_animation) {
    if (m_needs_repaint)
        return true;
    return for_animation && m_previous_frame_needed;
}

platform::Rect BlankFormManager::paint(platform::Surface& target) {
    // The flag is saved before clearing, so needs_repaint(true) asks for exactly one frame after a
    // requested one.
    m_previous_frame_needed = m_needs_repaint;
    m_needs_repaint = false;
    for (int y = 0; y < target.height(); ++y)
        std::fill_n(target.row(y), target.width(), m_background);
    return platform::Rect{0, 0, target.width(), target.height()};
}

}  // namespace parlex
