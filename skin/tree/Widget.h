#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "graphics/Canvas.h"
#include "graphics/DrawMode.h"
#include "graphics/RenderSurface.h"
#include "runtime/KeyCode.h"
#include "skin/animation/VisibilityAnimation.h"
#include "skin/file/SkinElement.h"
#include "skin/tree/AnchorMode.h"
#include "skin/tree/MeasurePair.h"
#include "skin/tree/WidgetListener.h"

namespace parlex {

class Properties;

// One element of the on-screen tree. A screen creates its root (a form),
// binds it to a skin element, and everything below is built from the skin:
// each element names a registered widget type, and the widget reads its
// properties and creates its children from it. Positions are absolute
// screen pixels, not offsets from the parent.
//
// A widget constructed with a parent appends itself to that parent's
// children and is owned by it from then on; a widget without a parent is a
// root, created hidden, owned by its screen.
class Widget {
public:
    explicit Widget(Widget* parent);
    virtual ~Widget();
    Widget(const Widget&) = delete;
    Widget& operator=(const Widget&) = delete;

    // The virtual operations, in the order every widget kind shares.

    // One diagnostic log line for this widget, then its children one deeper.
    virtual void dump(int indent) const;
    // Passes the text down to every child; text widgets of that id take it.
    virtual void set_text_by_id(std::u16string_view id, std::u16string_view text);
    // Takes ownership of the child (already pointing to this widget).
    virtual void add_child(Widget* child);
    // Gives up the child without destroying it: the caller owns it after.
    virtual void remove_child(Widget* child);
    // Reads the common properties and builds the children. Widget kinds
    // call this first and then read their own properties.
    virtual void load(const Properties& properties, SkinElement element);
    virtual void set_enabled(bool flag);
    virtual void on_enabled_changed(bool flag);
    virtual void set_visible(bool flag);
    virtual void on_visibility_changed(bool flag);
    // Advances a running visibility animation, else the children.
    virtual void tick(double elapsed_seconds);
    // True while this widget or one below changes with time alone, so its
    // form must go on being ticked: a visibility animation running here.
    virtual bool animating() const;
    // Draws the widget so that its own position maps to `origin` of the target.
    virtual void draw(Canvas& target, Point origin);
    // The part of its rectangle (screen coordinates) that draw() covers
    // with opaque pixels whatever lies beneath; empty when unsure.
    virtual Rect opaque_area() const { return Rect{}; }
    virtual void layout_horizontal();
    virtual void layout_vertical();
    // Raise the pair to what this widget needs along the axis.
    virtual void measure_horizontal(MeasurePair& pair);
    virtual void measure_vertical(MeasurePair& pair);
    virtual bool hit_test(Point point) const;
    virtual void pointer_move(const PointerEvent& event);
    // True when this widget or one below took the event.
    virtual bool pointer_button(const PointerEvent& event);
    // True when handled; the base handles no key.
    virtual bool key_event(const KeyEvent& event);
    // A typed character as a one-character string; true when handled.
    virtual bool key_char(std::u16string_view text);

    // The tree.

    // The first widget of that id below this one: direct children first,
    // then each child's subtree in order. Null when there is none.
    Widget* find_child(std::u16string_view id) const;
    // The same for callers that cannot go on without the child: throws
    // vessik::NodeNotFound(this widget's id, id) when there is none.
    Widget& find_required_child(std::u16string_view id) const;
    // Builds this widget again from the named element of the skin; false
    // (and the widget unchanged) when the skin has no such element.
    bool bind(const Properties& properties, std::u16string_view element_name);
    // The same for roots that cannot go on without their element: throws
    // vessik::NodeNotFoundInSkin(element name) when the skin lacks it.
    void bind_required(const Properties& properties, std::u16string_view element_name);
    // Creates the child an element describes, through the type registry.
    Widget& create_child(const Properties& properties, SkinElement element);
    // Destroys every child.
    void destroy_children();

    Widget* parent() const { return m_parent; }
    Widget* root() const { return m_root; }
    const std::vector<Widget*>& children() const { return m_children; }
    Widget* captured_child() const { return m_captured_child; }

    // Geometry and layout.

