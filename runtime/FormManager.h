#pragma once

#include <string>

#include "platform/Surface.h"
#include "runtime/KeyCode.h"

namespace parlex {

// The stack of shown forms as the application window sees it: it ticks,
// says when the screen must be repainted, paints it, and receives the
// input. The skin framework provides the real one; until a form manager
// is installed, BlankFormManager stands for an empty stack.
class FormManager {
public:
    virtual ~FormManager() = default;

    virtual bool empty() const = 0;
    virtual void tick(double elapsed_seconds) = 0;
    virtual bool needs_repaint(bool for_animation) = 0;
    // True while what is shown changes with time alone (an animation, a
    // list coasting, a caret blinking): the loop must go on ticking. When
    // it is false and nothing needs a repaint, the loop waits for input or
    // a timer instead.
    virtual bool animating() const = 0;
    virtual void set_needs_repaint() = 0;
    // Paints the screen into the target and returns the area that may
    // differ from the last frame painted into the same target: the whole
    // target, or less when only part of the screen changed.
    virtual platform::Rect paint(platform::Surface& target) = 0;
    // Part of the target no longer holds the last frame painted into it
    // (something else was drawn there); the next paint draws it again.
    virtual void target_stale(platform::Rect area) = 0;

    virtual void dispatch_key(const KeyEvent& event) = 0;
    virtual void dispatch_char(const std::u16string& text) = 0;
    // True when the event was handled.
    virtual bool dispatch_pointer_button(const PointerEvent& event) = 0;
    virtual void dispatch_pointer_move(const PointerEvent& event) = 0;

    // Keeps what the screen shows now as the picture behind popups.
    virtual void take_screen_snapshot(const platform::Surface& screen) = 0;
    // The screen turned; skins re-measure.
    virtual void orientation_changed() = 0;
};

// An empty stack: every frame is the background colour.
class BlankFormManager final : public FormManager {
public:
    explicit BlankFormManager(std::uint16_t background) : m_background(background) {}

    bool empty() const override { return true; }
    void tick(double) override {}
    bool needs_repaint(bool for_animation) override;
    bool animating() const override { return false; }
    void set_needs_repaint() override { m_needs_repaint = true; }
    platform::Rect paint(platform::Surface& target) override;
    void target_stale(platform::Rect) override {}
    void dispatch_key(const KeyEvent&) override {}
    void dispatch_char(const std::u16string&) override {}
    bool dispatch_pointer_button(const PointerEvent&) override { return true; }
    void dispatch_pointer_move(const PointerEvent&) override {}
    void take_screen_snapshot(const platform::Surface&) override {}
    void orientation_changed() override { m_needs_repaint = true; }

private:
    std::uint16_t m_background = 0;
    bool m_needs_repaint = true;
    bool m_previous_frame_needed = true;
};

}  // namespace parlex
