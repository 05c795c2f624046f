#pragma once

#include "graphics/Canvas.h"
#include "runtime/KeyCode.h"

namespace parlex {

class ButtonWidget;
class VlistWidget;
class Widget;
struct Chat;

// The conversation screen's scroll bar, a part the screen owns: "scroll"
// with its track ("scroll_button") and thumb ("scroll_indicator"). The
// thumb shows which part of the list of messages is in view; a press on
// the track, and a drag from there, scrolls the list to that place. The
// recipients panel above the list pushes the list and the track down by
// its height, and the composer below pushes them up by what it grows
// beyond its design height.
class ChatScrollBar {
public:
    // The widgets the screen found at its binding: the screen itself (laid
    // out again when the panel's height changes), its list, the panel, and
    // the bar's three widgets. The skin's margins of the list and the track
    // are taken as they are now, before any panel.
    void attach(Widget& screen, VlistWidget& list, Widget& panel, Widget& scroll, ButtonWidget& track,
                Widget& thumb);
    // The composer's panel along the bottom; the skin's bottom margins of
    // the list and the bar are taken as they are now, for the panel at its
    // design height.
    void attach_composer(Widget& composer);
    // Before the screen places its children: the list and the bar end where
    // the composer, at the height it asks for now, begins.
    void follow_composer();

    // Once a frame: follows the panel's height and the list's position,
    // and scrolls the shown chat's list to a place asked for since (a
    // place asked for while no chat is shown waits for one).
    void update(const Chat* chat);
    // A press on the visible track asks for its place; a release ends the
    // drag. Called before the screen's own handling, which still follows.
    void pointer_button(const PointerEvent& event);
    // While the track is held, the pointer's place is asked for.
    void pointer_move(const PointerEvent& event);

    // The place asked for, 0 (top) to 1 (bottom) of the track; -1 when none waits.
    double request() const { return m_request; }

private:
    void request_at(int pointer_y);

    Widget* m_screen = nullptr;  // widgets, found by the screen at its binding
    VlistWidget* m_list = nullptr;
    Widget* m_panel = nullptr;
    Widget* m_scroll = nullptr;
    ButtonWidget* m_track = nullptr;
    Widget* m_thumb = nullptr;
    // The margins the skin gives the list and the track, before the
    // recipients panel pushes them down.
    Point m_list_border;
    Point m_track_border;
    Widget* m_composer = nullptr;  // none: the bottom margins stay the skin's
    Point m_list_border_max;
    Point m_scroll_border_max;
    int m_panel_height = -1;
    double m_request = -1.0;
    bool m_pressed = false;
};

}  // namespace parlex