    void set_horizontal(int x, int width);
    void set_vertical(int y, int height);
    // The measure caches of this widget and every ancestor go stale.
    void mark_measure_stale();
    // This widget and every ancestor must be drawn again.
    void mark_redraw();
    // The same, but this widget's place does not count as changed: what
    // changed below it marks its own place (see mark_damaged).
    void request_redraw();
    MeasurePair cached_measure_horizontal();
    MeasurePair cached_measure_vertical();

    // Drawing.

    // Draws one child: through its running animation, its cache, or directly.
    void draw_child(Widget& child, Canvas& target, Point origin);
    // What drawing this widget as a child covers with opaque pixels (see
    // opaque_area): all of it when its picture is copied from an opaque
    // cache; nothing while hidden or animated.
    Rect opaque_cover() const;

    // What a frame must draw again: where a widget changed, on the screen.

    // This widget's place on the screen must be drawn again, where it was
    // when last collected and where it is now; mark_redraw does this too.
    void mark_damaged();
    // Adds to `area` (screen coordinates) every place below this widget
    // that must be drawn again since the last collection, and forgets them.
    void collect_damage(Rect& area);
    // True when the widget draws nothing of its children outside its own
    // rectangle.
    virtual bool clips_children() const { return false; }

    // State.

    const std::u16string& id() const { return m_id; }
    void set_id(std::u16string id) { m_id = std::move(id); }
    WidgetListener* listener() const { return m_listener; }
    void set_listener(WidgetListener* listener) { m_listener = listener; }
    AnchorMode anchor_x() const { return m_anchor_x; }
    AnchorMode anchor_y() const { return m_anchor_y; }
    void set_anchor(AnchorMode x, AnchorMode y) { m_anchor_x = x; m_anchor_y = y; }
    Point border_min() const { return m_border_min; }
    Point border_max() const { return m_border_max; }
    Point design_size() const { return m_design_size; }
    void set_borders(Point border_min, Point border_max) { m_border_min = border_min; m_border_max = border_max; }
    void set_design_size(Point size) { m_design_size = size; }
    Point position() const { return m_position; }
    Size size() const { return Size{m_size.x, m_size.y}; }
    int table_ratio() const { return m_table_ratio; }

    bool visible() const { return m_visible; }
    bool visible_inherited() const { return m_visible_inherited; }
    bool effectively_visible() const { return m_visible && m_visible_inherited; }
    bool enabled() const { return m_enabled; }
    bool enabled_inherited() const { return m_enabled_inherited; }
    bool effectively_enabled() const { return m_enabled && m_enabled_inherited; }
    bool needs_redraw() const { return m_needs_redraw; }
    bool needs_layout() const { return m_needs_layout; }

    bool cache() const { return m_cache; }
    const DrawMode* cache_draw_mode() const { return m_cache_draw_mode.get(); }
    RenderSurface& cache_surface() { return m_cache_surface; }
    const RenderSurface& cache_surface() const { return m_cache_surface; }
    // Turns drawing through the cache surface on or off. When on, the cache
    // is copied with the opaque mode for alpha -1, else with the mode of
    // that constant alpha; the previous mode is dropped.
    void set_cache(bool on, int alpha = -1);
    // Renders the widget into its cache surface now, at its present size.
    void render_into_cache();
    // While on, a widget whose cache is copied as it is gets drawn straight
    // onto the target instead, its cache left alone: a list's highlighted
    // row, whose look changes when the highlight comes and goes, is then
    // not drawn into its picture only to be copied out again. Either change
    // draws the widget again, through its cache once this is off.
    void set_drawn_past_cache(bool on);
    // Bit i set: child i (of the first 64) lies, as far as it shows in the
    // target, under an opaque later sibling, so drawing it changes nothing.
    std::uint64_t covered_children(const Canvas& target, Point origin) const;

    // Shows or hides the widget through its visibility animation, if it has
    // one: a running animation turns round, else one starts from a fresh
    // snapshot of the widget. Nothing happens when the own flag already
    // equals `flag`.
    void set_visible_animated(bool flag);
    VisibilityAnimation* visibility_animation() const { return m_visibility_animation.get(); }
    void set_visibility_animation(std::unique_ptr<VisibilityAnimation> animation);

