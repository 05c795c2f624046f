/*
 * Keeps the open forms as a stack and composes each frame from it. show_form and close_form hide
 * or uncover forms and, on the way, either picture the full-screen form into the background
 * snapshot for a popup to dim, or clone the arriving or leaving form's visibility animation as a
 * transition. tick advances the transition or else the top form. paint then draws the changed area
 * or the whole screen through draw_forms, which also moves the popup dimming one step per frame.
 * Forms are not owned, and a form being destroyed calls forget, so the stack never points at it.
 */
#include "skin/forms/FormStack.h"

#include <algorithm>

#include "graphics/Blit.h"
#include "graphics/ClipGuard.h"
#include "graphics/FadeMode.h"
#include "graphics/FontRep.h"
#include "graphics/OpaqueCopyMode.h"
#include "graphics/ScreenSnapshot.h"
#include "runtime/Log.h"
#include "runtime/Stopwatch.h"
#include "skin/forms/Form.h"

namespace parlex {

namespace {

// Levels given to FadeMode::level_for. With steps of 16 a popup darkens from 256 to 128 over eight
// painted frames, and the screen brightens back over eight more.
constexpr int undimmed = 256;
constexpr int darkest = 128;
constexpr int dimming_step = 16;

}  // namespace

FormStack::FormStack(Rgba background, AreaSource usable_area, ObserverSource observer, FormHost* host)
    : m_background(background), m_usable_area(std::move(usable_area)), m_observer(std::move(observer)), m_host(host) {}

FormStack::~FormStack() = default;

std::vector<FormStack::Entry>::iterator FormStack::find(const Form& form) {
    return std::find_if(m_entries.begin(), m_entries.end(), [&](const Entry& entry) { return entry.form == &form; });
}

Form* FormStack::top() const { return m_entries.empty() ? nullptr : m_entries.back().form; }

bool FormStack::contains(const Form& form) const {
    return std::any_of(m_entries.begin(), m_entries.end(), [&](const Entry& entry) { return entry.form == &form; });
}

// Stretches the form over the usable area from the origin; with no area source the form gets an
// empty size.
void FormStack::place(Form& form) {
    Size area = m_usable_area ? m_usable_area() : Size{};
    form.set_horizontal(0, area.width);
    form.set_vertical(0, area.height);
}

// Resizes the snapshot to the placed form, fills it with the background colour and draws the form
// over it at the origin. The visible flag is put back afterwards, so the caller still decides what
// is shown.
void FormStack::draw_into_snapshot(Form& form) {
    place(form);
    Size area = form.size();
    m_snapshot.recreate(area.width, area.height);
    Canvas& canvas = m_snapshot.canvas();
    fill_background(canvas);
    // The form is drawn as it will look once shown, whatever its flag says now.
    bool was_visible = form.visible();
    form.set_visible(true);
    form.draw_child(form, canvas, Point{0, 0});
    form.set_visible(was_visible);
}

// The clone is what runs and is reversed, so the form's own animation is never advanced. With no
// animation, m_transition stays as the caller left it, and every caller has just dropped it.
void FormStack::take_transition_from(Form& form) {
    VisibilityAnimation* animation = form.visibility_animation();
    if (!animation)
        return;
    m_transition = animation->clone();
    m_transition_form = &form;
}

// Direction is +1 for the form being shown and -1 for the form closing. Placing first gives the
// cache the screen's size, and the transition receives the other form's picture through the
// snapshot.
void FormStack::start_transition(Form& form, int direction) {
    place(form);
    form.render_into_cache();
    m_transition->start(m_snapshot, direction, form.cache_surface());
    // The transition keeps its own copy; a form that is not cached by
    // the skin holds no picture of itself.
    if (!form.cache())
        form.cache_surface().recreate(0, 0);
    // A transition that is not running right after its start is dropped at once, so draw_forms
    // never draws through a finished one.
    if (!m_transition->running())
        drop_transition();
}

void FormStack::drop_transition() {
    m_transition.reset();
    m_transition_form = nullptr;
}

void FormStack::fill_background(Canvas& canvas) const {
    fill_canvas_with_colour(canvas, Rect{0, 0, canvas.width, canvas.height}, m_background.red, m_background.green,
                            m_background.blue);
}

// ---- The stack ----

void FormStack::show_form(Form& form, bool popup) {
    // Closing first keeps each form on the stack only once, and any transition or snapshot change
    // that close makes happens before the push.
    if (contains(form))
        close_form(form);
    m_needs_repaint = true;
    place(form);
    // The first form has nothing beneath it to picture or animate from.
    if (m_entries.empty()) {
        form.set_visible(true);
    } else if (popup) {
        // A popup never uses the stack transition: any running transition is dropped, and the
        // popup appears through its own visibility animation.
        drop_transition();
        Entry current = m_entries.back();
        // A popup over another popup keeps the snapshot already taken of the full-screen form
        // beneath both, so it dims the same background.
        if (!current.popup)
            draw_into_snapshot(*current.form);
        current.form->set_visible(false);
        form.set_visible_animated(true);
    } else {
        Entry current = m_entries.back();
        if (m_transition && m_transition_form == &form && m_transition->direction() < 0) {
            // The form is still sliding away: it turns round and comes back.
            current.form->set_visible(false);
            form.set_visible(true);
            m_transition->reverse();
        } else {
            drop_transition();
            take_transition_from(form);
            // Leaving a popup for a full-screen form: the snapshot becomes the popup drawn over
            // its dimmed background, as the screen looks now, for the transition to start from.
            // Without a transition the snapshot is emptied, since no popup remains on top.
            if (current.popup) {
                if (m_transition) {
                    Canvas& canvas = m_snapshot.canvas();
                    fill_canvas_with_fade(canvas, FadeMode::level_for(m_dimming_level));
                    place(*current.form);
                    current.form->draw_child(*current.form, canvas, Point{0, 0});
                } else {
                    m_snapshot.recreate(0, 0);
                }
                // The new full-screen form is shown undimmed at once, skipping the brightening
                // draw_forms would do step by step.
                m_dimming_level = undimmed;
            } else if (m_transition) {
                draw_into_snapshot(*current.form);
            }
            current.form->set_visible(false);
            form.set_visible(true);
            if (m_transition)
                start_transition(form, +1);
        }
    }
    // Pushed only after the old top is hidden and the transition is set up, so the observer is
    // told about a form that is already on top.
    m_entries.push_back(Entry{&form, static_cast<std::uint8_t>(popup ? 1 : 0)});
    if (ApplicationListener* observer = m_observer ? m_observer() : nullptr)
        observer->form_shown(&form);
}

bool FormStack::close_form(Form& form) {
    auto found = find(form);
    if (found == m_entries.end())
        return false;
    m_needs_repaint = true;
    if (ApplicationListener* observer = m_observer ? m_observer() : nullptr)
        observer->form_closing(&form, 1);
    // The observer may have changed the stack.
    found = find(form);
    // If the observer already removed the form, the close counts as done.
    if (found == m_entries.end())
        return true;
    // A form below the top is only hidden and removed. Nothing on screen changes, so the snapshot
    // and the transition stay as they are.
    if (found + 1 != m_entries.end()) {
        form.set_visible(false);
        m_entries.erase(found);
        return true;
    }
    bool was_popup = found->popup != 0;
    m_entries.pop_back();
    if (m_entries.empty()) {
        // Nothing is left to show the transition over.
        if (m_transition_form == &form)
            drop_transition();
        form.set_visible(false);
        return true;
    }
    Entry next = m_entries.back();
    if (m_transition && m_transition_form == &form && m_transition->direction() > 0) {
        // The form is still arriving: it turns round and leaves.
        form.set_visible(false);
        place(*next.form);
        next.form->set_visible(true);
        m_transition->reverse();
        return true;
    }
    drop_transition();
    // A closing popup uncovers one of two things. Another popup reappears through its own
    // animation over the same snapshot. A full-screen form shows plainly, and the snapshot is
    // emptied because nothing dims it now.
    if (was_popup) {
        form.set_visible(false);
        if (next.popup) {
            place(*next.form);
            next.form->set_visible_animated(true);
        } else {
            m_snapshot.recreate(0, 0);
            next.form->set_visible(true);
        }
        return true;
    }
    take_transition_from(form);
    // What the leaving form uncovers: the form beneath, or for a popup the
    // full-screen form beneath it, which is also the popup's background.
    auto beneath = std::find_if(m_entries.rbegin(), m_entries.rend(), [](const Entry& entry) { return !entry.popup; });
    // When the form uncovered is a popup, its full-screen background is pictured even without a
    // transition, because that popup dims it. A plain next form is pictured only for the
    // transition.
    if (next.popup && beneath != m_entries.rend())
        draw_into_snapshot(*beneath->form);
    else if (m_transition)
        draw_into_snapshot(*next.form);
    if (m_transition)
        start_transition(form, -1);
    form.set_visible(false);
    place(*next.form);
    if (next.popup)
        next.form->set_visible_animated(true);
    else
        next.form->set_visible(true);
    return true;
}

// Unlike close_form, this tells no observer and starts no transition. A transition showing this
// form is dropped first, so it never draws a destroyed form.
void FormStack::forget(Form& form) {
    if (m_transition_form == &form)
        drop_transition();
    auto found = find(form);
    if (found == m_entries.end())
        return;
    bool was_top = found + 1 == m_entries.end();
    m_entries.erase(found);
    m_needs_repaint = true;
    if (was_top && !m_entries.empty()) {
        Entry next = m_entries.back();
        // An uncovered full-screen form needs no popup background, so the snapshot is freed; a
        // popup on top keeps it.
        if (!next.popup)
            m_snapshot.recreate(0, 0);
        place(*next.form);
        next.form->set_visible(true);
    }
}

// ---- Frames ----

void FormStack::tick(double elapsed_seconds) {
    // While a transition runs, only the transition advances and the top form's own tick waits. The
    // transition's end forces one full repaint.
    if (m_transition) {
        m_transition->tick(elapsed_seconds);
        if (!m_transition->running()) {
            drop_transition();
            m_needs_repaint = true;
        }
        return;
    }
    if (Form* form = top()) {
        place(*form);
        form->tick(elapsed_seconds);
    }
}

// With for_animation set, one frame is added after the last needed one, because paint records the
// need it found at its start.
bool FormStack::needs_repaint(bool for_animation) {
    if (Form* form = top(); form && (form->needs_redraw() || form->needs_layout()))
        return true;
    // A transition moves on every tick, so each of its frames is new.
    if (m_needs_repaint || m_transition)
        return true;
    return for_animation && m_previous_frame_needed;
}

bool FormStack::animating() const {
    if (m_transition)
        return true;
    const Form* form = top();
    return form && form->animating();
}

bool FormStack::can_draw_changes(const platform::Surface& target, bool form_animating) const {
    // With the log on, the frame-time display is drawn over the target after every frame, so the
    // whole screen is repainted.
    if (m_needs_repaint || m_transition || m_entries.empty() || log_enabled())
        return false;
    // Example: when a popup opens, frames are drawn at 256, 240 and so on down to 144, each
    // leaving the level one step lower. The frame drawn at 128 leaves it at 128, and only then do
    // both tests pass.
    const Entry& current = m_entries.back();
    // A popup dims its background over several frames, and the screen
    // brightens again after it; the last frame was drawn at the level before its step.
    if (m_dimming_level != m_drawn_dimming || m_dimming_level != (current.popup ? darkest : undimmed))
        return false;
    // An animation may draw beyond its widget (a panel popping up grows
    // past its size), so its frames and the one after it are drawn whole.
    return current.form == m_painted_form && target.pixels() == m_painted_pixels &&
           Size{target.width(), target.height()} == m_painted_size && !m_painted_animating && !form_animating;
}

platform::Rect FormStack::paint(platform::Surface& target) {
    m_previous_frame_needed = needs_repaint(false);
    Rect whole{0, 0, target.width(), target.height()};
    Rect drawn = whole;
    // During a transition no form is recorded as painted. The next frame therefore fails the
    // painted-form test and is drawn whole too.
    Form* form = m_transition ? nullptr : top();
    bool animating = false;
    if (form) {
        place(*form);
        // Drawing starts and stops no animation: one look serves for
        // this frame and, after it, for the next.
        animating = form->animating();
        // Collected on every frame, so that where each widget was shown
        // is known when it next changes.
        Rect changed;
        form->collect_damage(changed);
        if (can_draw_changes(target, animating))
            drawn = intersect(unite(changed, m_stale), whole);
    }
    // Cleared even when the whole screen was drawn, since that frame covered the stale area as
    // well.
    m_stale = Rect{};
    m_needs_repaint = false;
    Canvas canvas = Canvas::over(target);
    {
        // An empty area still draws nothing: the widgets learn they were drawn.
        ClipGuard clip(canvas, drawn);
        draw_forms(canvas, clip.shift());
    }
    // Only partial frames are checked; a whole frame cannot miss anything.
    if (m_damage_check && !(drawn == whole))
        check_damage(target, drawn);
    m_painted_form = form;
    m_painted_animating = animating;
    // The pixel buffer and size identify the target: a different buffer or size means the last
    // frame is not in it.
    m_painted_pixels = target.pixels();
    m_painted_size = Size{target.width(), target.height()};
    if (log_enabled())
        draw_frame_time(target);
    return drawn;
}

void FormStack::draw_forms(Canvas& canvas, Point origin) {
    // The level is recorded before this frame's step, which is what can_draw_changes compares
    // against.
    m_drawn_dimming = m_dimming_level;
    bool popup_on_top = false;
    if (m_transition) {
        fill_background(canvas);
        m_transition->draw(*m_transition_form, canvas, origin);
    } else if (m_entries.empty()) {
        fill_background(canvas);
    } else {
        Entry current = m_entries.back();
        if (current.popup) {
            popup_on_top = true;
            // An empty snapshot, as after a popup that followed another full-screen form, falls
            // back to the background colour.
            if (m_snapshot.size() == Size{})
                fill_background(canvas);
            else
                m_snapshot.draw_onto(canvas, origin, OpaqueCopyMode::shared());
            fill_canvas_with_fade(canvas, FadeMode::level_for(m_dimming_level));
            // Darkens by one step per frame down to 128, asking for further frames until it gets
            // there.
            m_dimming_level = std::max(darkest, m_dimming_level - dimming_step);
            if (m_dimming_level > darkest)
                m_needs_repaint = true;
        }
        current.form->draw_child(*current.form, canvas, origin);
    }
    // With no popup on top, the level climbs back by one step per frame; each level below 256 asks
    // for another frame.
    if (!popup_on_top) {
        m_dimming_level = std::min(undimmed, m_dimming_level + dimming_step);
        if (m_dimming_level < undimmed)
            m_needs_repaint = true;
    }
}

// Copies the frame just painted, draws the whole screen over the copy and compares the two pixel
// by pixel. Every pixel that differs widens the missed rectangle.
void FormStack::check_damage(platform::Surface& target, Rect drawn) {
    if (m_check_surface.width() != target.width() || m_check_surface.height() != target.height())
        m_check_surface = platform::Surface::create_memory(target.width(), target.height());
    for (int y = 0; y < target.height(); ++y)
        std::copy_n(target.row(y), target.width(), m_check_surface.row(y));
    // The whole screen drawn over the frame as it stands must change nothing.
    int dimming = m_dimming_level;
    int drawn_dimming = m_drawn_dimming;
    bool needs_repaint = m_needs_repaint;
    Canvas canvas = Canvas::over(m_check_surface);
    // The redraw uses the level the checked frame was drawn at. The saved state is then restored,
    // so the check does not step the dimming a second time or change the repaint need.
    m_dimming_level = drawn_dimming;
    draw_forms(canvas, Point{0, 0});
    m_dimming_level = dimming;
    m_drawn_dimming = drawn_dimming;
    m_needs_repaint = needs_repaint;
    Rect missed;
    for (int y = 0; y < target.height(); ++y)
        for (int x = 0; x < target.width(); ++x)
            if (target.row(y)[x] != m_check_surface.row(y)[x])
                missed = unite(missed, Rect{x, y, 1, 1});
    if (missed.empty())
        return;
    ++m_damage_misses;
    log_stream() << "ERROR: FormStack::paint() drew " << drawn.x << "," << drawn.y << " " << drawn.width << "x"
                 << drawn.height << " but the screen changed at " << missed.x << "," << missed.y << " "
                 << missed.width << "x" << missed.height << "\n";
    // The full redraw replaces the target, so the screen shows the whole frame even where the
    // partial one missed.
    for (int y = 0; y < target.height(); ++y)
        std::copy_n(m_check_surface.row(y), target.width(), target.row(y));
}

void FormStack::draw_frame_time(platform::Surface& target) {
    // The font, 10 units in size, is made on first use and then kept.
    if (!m_frame_time_font) {
        FontDesc description;
        description.size = 10;
        m_frame_time_font = std::make_unique<FontRep>(description);
    }
    Canvas canvas = Canvas::over(target);
    m_frame_times.draw(canvas, m_previous_frame_needed ? FrameNeed::Needed : FrameNeed::NotNeeded,
                       *m_frame_time_font, tick_count());
}

// ---- Input ----

void FormStack::dispatch_key(const KeyEvent& event) {
    if (Form* form = top())
        form->key_event(event);
}

void FormStack::dispatch_char(const std::u16string& text) {
    if (Form* form = top())
        form->key_char(text);
}

bool FormStack::dispatch_pointer_button(const PointerEvent& event) {
    Form* form = top();
    // With no form open, a pointer button still reports true.
    return form ? form->pointer_button(event) : true;
}

void FormStack::dispatch_pointer_move(const PointerEvent& event) {
    if (Form* form = top())
        form->pointer_move(event);
}

// ---- The screen ----

void FormStack::take_screen_snapshot(const platform::Surface& screen) {
    // The screen becomes the background snapshot that draw_forms shows under a popup.
    snapshot_surface(screen, m_snapshot);
    m_needs_repaint = true;
}

void FormStack::orientation_changed() {
    // Every form is marked, not only the top one, so a form uncovered later is measured for the
    // new orientation.
    for (const Entry& entry : m_entries)
        entry.form->mark_measure_stale();
    m_needs_repaint = true;
}

FormStack& install_form_stack(FormHost& host) {
    // The lambdas hold the host by reference and ask it for its client area and listener on every
    // call, so changes to either are seen at once.
    auto stack = std::make_unique<FormStack>(
        host.background_colour(),
        [&host] {
            ScreenInfo area = host.client_area();
            return Size{area.client_width, area.client_height};
        },
        [&host] { return host.listener(); }, &host);
    FormStack& installed = *stack;
    host.set_form_manager(std::move(stack));
    return installed;
}

}  // namespace parlex
