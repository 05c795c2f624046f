#include "skin/text/EditWidget.h"

#include <algorithm>
#include <cstdlib>

#include "graphics/Blit.h"
#include "graphics/ClipGuard.h"
#include "graphics/TextBoundaries.h"
#include "platform/Unicode.h"
#include "runtime/FormHost.h"
#include "skin/file/Properties.h"
#include "skin/file/PropertyTable.h"
#include "skin/forms/Form.h"
#include "skin/forms/FormStack.h"

namespace parlex {

namespace {

constexpr double blink_hide_at = 0.5;  // seconds into the blink the caret goes out
constexpr double blink_period = 1.0;


}  // namespace

EditWidget::~EditWidget() {
    if (active())
        give_up_typing();
}

void EditWidget::load(const Properties& properties, SkinElement element) {
    TextWidget::load(properties, element);
    m_style = TextProperties::load(properties, element);
    m_background = properties.get_colour(element, property::background_color, Rgba{0, 0, 0, 255});
    m_max_lines = std::max(1, properties.get_integer(element, property::max_lines, 1));
    m_growth = 0;
    set_caret_following(true);
    m_caret = static_cast<int>(caption().size());
}

// ---- Activation ----

// Only activate() hands an edit to a window, so the window it was last
// handed to is the one that may hold it.
bool EditWidget::active() const { return m_host && m_host->text_edit() == this; }

FormHost* EditWidget::host_of_form() const {
    auto* form = dynamic_cast<const Form*>(root());
    return form ? form->forms().host() : nullptr;
}

void EditWidget::give_up_typing() { m_host->set_text_edit(nullptr, m_native); }

void EditWidget::activate() {
    FormHost* host = host_of_form();
    if (!host)
        return;
    auto* previous = dynamic_cast<EditWidget*>(host->text_edit());
    m_host = host;
    host->set_text_edit(this, m_native);
    if (previous && previous != this) {
        previous->m_blink_phase = blink_period;
        previous->mark_redraw();
    }
    reset_blink();
}

void EditWidget::deactivate() {
    if (!active())
        return;
    give_up_typing();
    m_blink_phase = blink_period;
    mark_redraw();
}

void EditWidget::on_visibility_changed(bool flag) {
    TextWidget::on_visibility_changed(flag);
    // A hidden edit gives up typing: the input panel goes down with it.
    if (!effectively_visible() && active()) {
        give_up_typing();
        m_blink_phase = blink_period;
    }
}

// ---- Text and caret ----

void EditWidget::set_text(std::u16string_view text) {
    bool changed = text != caption();
    TextWidget::set_text(text);
    m_caret = static_cast<int>(caption().size());
    caret_moved();
    if (changed && listener())
        listener()->widget_event(*this);
}

void EditWidget::set_caret(int index) {
    m_caret = std::clamp(index, 0, static_cast<int>(caption().size()));
    caret_moved();
}

void EditWidget::insert(std::u16string_view text) {
    int caret = std::clamp(m_caret, 0, static_cast<int>(caption().size()));
    std::u16string now = caption();
    now.insert(static_cast<std::size_t>(caret), text);
    TextWidget::set_text(now);
    m_caret = caret + static_cast<int>(text.size());
    caret_moved();
    if (listener())
        listener()->widget_event(*this);
}

std::vector<EditWidget::Mark> EditWidget::marks() const {
    // The same cut into words as the text flow makes, followed code unit
    // by code unit: tabs are four spaces; without wrapping, line ends are
    // spaces; with it, carriage returns are dropped; spaces before the
    // first word and after a line feed are not part of any token.
    bool wrap = frame().wrap;
    const std::u16string& text = caption();
    std::vector<Mark> out;
    out.reserve(text.size() + 1);
    Mark mark;
    bool in_word = false;
    out.push_back(mark);
    for (char16_t c : text) {
        int spaces = 0;
        bool line_feed = false;
        if (c == u'\t')
            spaces = 4;
        else if (c == u'\r' || c == u'\n') {
            if (!wrap)
                spaces = 1;
            else
                line_feed = c == u'\n';
        } else if (platform::is_white_space(c))
            spaces = 1;
        else {
            if (!in_word) {
                ++mark.token;
                mark.offset = 0;
                mark.line_feeds = 0;
                in_word = true;
            }
            ++mark.offset;
        }
        if (spaces > 0 || line_feed) {
            in_word = false;
            if (mark.token < 0) {
                if (line_feed)
                    mark = Mark{0, 0, 1};
            } else if (line_feed)
                ++mark.line_feeds;
            else if (mark.line_feeds == 0)
                mark.offset += spaces;
        }
        out.push_back(mark);
    }
    return out;
}

bool EditWidget::runs_past_lines() const {
    return m_max_lines > 1 && frame().wrap && static_cast<int>(flow().lines().size()) > m_max_lines;
}

int EditWidget::line_band_height() const { return flow().line_top(shown_lines()); }

int EditWidget::scroll_room() const { return runs_past_lines() ? line_band_height() : TextWidget::scroll_room(); }

int EditWidget::vertical_shift() const {
    // Text that runs past a grown edit's lines shows whole lines in a band
    // placed as the lines of a fitting text would be.
    if (runs_past_lines())
        return std::max(0, (size().height - line_band_height() + 1) / 2);
    int spare = size().height - flow().text_height();
    if (spare <= 0)
        return 0;
    return m_style.vertical_alignment == align_vcenter ? (spare + 1) / 2
           : m_style.vertical_alignment == align_bottom ? spare
                                                        : 0;
}

EditWidget::Spot EditWidget::caret_spot() const {
    int caret = std::clamp(m_caret, 0, static_cast<int>(caption().size()));
    return spot_of(marks()[static_cast<std::size_t>(caret)]);
}

int EditWidget::neighbour_cluster(int from, int step) const {
    const std::u16string& text = caption();
    std::vector<std::uint8_t> starts;
    cluster_starts(text, starts);
    int size = static_cast<int>(text.size());
    int next = std::clamp(from + step, 0, size);
    while (next > 0 && next < size && !starts[static_cast<std::size_t>(next)])
        next += step;
    return next;
}

int EditWidget::visual_neighbour(int from, int step) const {
    // In a right-to-left paragraph the text goes on to the left.
    if (paragraph_direction_at(from) == TextDirection::right_to_left)
        step = -step;
    return neighbour_cluster(from, step);
}

TextDirection EditWidget::paragraph_direction_at(int index) const {
    const std::u16string& text = caption();
    std::size_t at = static_cast<std::size_t>(std::clamp(index, 0, static_cast<int>(text.size())));
    std::size_t start = at == 0 ? std::u16string::npos : text.rfind(u'\n', at - 1);
    start = start == std::u16string::npos ? 0 : start + 1;
    std::size_t end = text.find(u'\n', at);
    return paragraph_direction(std::u16string_view(text).substr(start, end == std::u16string::npos ? std::u16string::npos : end - start));
}

EditWidget::Spot EditWidget::spot_of(const Mark& mark) const {
    return flow().spot_of(mark, frame(), m_style.font ? m_style.font->line_height() : 0);
}

int EditWidget::index_at(int line, int x) const {
    // Every caret place on the line, left to right; the caret goes before
    // the first character whose middle lies right of x.
    std::vector<std::pair<int, int>> places;  // (x, index)
    std::vector<Mark> all = marks();
    for (int i = 0; i < static_cast<int>(all.size()); ++i) {
        Spot spot = spot_of(all[static_cast<std::size_t>(i)]);
        if (spot.line == line)
            places.emplace_back(spot.x, i);
    }
    // Words read from the right have their places from right to left: the
    // places go in the order of x, the first index at each x kept.
    std::stable_sort(places.begin(), places.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    places.erase(std::unique(places.begin(), places.end(),
                             [](const auto& a, const auto& b) { return a.first == b.first; }),
                 places.end());
    if (places.empty())
        return m_caret;
    for (std::size_t j = 0; j + 1 < places.size(); ++j) {
        int width = places[j + 1].first - places[j].first;
        if (places[j].first + width / 2 >= x)
            return places[j].second;
    }
    return places.back().second;
}

void EditWidget::caret_moved() {
    follow_line_count();
    if (frame().wrap) {
        keep_caret_in_view();
    } else {
        int caret = std::clamp(m_caret, 0, static_cast<int>(caption().size()));
        Mark mark = marks()[static_cast<std::size_t>(caret)];
        follow_caret(TextCaret{std::max(0, mark.token), mark.token < 0 ? 0 : mark.offset});
    }
    mark_redraw();
}

void EditWidget::keep_caret_in_view() {
    Spot spot = caret_spot();
    if (runs_past_lines()) {
        // Scrolled by whole lines: the first shown line stands at the band's top.
        int count = static_cast<int>(flow().lines().size());
        int shown = shown_lines();
        int first = 0;
        while (first + 1 < count && flow().line_top(first + 1) <= scroll())
            ++first;
        if (spot.line < first)
            first = spot.line;
        else if (spot.line >= first + shown)
            first = spot.line - shown + 1;
        set_scroll(flow().line_top(std::clamp(first, 0, count - shown)));
        return;
    }
    double scroll_now = scroll();
    if (spot.top < scroll_now)
        set_scroll(spot.top);
    else if (spot.top + spot.height > scroll_now + size().height)
        set_scroll(scroll_now + (spot.top + spot.height - (scroll_now + size().height)));
}

// ---- Growing with the text ----

int EditWidget::shown_lines() const {
    if (m_max_lines <= 1 || !frame().wrap)
        return 1;
    return std::clamp(static_cast<int>(flow().lines().size()), 1, m_max_lines);
}

int EditWidget::growth() const {
    // The design height holds the first line; each further shown line adds its own height.
    int shown = shown_lines();
    return shown <= 1 ? 0 : flow().line_top(shown) - flow().line_top(1);
}

void EditWidget::follow_line_count() {
    if (growth() != m_growth)
        mark_measure_stale();
}

void EditWidget::measure_vertical(MeasurePair& pair) {
    TextWidget::measure_vertical(pair);
    m_growth = growth();
    pair.preferred += m_growth;
    pair.minimum += m_growth;
}

void EditWidget::layout_horizontal() {
    TextWidget::layout_horizontal();
    // A new width wraps the text anew.
    follow_line_count();
}

void EditWidget::layout_vertical() {
    TextWidget::layout_vertical();
    // The box grew or shrank under the caret.
    if (frame().wrap)
        keep_caret_in_view();
}

void EditWidget::reset_blink() {
    m_blink_phase = 0;
    m_caret_hidden = false;
    mark_redraw();
}

// ---- Keys ----

bool EditWidget::moves_by_keys() const {
    bool on_tokens = !flow().tokens().empty() && !flow().lines().empty();
    bool unwrapped_line = !frame().wrap && (m_style.horizontal_alignment == align_left ||
                                            m_style.horizontal_alignment == align_center);
    return on_tokens || unwrapped_line;
}

bool EditWidget::key_event(const KeyEvent& event) {
    if (!event.down || !active())
        return false;
    m_caret = std::clamp(m_caret, 0, static_cast<int>(caption().size()));
    bool handled = false;
    switch (event.key) {
    case KeyCode::Backspace:
    case KeyCode::Del: {
        if (caption().empty() || m_read_only)
            return false;
        // A whole cluster goes: an emoji sequence, a letter with its marks, a conjunct.
        bool back = event.key == KeyCode::Backspace;
        int from = back ? neighbour_cluster(m_caret, -1) : m_caret;
        int to = back ? m_caret : neighbour_cluster(m_caret, 1);
        if (to > from) {
            std::u16string now = caption();
            now.erase(static_cast<std::size_t>(from), static_cast<std::size_t>(to - from));
            m_caret = from;
            TextWidget::set_text(now);
            caret_moved();
            if (listener())
                listener()->widget_event(*this);
        }
        handled = true;
        break;
    }
    case KeyCode::Enter:
        handled = key_char(u"\n");
        break;
    case KeyCode::Left:
    case KeyCode::Right: {
        if (!moves_by_keys())
            return false;
        set_caret(visual_neighbour(m_caret, event.key == KeyCode::Left ? -1 : 1));
        handled = true;
        break;
    }
    case KeyCode::Up:
    case KeyCode::Down: {
        if (!frame().wrap || !moves_by_keys())
            return false;
        Spot spot = caret_spot();
        int line = spot.line + (event.key == KeyCode::Up ? -1 : 1);
        if (line >= 0 && line < static_cast<int>(flow().lines().size()))
            set_caret(index_at(line, spot.x));
        handled = true;
        break;
    }
    default:
        return false;
    }
    if (handled)
        reset_blink();
    return handled;
}

bool EditWidget::key_char(std::u16string_view text) {
    if (!active() || m_read_only || text.empty())
        return false;
    insert(text);
    reset_blink();
    return true;
}

// ---- Stylus ----

bool EditWidget::pointer_button(const PointerEvent& event) {
    if (event.pressed && !event.cancelled) {
        if (!active()) {
            activate();
        } else {
            int line = 0;
            int x = event.x - position().x;
            if (frame().wrap) {
                double y = event.y - position().y - vertical_shift() + scroll();
                int count = static_cast<int>(flow().lines().size());
                int bottom = 0;
                for (line = 0; line < count; ++line) {
                    bottom += flow().lines()[static_cast<std::size_t>(line)].height;
                    if (bottom >= y)
                        break;
                }
                line = std::min(line, std::max(0, count - 1));
            } else {
                x -= offset_x();
            }
            set_caret(index_at(line, x));
            reset_blink();
        }
    }
    bool taken = TextWidget::pointer_button(event);
    // The press belongs to the edit even when the text does not scroll.
    return taken || (event.pressed && !event.cancelled);
}

// ---- Blink and drawing ----

void EditWidget::tick(double elapsed_seconds) {
    TextWidget::tick(elapsed_seconds);
    if (m_read_only)
        return;
    if (!active()) {
        m_blink_phase = blink_period;
        return;
    }
    m_blink_phase += elapsed_seconds;
    if (m_blink_phase >= blink_period) {
        m_blink_phase = 0;
        m_caret_hidden = false;
        mark_redraw();
    } else if (m_blink_phase >= blink_hide_at && !m_caret_hidden) {
        m_caret_hidden = true;
        mark_redraw();
    }
}

bool EditWidget::animating() const { return (!m_read_only && active()) || TextWidget::animating(); }

void EditWidget::draw(Canvas& target, Point origin) {
    draw_lines(target, origin);
    if (caret_shown())
        draw_caret_at(target, origin, m_caret);
}

void EditWidget::draw_lines(Canvas& target, Point origin) {
    if (!runs_past_lines()) {
        TextWidget::draw(target, origin);
        return;
    }
    int top = vertical_shift();
    ClipGuard guard(target, Rect{origin.x, origin.y + top, size().width, line_band_height()});
    if (guard.empty())
        return;
    TextWidget::draw(target, Point{origin.x + guard.shift().x, origin.y + top + guard.shift().y});
}

void EditWidget::draw_caret_at(Canvas& target, Point origin, int index) const {
    int caret = std::clamp(index, 0, static_cast<int>(caption().size()));
    Spot spot = spot_of(marks()[static_cast<std::size_t>(caret)]);
    int x = origin.x + spot.x + (frame().wrap ? 0 : offset_x());
    int y = origin.y + spot.top + vertical_shift() - static_cast<int>(scroll());
    Rect bar = intersect(Rect{x, y, 1, spot.height}, Rect{origin.x, origin.y, size().width, size().height});
    if (bar.width > 0 && bar.height > 0)
        fill_canvas_with_colour(target, bar, m_style.colour.red, m_style.colour.green, m_style.colour.blue);
}

void EditWidget::draw_selection(Canvas& target, Point origin, int from, int to) const {
    const std::u16string& text = caption();
    from = std::clamp(from, 0, static_cast<int>(text.size()));
    to = std::clamp(to, from, static_cast<int>(text.size()));
    if (from == to)
        return;
    // A quarter of the text colour over the background: visible on light
    // and dark looks alike, and the text stays readable on it.
    auto mix = [](std::uint8_t ink, std::uint8_t paper) {
        return static_cast<std::uint8_t>((ink + 3 * paper) / 4);
    };
    std::uint8_t red = mix(m_style.colour.red, m_background.red);
    std::uint8_t green = mix(m_style.colour.green, m_background.green);
    std::uint8_t blue = mix(m_style.colour.blue, m_background.blue);
    std::vector<Mark> all = marks();
    std::vector<std::uint8_t> starts;
    cluster_starts(text, starts);
    int shift_x = frame().wrap ? 0 : offset_x();
    int shift_y = vertical_shift() - static_cast<int>(scroll());
    Rect box{origin.x, origin.y, size().width, size().height};
    // Each cluster is filled between its two caret places on its line; in
    // text read from the right they come in the other order.
    for (int i = from; i < to;) {
        int next = i + 1;
        while (next < to && !starts[static_cast<std::size_t>(next)])
            ++next;
        Spot a = spot_of(all[static_cast<std::size_t>(i)]);
        Spot b = spot_of(all[static_cast<std::size_t>(next)]);
        int left = a.x;
        int right = b.line == a.line ? b.x : a.x;
        if (right < left)
            std::swap(left, right);
        Rect cell{origin.x + left + shift_x, origin.y + a.top + shift_y, std::max(right - left, 1), a.height};
        Rect shown = intersect(cell, box);
        if (shown.width > 0 && shown.height > 0)
            fill_canvas_with_colour(target, shown, red, green, blue);
        i = next;
    }
}

// ---- The platform's text box ----

platform::Rect EditWidget::native_rect() const {
    return platform::Rect{position().x, position().y, size().width, size().height};
}

bool EditWidget::native_multi_line() const { return m_style.wrap; }

void EditWidget::native_text_changed(const std::u16string& text) {
    set_text(text);
}

void EditWidget::native_caret_changed(std::size_t caret, std::size_t anchor) {
    // The selection is the box's to draw; the edit follows the caret.
    (void)anchor;
    set_caret(static_cast<int>(std::min(caret, caption().size())));
}

void EditWidget::native_paint(platform::Surface& target, platform::Rect rect, const platform::TextBoxContent& content) {
    // The box stands exactly over the edit: the edit's own drawing, with
    // the box's selection under the text and its caret over it.
    Canvas canvas{rect.x, rect.y, rect.width, rect.height, true, &target};
    Point origin{0, 0};
    fill_canvas_with_colour(canvas, Rect{0, 0, rect.width, rect.height}, m_background.red, m_background.green,
                            m_background.blue);
    if (content.text == caption()) {
        draw_selection(canvas, origin, static_cast<int>(std::min(content.caret, content.anchor)),
                       static_cast<int>(std::max(content.caret, content.anchor)));
        draw_lines(canvas, origin);
        if (content.focused)
            draw_caret_at(canvas, origin, static_cast<int>(content.caret));
    } else {
        draw_lines(canvas, origin);
    }
}

std::size_t EditWidget::native_step(std::size_t caret, platform::CaretStep step) const {
    int from = static_cast<int>(std::min(caret, caption().size()));
    switch (step) {
    case platform::CaretStep::left: return static_cast<std::size_t>(visual_neighbour(from, -1));
    case platform::CaretStep::right: return static_cast<std::size_t>(visual_neighbour(from, 1));
    case platform::CaretStep::back: return static_cast<std::size_t>(neighbour_cluster(from, -1));
    case platform::CaretStep::forward: return static_cast<std::size_t>(neighbour_cluster(from, 1));
    }
    return caret;
}

std::uint16_t EditWidget::native_text_colour() const {
    return platform::rgb565(m_style.colour.red, m_style.colour.green, m_style.colour.blue);
}

std::uint16_t EditWidget::native_background_colour() const {
    return platform::rgb565(m_background.red, m_background.green, m_background.blue);
}

// The font's height is a character height, negative as the handheld gives
// it; the box takes pixels.
int EditWidget::native_font_height() const { return m_style.font ? std::abs(m_style.font->height()) : 0; }

}  // namespace parlex