    // The widgets alive in the process, for diagnostics.
    static int live_count();

protected:
    // Places one child along the axis by its anchors and borders, as the
    // plain layout places every child: for kinds that place some children
    // themselves (a list its rows) and leave the rest to the plain rules.
    void layout_child_horizontal(Widget& child) { layout_child(Axis::Horizontal, child); }
    void layout_child_vertical(Widget& child) { layout_child(Axis::Vertical, child); }

private:
    // This widget and every ancestor have damage below them.
    void mark_damage_below();
    // Drawn by copying its cache surface, not straight onto the target.
    bool drawn_through_cache() const;
    // Some child is opaque over the whole of the area.
    bool child_covers(Rect whole) const;
    // Where this widget and those below it were last collected as shown.
    Rect shown_extent() const;
    void redraw_after_layout(bool moved);
    // After a vertical placement: a cached widget that only moved keeps its picture.
    void keep_cache_when_moved(bool moved_only);
    enum class Axis { Horizontal, Vertical };
    // The base measure and layout, written once for both axes.
    void measure_along(Axis axis, MeasurePair& pair);
    void layout_along(Axis axis);
    void layout_child(Axis axis, Widget& child);
    MeasurePair cached_measure(Axis axis);

    void load_common(const Properties& properties, SkinElement element);
    void load_cache_settings(const Properties& properties, SkinElement element);
    void load_children(const Properties& properties, SkinElement element);
    void load_visibility_animation(const Properties& properties, SkinElement element);
    // One of the two own-and-inherited flag pairs (visible, enabled) with
    // the operation told when the effective value changes.
    struct FlagPair {
        bool Widget::*own;
        bool Widget::*inherited;
        void (Widget::*changed)(bool);
    };
    static const FlagPair visibility_flags;
    static const FlagPair enabled_flags;
    bool effective(const FlagPair& pair) const { return this->*pair.own && this->*pair.inherited; }
    // Stores the own flag and tells the widget when its effective value changed.
    void set_own_flag(const FlagPair& pair, bool flag);
    // Every child's inherited flag follows this widget's effective one.
    void push_flag_down(const FlagPair& pair);
    void cancel_capture();

    std::unique_ptr<VisibilityAnimation> m_visibility_animation;  // shown or hidden with a transition
    std::u16string m_id;                     // the name code finds the widget by
    Widget* m_parent = nullptr;              // owns this widget; null for a root
    WidgetListener* m_listener = nullptr;    // told about geometry changes
    AnchorMode m_anchor_x = AnchorMode::BothSide;
    AnchorMode m_anchor_y = AnchorMode::BothSide;
    Point m_border_min;                      // margins toward the left and top edges
    Point m_design_size;                     // the smallest size the widget asks for
    MeasurePair m_measure_horizontal;        // last horizontal measurement; stale at first
    MeasurePair m_measure_vertical;          // last vertical measurement
    Point m_border_max;                      // margins toward the right and bottom edges
    bool m_visible = true;                   // own visibility
    bool m_visible_inherited = true;         // whether every ancestor is visible
    bool m_enabled = true;
    bool m_enabled_inherited = true;
    bool m_needs_redraw = true;              // something drawn here or below changed
    bool m_needs_layout = true;              // geometry must be computed again
    bool m_damaged = true;                   // its place on the screen must be drawn again
    bool m_damage_below = true;              // it or a widget below it is damaged
    Rect m_shown;                            // where it was shown when last collected; empty when hidden
    Rect m_lost;                             // where children removed since then were shown
    Widget* m_root = nullptr;                // the form at the top of the tree
    RenderSurface m_cache_surface;           // off-screen copy while caching is on
    bool m_cache = false;                    // draw through the cache surface
    bool m_past_cache = false;               // drawn straight onto the target for now
    std::unique_ptr<DrawMode> m_cache_draw_mode;  // how the cache is copied to the target
    Point m_position;                        // absolute top-left corner
    Point m_size;                            // width, height
    std::vector<Widget*> m_children;         // owned; later children are drawn on top
    Widget* m_captured_child = nullptr;      // took the stylus on a press
    int m_table_ratio = 0;                   // weight in table layouts
};

}  // namespace parlex
