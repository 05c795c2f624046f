#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "graphics/FrameTimeDisplay.h"
#include "graphics/RenderSurface.h"
#include "runtime/ApplicationListener.h"
#include "runtime/FormHost.h"
#include "runtime/FormManager.h"
#include "runtime/Rgba.h"
#include "skin/animation/VisibilityAnimation.h"

namespace parlex {

class Form;
class FontRep;

// The forms that are open, as a stack: the top one is shown and receives
// every key and stylus event. A form opened as a popup is drawn over a
// dimmed picture of the screen beneath it, kept in the background snapshot
// and only copied afterwards. A full-screen form with a visibility
// animation plays it as the transition from the form it covers. Frames are
// composed only when something changed.
//
// Every form is made for one stack, and reaches the program around it
// through the stack's host, as a toolkit's widget reaches its window.
class FormStack final : public FormManager {
public:
    // The area forms are placed in, asked at every placement (it changes
    // with the drawing mode and the screen's turn).
    using AreaSource = std::function<Size()>;
    // Who is told that forms were shown and are closing; may give null.
    using ObserverSource = std::function<ApplicationListener*()>;

    // A stack without a host has nowhere for typing to go: no edit on its
    // forms becomes active.
    FormStack(Rgba background, AreaSource usable_area, ObserverSource observer = {}, FormHost* host = nullptr);
    ~FormStack() override;

    // The application window the stack is installed in, or null.
    FormHost* host() const { return m_host; }

    // Pushes the form, hiding the top (a popup keeps the screen beneath as
    // its dimmed background). A form already on the stack is closed first,
    // so that it is on it once.
    void show_form(Form& form, bool popup);
    // Removes the form wherever it is; false (and nothing changed) when it
    // is not on the stack.
    bool close_form(Form& form);
    // Drops a form that is being destroyed, without telling anyone: the
    // stack never keeps a form that no longer exists.
    void forget(Form& form);
    Form* top() const;
    bool contains(const Form& form) const;
    std::size_t size() const { return m_entries.size(); }
    int dimming_level() const { return m_dimming_level; }
    // The transition between two full-screen forms while it runs, else null.
    const VisibilityAnimation* transition() const { return m_transition.get(); }
    const RenderSurface& background_snapshot() const { return m_snapshot; }

    bool empty() const override { return m_entries.empty(); }
    void tick(double elapsed_seconds) override;
    bool needs_repaint(bool for_animation) override;
    bool animating() const override;
    void set_needs_repaint() override { m_needs_repaint = true; }
    // Draws only where widgets changed when the target still holds the
    // last frame of the same form; else the whole screen.
    platform::Rect paint(platform::Surface& target) override;
    void target_stale(platform::Rect area) override { m_stale = platform::unite(m_stale, area); }
    // With the check on, every frame that drew only part of the screen is
    // drawn again in full and compared: a place that changed but was not
    // drawn is counted and logged. For tests; it doubles the drawing.
    void set_damage_check(bool on) { m_damage_check = on; }
    int damage_misses() const { return m_damage_misses; }

    // Keys reach here after the controller's preview; hot keys come
    // straight. Everything goes to the top form.
    void dispatch_key(const KeyEvent& event) override;
    void dispatch_char(const std::u16string& text) override;
    bool dispatch_pointer_button(const PointerEvent& event) override;
    void dispatch_pointer_move(const PointerEvent& event) override;

    void take_screen_snapshot(const platform::Surface& screen) override;
    void orientation_changed() override;

private:
    struct Entry {
        Form* form;          // not owned: its screen owns it
        std::uint8_t popup;  // drawn over the dimmed background snapshot
    };

    std::vector<Entry>::iterator find(const Form& form);
    void place(Form& form);
    // The form drawn on its own into the background snapshot.
    void draw_into_snapshot(Form& form);
    // A copy of the form's animation as the transition between two forms,
    // or none when the form has no animation.
    void take_transition_from(Form& form);
    void start_transition(Form& form, int direction);
    void drop_transition();
    void fill_background(Canvas& canvas) const;
    void draw_frame_time(platform::Surface& target);
    // Draws the form alone, the popup over the dimmed snapshot, or the
    // transition, into the canvas as it is narrowed.
    void draw_forms(Canvas& canvas, Point origin);
    // Whether the last frame is in the target and the top form has not
    // changed since, so that drawing where widgets changed is enough.
    bool can_draw_changes(const platform::Surface& target, bool form_animating) const;
    void check_damage(platform::Surface& target, Rect drawn);

    std::vector<Entry> m_entries;          // top last
    RenderSurface m_snapshot;              // the screen behind a popup; empty when none
    int m_dimming_level = 256;             // 128 (darkest) to 256 (undimmed)
    int m_drawn_dimming = 0;               // the level the last frame was drawn at
    std::unique_ptr<VisibilityAnimation> m_transition;  // between two full-screen forms
    Form* m_transition_form = nullptr;     // the form the transition shows or hides
    bool m_needs_repaint = true;
    bool m_previous_frame_needed = true;   // the need at the start of the last paint
    // The form, target pixels and size of the last frame painted.
    const Form* m_painted_form = nullptr;
    const void* m_painted_pixels = nullptr;
    bool m_painted_animating = false;
    Size m_painted_size;
    Rect m_stale;                          // where the target lost the last frame
    bool m_damage_check = false;
    int m_damage_misses = 0;
    platform::Surface m_check_surface;
    Rgba m_background;                     // where no form covers the screen
    AreaSource m_usable_area;
    ObserverSource m_observer;
    FormHost* m_host;                      // the application window; null for a stack of its own
    FrameTimeDisplay m_frame_times;
    std::unique_ptr<FontRep> m_frame_time_font;  // made when the log first asks for it
};

// Installs a form stack as the application window's form manager, placing
// forms in its client area, reporting to its listener and typing into it.
FormStack& install_form_stack(FormHost& host);

}  // namespace parlex
