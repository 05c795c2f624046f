#include "skin/tree/Widget.h"

#include <algorithm>

#include "graphics/Blit.h"
#include "graphics/OpaqueCopyMode.h"
#include "graphics/PictureModes.h"
#include "runtime/Log.h"
#include "skin/file/Properties.h"
#include "skin/file/PropertyTable.h"
#include "skin/tree/VessikExceptions.h"
#include "skin/tree/WidgetTypeRegistry.h"
#include "skin/tree/WidgetTypes.h"

namespace parlex {

namespace {

// Widgets live on the user-interface thread only, so a plain count serves.
int g_live_count = 0;

void log_point(LogStream& log, Point point) { log << "(" << point.x << ", " << point.y << ")"; }

}  // namespace

Widget::Widget(Widget* parent) : m_parent(parent) {
    ++g_live_count;
    if (!parent) {
        // A root waits hidden until its form is shown.
        m_visible = false;
        m_root = this;
        return;
    }
    m_visible_inherited = parent->effectively_visible();
    // A child made under a disabled parent starts disabled with it, so
    // that it never takes input its ancestors refuse.
    m_enabled_inherited = parent->effectively_enabled();
    m_root = parent->m_root;
    parent->add_child(this);
}

Widget::~Widget() {
    --g_live_count;
    if (m_parent)
        m_parent->remove_child(this);
    destroy_children();
}

int Widget::live_count() { return g_live_count; }

// ---- The tree ----

void Widget::add_child(Widget* child) {
    m_children.push_back(child);
    mark_measure_stale();
    if (child->m_damage_below)
        mark_damage_below();
}

void Widget::remove_child(Widget* child) {
    auto found = std::find(m_children.begin(), m_children.end(), child);
    if (found == m_children.end())
        return;
    m_children.erase(found);
    if (m_captured_child == child)
        m_captured_child = nullptr;
    child->m_parent = nullptr;
    mark_measure_stale();
    m_lost = unite(m_lost, child->shown_extent());
    mark_damage_below();
}

void Widget::destroy_children() {
    // The children's parent links are cleared first, so that none of them
    // tries to detach itself from a list that is going away.
    std::vector<Widget*> children;
    children.swap(m_children);
    m_captured_child = nullptr;
    for (Widget* child : children) {
        m_lost = unite(m_lost, child->shown_extent());
        child->m_parent = nullptr;
        delete child;
    }
    if (!children.empty())
        mark_damage_below();
}

Widget* Widget::find_child(std::u16string_view id) const {
    for (Widget* child : m_children)
        if (child->m_id == id)
            return child;
    for (Widget* child : m_children)
        if (Widget* found = child->find_child(id))
            return found;
    return nullptr;
}

Widget& Widget::find_required_child(std::u16string_view id) const {
    Widget* found = find_child(id);
    if (!found)
        throw vessik::NodeNotFound(m_id, std::u16string(id));
    return *found;
}

bool Widget::bind(const Properties& properties, std::u16string_view element_name) {
    SkinElement element = properties.find_element(element_name);
    if (!element)
        return false;
    destroy_children();
    load(properties, element);
    mark_measure_stale();
    return true;
}

void Widget::bind_required(const Properties& properties, std::u16string_view element_name) {
    if (!bind(properties, element_name))
        throw vessik::NodeNotFoundInSkin(std::u16string(element_name));
}

Widget& Widget::create_child(const Properties& properties, SkinElement element) {
    std::u16string type = properties.get_string(element, property::type, u"");
    Widget* child = framework_widget_types().create(type, *this);
    try {
        child->load(properties, element);
    } catch (...) {
        // A parent never keeps a half-built child.
        delete child;
        throw;
    }
    return *child;
}

void Widget::set_text_by_id(std::u16string_view id, std::u16string_view text) {
    for (std::size_t i = 0; i < m_children.size(); ++i)
        m_children[i]->set_text_by_id(id, text);
}

// ---- Loading ----

void Widget::load(const Properties& properties, SkinElement element) {
    load_common(properties, element);
    load_cache_settings(properties, element);
    load_children(properties, element);
    load_visibility_animation(properties, element);
}

void Widget::load_common(const Properties& properties, SkinElement element) {
    m_id = properties.get_string(element, property::id, u"");
    m_anchor_x = parse_anchor_mode(properties.get_string(element, property::anchor_x, u""));
    m_anchor_y = parse_anchor_mode(properties.get_string(element, property::anchor_y, u""));
    // Elements without points keep the geometry they had: code may have
    // set it, and a skin only overrides what it states.
    if (element.has_entries(SkinSection::Point)) {
        m_border_min = properties.get_point(element, property::border_min, Point{});
        m_design_size = properties.get_point(element, property::design_size, Point{});
        m_border_max = properties.get_point(element, property::border_max, Point{});
    }
}

void Widget::load_cache_settings(const Properties& properties, SkinElement element) {
    if (!element.has_entries(SkinSection::Integer))
        return;
    m_table_ratio = properties.get_integer(element, property::table_ratio, 0);
    bool on = properties.get_integer(element, property::cache, 0) != 0;
    set_cache(on, on ? properties.get_integer(element, property::cache_alpha, -1) : -1);
}

void Widget::set_cache(bool on, int alpha) {
    m_cache = on;
    if (!on) {
        // Nothing copies from the surface any more; its pixels are freed.
        m_cache_surface.recreate(0, 0);
        return;
    }
    if (alpha == -1)
        m_cache_draw_mode = std::make_unique<OpaqueCopyMode>();
    else
        m_cache_draw_mode = mode_for_alpha(alpha).clone();
    mark_redraw();
}

void Widget::load_children(const Properties& properties, SkinElement element) {
    std::size_t count = element.child_count();
    m_children.reserve(m_children.size() + count);
    for (std::size_t i = 0; i < count; ++i)
        create_child(properties, element.child(i));
}

void Widget::load_visibility_animation(const Properties& properties, SkinElement element) {
    std::u16string name = properties.get_string(element, property::visibility_animation, u"");
    if (name.empty())
        return;
    set_visibility_animation(make_visibility_animation(name));
}

void Widget::set_visibility_animation(std::unique_ptr<VisibilityAnimation> animation) {
    // The animation copies the widget's pictures the way its cache would.
    if (animation && m_cache_draw_mode)
        animation->set_draw_mode(m_cache_draw_mode->clone());
    m_visibility_animation = std::move(animation);
}

// ---- Visibility and enabled state ----

const Widget::FlagPair Widget::visibility_flags{&Widget::m_visible, &Widget::m_visible_inherited,
                                                &Widget::on_visibility_changed};
const Widget::FlagPair Widget::enabled_flags{&Widget::m_enabled, &Widget::m_enabled_inherited,
                                             &Widget::on_enabled_changed};

void Widget::set_own_flag(const FlagPair& pair, bool flag) {
    bool before = effective(pair);
    this->*pair.own = flag;
    if (effective(pair) != before)
        (this->*pair.changed)(effective(pair));
}

void Widget::push_flag_down(const FlagPair& pair) {
    bool value = effective(pair);
    for (std::size_t i = 0; i < m_children.size(); ++i) {
        Widget& child = *m_children[i];
        bool before = child.effective(pair);
        child.*pair.inherited = value;
        if (child.effective(pair) != before)
            (child.*pair.changed)(child.effective(pair));
    }
}

void Widget::set_visible(bool flag) {
    if (flag == m_visible)
        return;
    set_own_flag(visibility_flags, flag);
    mark_measure_stale();
}

void Widget::set_visible_animated(bool flag) {
    if (flag == m_visible)
        return;
    if (flag)
        set_visible(true);
    VisibilityAnimation* animation = m_visibility_animation.get();
    if (animation && animation->running()) {
        animation->reverse();
    } else if (animation) {
        // The snapshot must show the widget where and as it is now.
        Widget& top = *m_root;
        top.set_horizontal(top.m_position.x, top.m_size.x);
        top.set_vertical(top.m_position.y, top.m_size.y);
        render_into_cache();
        animation->start(RenderSurface{}, flag ? +1 : -1, m_cache_surface);
        // The animation keeps its own copy; an uncached widget holds none.
        if (!m_cache)
            m_cache_surface.recreate(0, 0);
    }
    if (!flag)
        set_visible(false);
    mark_redraw();
}

void Widget::on_visibility_changed(bool flag) {
    push_flag_down(visibility_flags);
    mark_measure_stale();
    mark_damaged();
    if (!flag) {
        m_cache_surface.recreate(0, 0);
        cancel_capture();
    }
}

void Widget::cancel_capture() {
    Widget* captured = m_captured_child;
    if (!captured)
        return;
    m_captured_child = nullptr;
    PointerEvent cancelled;
    cancelled.pressed = 0;
    cancelled.cancelled = 1;
    captured->pointer_button(cancelled);
}

void Widget::set_enabled(bool flag) {
    if (flag == m_enabled)
        return;
    set_own_flag(enabled_flags, flag);
    mark_redraw();
}

void Widget::on_enabled_changed(bool) {
    push_flag_down(enabled_flags);
    mark_redraw();
}

// ---- Invalidation ----

void Widget::mark_measure_stale() {
    for (Widget* widget = this; widget; widget = widget->m_parent) {
        widget->m_measure_horizontal = MeasurePair{};
        widget->m_measure_vertical = MeasurePair{};
        widget->m_needs_layout = true;
    }
}

void Widget::mark_redraw() {
    m_damaged = true;
    for (Widget* widget = this; widget; widget = widget->m_parent) {
        widget->m_needs_redraw = true;
        widget->m_damage_below = true;
    }
}

void Widget::request_redraw() {
    for (Widget* widget = this; widget; widget = widget->m_parent)
        widget->m_needs_redraw = true;
}

void Widget::mark_damaged() {
    m_damaged = true;
    mark_damage_below();
}

void Widget::mark_damage_below() {
    for (Widget* widget = this; widget && !widget->m_damage_below; widget = widget->m_parent)
        widget->m_damage_below = true;
}

Rect Widget::shown_extent() const {
    Rect extent = m_shown;
    for (const Widget* child : m_children)
        extent = unite(extent, child->shown_extent());
    return extent;
}

void Widget::collect_damage(Rect& area) {
    if (!m_damage_below)
        return;
    m_damage_below = false;
    if (m_damaged) {
        m_damaged = false;
        Rect now = effectively_visible() ? Rect{m_position.x, m_position.y, m_size.x, m_size.y} : Rect{};
        area = unite(area, unite(m_shown, now));
        m_shown = now;
    }
    Rect below = m_lost;
    m_lost = Rect{};
    for (Widget* child : m_children)
        child->collect_damage(below);
    // Nothing below a clipping widget was drawn outside it; had it moved,
    // its own old and new places are in the area already.
    if (clips_children())
        below = intersect(below, Rect{m_position.x, m_position.y, m_size.x, m_size.y});
    area = unite(area, below);
}

// ---- Ticks and drawing ----

void Widget::tick(double elapsed_seconds) {
    if (m_visibility_animation && m_visibility_animation->running()) {
        m_visibility_animation->tick(elapsed_seconds);
        // Every step of the animation, its last one too, is a new picture.
        mark_redraw();
        return;
    }
    // By index: a tick may create or drop children (a list scrolling).
    for (std::size_t i = 0; i < m_children.size(); ++i)
        m_children[i]->tick(elapsed_seconds);
}

bool Widget::animating() const {
    if (m_visibility_animation && m_visibility_animation->running())
        return true;
    for (const auto& child : m_children)
        if (child->animating())
            return true;
    return false;
}

void Widget::draw(Canvas& target, Point origin) {
    std::uint64_t covered = covered_children(target, origin);
    for (std::size_t i = 0; i < m_children.size(); ++i) {
        if (i < 64 && (covered >> i & 1))
            continue;
        Widget& child = *m_children[i];
        Point at{origin.x + child.m_position.x - m_position.x, origin.y + child.m_position.y - m_position.y};
        draw_child(child, target, at);
    }
}

namespace {

// A cache drawn in this mode puts every pixel of its picture on the target.
bool copied_as_is(const DrawMode* mode) { return !mode || dynamic_cast<const OpaqueCopyMode*>(mode); }

}  // namespace

Rect Widget::opaque_cover() const {
    if (!m_visible || (m_visibility_animation && m_visibility_animation->running()))
        return Rect{};
    Rect whole{m_position.x, m_position.y, m_size.x, m_size.y};
    if (drawn_through_cache())
        return copied_as_is(m_cache_draw_mode.get()) ? whole : Rect{};
    // Drawn straight away, a widget under a child's cover is that cover.
    if (m_cache && child_covers(whole))
        return whole;
    return opaque_area();
}

bool Widget::drawn_through_cache() const {
    return m_cache && !(m_past_cache && copied_as_is(m_cache_draw_mode.get()));
}

bool Widget::child_covers(Rect whole) const {
    return std::any_of(m_children.begin(), m_children.end(),
                       [&whole](const Widget* child) { return intersect(child->opaque_cover(), whole) == whole; });
}

void Widget::set_drawn_past_cache(bool on) {
    if (on == m_past_cache)
        return;
    m_past_cache = on;
    // The cache is not kept up to date meanwhile: either way it is drawn anew.
    mark_redraw();
}

// A background under a list of opaque rows, or a row's own ground under its
// state's colour, is not drawn only to be painted over. A few covers are
// enough: those that matter are large.
std::uint64_t Widget::covered_children(const Canvas& target, Point origin) const {
    constexpr int most_covers = 4;
    Rect covers[most_covers];
    int cover_count = 0;
    std::uint64_t covered = 0;
    Rect view{0, 0, target.width, target.height};
    Point shift{origin.x - m_position.x, origin.y - m_position.y};
    for (std::size_t i = std::min<std::size_t>(m_children.size(), 64); i-- > 0;) {
        const Widget& child = *m_children[i];
        Rect place = intersect(Rect{child.m_position.x + shift.x, child.m_position.y + shift.y, child.m_size.x,
                                    child.m_size.y},
                               view);
        bool animated = child.m_visibility_animation && child.m_visibility_animation->running();
        if (!place.empty() && !animated)
            for (int k = 0; k < cover_count; ++k)
                if (intersect(place, covers[k]) == place) {
                    covered |= std::uint64_t{1} << i;
                    break;
                }
        Rect cover = child.opaque_cover();
        if (!cover.empty() && cover_count < most_covers)
            cover = intersect(Rect{cover.x + shift.x, cover.y + shift.y, cover.width, cover.height}, view);
        if (!cover.empty() && cover_count < most_covers)
            covers[cover_count++] = cover;
    }
    return covered;
}

void Widget::draw_child(Widget& child, Canvas& target, Point origin) {
    if (child.m_visibility_animation && child.m_visibility_animation->running()) {
        child.m_visibility_animation->draw(child, target, origin);
        return;
    }
    if (child.m_visible) {
        if (child.drawn_through_cache()) {
            if (child.m_needs_redraw || child.m_cache_surface.size() == Size{})
                child.render_into_cache();
            const DrawMode& mode =
                child.m_cache_draw_mode ? *child.m_cache_draw_mode : static_cast<const DrawMode&>(OpaqueCopyMode::shared());
            child.m_cache_surface.draw_onto(target, origin, mode);
        } else {
            child.draw(target, origin);
        }
    }
    child.m_needs_redraw = false;
}

void Widget::render_into_cache() {
    m_cache_surface.recreate(m_size.x, m_size.y);
    Canvas& canvas = m_cache_surface.canvas();
    // Magenta is the cache's transparent colour: what the widget leaves
    // uncovered stays see-through under a keyed cache draw mode. A picture
    // copied as it is, wholly under an opaque child (a row's state colour),
    // has nothing left uncovered.
    Rect whole{m_position.x, m_position.y, m_size.x, m_size.y};
    bool covered = copied_as_is(m_cache_draw_mode.get()) && child_covers(whole);
    if (!covered)
        fill_canvas_with_colour(canvas, Rect{0, 0, canvas.width, canvas.height}, 255, 0, 255);
    draw(canvas, Point{0, 0});
}

// ---- Stylus ----

bool Widget::hit_test(Point point) const {
    return m_position.x <= point.x && point.x < m_position.x + m_size.x && m_position.y <= point.y &&
           point.y < m_position.y + m_size.y;
}

bool Widget::pointer_button(const PointerEvent& event) {
    if (Widget* captured = m_captured_child) {
        if (!event.pressed || event.cancelled)
            m_captured_child = nullptr;
        captured->pointer_button(event);
        return true;
    }
    Widget* handler = nullptr;
    Point point{event.x, event.y};
    // Topmost first. A handler may change the children, so the index is
    // checked on every step and the handler is looked for again below.
    for (std::size_t i = m_children.size(); i-- > 0;) {
        if (i >= m_children.size())
            continue;
        Widget* child = m_children[i];
        if (child->hit_test(point) && child->effectively_visible() && child->effectively_enabled() &&
            child->pointer_button(event)) {
            handler = child;
            break;
        }
    }
    if (!handler)
        return false;
    if (event.pressed && std::find(m_children.begin(), m_children.end(), handler) != m_children.end())
        m_captured_child = handler;
    return true;
}

void Widget::pointer_move(const PointerEvent& event) {
    if (m_captured_child)
        m_captured_child->pointer_move(event);
}

bool Widget::key_event(const KeyEvent&) { return false; }

bool Widget::key_char(std::u16string_view) { return false; }

// ---- Diagnostics ----

void Widget::dump(int indent) const {
    LogStream& log = log_stream();
    for (int i = 0; i < indent; ++i)
        log << u'\t';
    log << "{" << m_id << "} position=";
    log_point(log, m_position);
    log << " size=";
    log_point(log, m_size);
    log << " design_size=";
    log_point(log, m_design_size);
    log << " rs.size=";
    Size cached = m_cache_surface.size();
    log_point(log, Point{cached.width, cached.height});
    log << "\n";
    for (const Widget* child : m_children)
        child->dump(indent + 1);
}

}  // namespace parlex
