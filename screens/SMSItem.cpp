/*
 * Binds one conversation row to its skin element and fills it from a message on each show. show
 * picks the look from the report kind or the folder, hides the other looks, then fills that look's
 * body and chips. The body gets coloured ranges for matched search words and for links. Chips are
 * rebuilt from the message's parts on every show, and a tapped chip is matched back to its part by
 * position.
 */
#include "screens/SMSItem.h"

#include <algorithm>

#include "messaging/model/Chat.h"
#include "messaging/store/SearchExcerpt.h"
#include "messaging/store/SmsRecord.h"
#include "screens/ColouredText.h"
#include "screens/AttachmentReceiver.h"
#include "platform/Unicode.h"
#include "skin/file/Properties.h"
#include "skin/widgets/ButtonWidget.h"
#include "skin/widgets/OldTextWidget.h"
#include "skin/widgets/TextWidget.h"

namespace parlex {

namespace {

// The colour of matched words in a look: its own element's, else the
// common one.
Colour found_colour_of(const Properties& properties, std::u16string_view look) {
    std::u16string own = u"found_color_" + std::u16string(look);
    // For example, the look "sent" uses found_color_sent when the skin has that element, else
    // found_color.
    return element_colour(properties, properties.find_element(own) ? std::u16string_view(own) : u"found_color");
}

std::u16string decimal(std::int64_t value) { return platform::widen_utf8(std::to_string(value)); }

// The icons of the part kinds, in the order of PartKind.
constexpr std::array<std::u16string_view, 5> chip_icons = {u"image", u"audio", u"video", u"card", u"other"};

}  // namespace

SMSItem::SMSItem(Widget* parent, const Properties& properties, Chat* chat, AttachmentReceiver* receiver)
    : ListItem(parent), m_properties(properties), m_chat(chat), m_receiver(receiver),
      m_link_colour(element_colour(properties, u"link_color")) {
    bind_required(properties, u"SMSItem");
    find_required_child(u"body");
    find_required_child(u"day");
    find_required_child(u"time");
    m_day_node = &find_required_child(u"day_node");
    // All four kind looks are required; report, found and also may be missing and then stay null.
    for (std::size_t i = 0; i < kinds.size(); ++i)
        m_kinds[i] = &find_required_child(kinds[i]);
    m_report = find_child(u"report");
    m_found_look = find_child(u"found");
    for (std::size_t i = 0; i < kinds.size(); ++i)
        m_found_colours[i] = found_colour_of(properties, kinds[i]);
    m_also = find_child(u"also");
}

Colour SMSItem::found_colour(const Widget* look) const {
    for (std::size_t i = 0; i < kinds.size(); ++i)
        if (look == m_kinds[i])
            return m_found_colours[i];
    // A look that is not a kind, such as report or null, gets the colour of incoming.
    return m_found_colours[0];
}

std::vector<std::u16string> SMSItem::split_at_links(std::u16string_view text,
                                                    const std::vector<std::u16string>& links) {
    std::vector<std::u16string> pieces;
    std::size_t from = 0;
    for (const std::u16string& link : links) {
        // Each link is searched from the end of the previous one, and a link that is empty or not
        // found after that point is skipped; "see a.b now" with link "a.b" gives "see ", "a.b", "
        // now".
        std::size_t found = link.empty() ? std::u16string_view::npos : text.find(link, from);
        if (found == std::u16string_view::npos)
            continue;
        // A link at the very start yields an empty first piece, which keeps links at odd indices.
        pieces.emplace_back(text.substr(from, found - from));
        pieces.emplace_back(link);
        from = found + link.size();
    }
    pieces.emplace_back(text.substr(from));
    return pieces;
}

void SMSItem::fill_body(Widget* look, const SmsRecord& message, const SearchQuery* found) {
    Widget* body = look ? look->find_child(u"body") : nullptr;
    if (!body)
        body = find_child(u"body");
    auto* text = dynamic_cast<TextWidget*>(body);
    if (!text) {
        // A plain caption has no runs: the text goes in one colour.
        if (auto* plain = dynamic_cast<OldTextWidget*>(body))
            plain->set_text(message.text());
        return;
    }
    std::vector<ColouredRange> ranges;
    // Matched words come first, so a link that holds one gives way to it.
    if (found)
        for (const SearchExcerpt::Range& word : SearchExcerpt::matched_words(message.text(), *found))
            ranges.push_back({word.start, word.length, found_colour(look)});
    std::vector<std::u16string> pieces = split_at_links(message.text(), message.content().links);
    std::size_t at = 0;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        // at sums the lengths of all earlier pieces, giving each link's offset in the text.
        if (i % 2 == 1)
            ranges.push_back({at, pieces[i].size(), m_link_colour});
        at += pieces[i].size();
    }
    show_coloured(*text, message.text(), std::move(ranges));
}

std::u16string SMSItem::size_text(const Properties& properties, std::int64_t bytes) {
    constexpr std::int64_t kilo = 1024;
    if (bytes < kilo)
        return decimal(bytes) + u" " + properties.lookup_text(u"SizeB");
    if (bytes < kilo * kilo)
        return decimal((bytes + kilo - 1) / kilo) + u" " + properties.lookup_text(u"SizeKB");
    // Tenths of a megabyte, rounded up like the kilobytes; whole ones from ten on.
    std::int64_t tenths = (bytes * 10 + kilo * kilo - 1) / (kilo * kilo);
    // For example, 1,500,000 bytes gives 15 tenths and shows 1, the decimal point, then 5; 20 MB
    // gives 200 tenths and shows 20.
    std::u16string number = decimal(tenths / 10);
    if (tenths < 100)
        number += properties.lookup_text(u"DecimalPoint") + decimal(tenths % 10);
    return number + u" " + properties.lookup_text(u"SizeMB");
}

std::u16string SMSItem::chip_text(const Properties& properties, const MessagePart& part) {
    return (part.name.empty() ? part.content_type : part.name) + u" \u00B7 " + size_text(properties, part.size);
}

void SMSItem::fill_chips(Widget* look, const SmsRecord& message) {
    // The old chip pointers are dropped first; the chips containers of the kind looks are then
    // emptied and hidden.
    m_chips.clear();
    // The parts are copied so clicked can index them by chip position.
    m_parts = message.content().attachments;
    SkinElement chip_element = m_properties.find_element(u"SMSChip");
    for (std::u16string_view kind : kinds) {
        Widget* other = find_child(kind);
        Widget* chips = other ? other->find_child(u"chips") : nullptr;
        if (!chips)
            continue;
        chips->destroy_children();
        chips->mark_measure_stale();
        chips->set_visible(false);
    }
    Widget* chips = look ? look->find_child(u"chips") : nullptr;
    if (!chips || !chip_element || m_parts.empty())
        return;
    for (const MessagePart& part : m_parts) {
        auto* chip = dynamic_cast<ButtonWidget*>(&chips->create_child(m_properties, chip_element));
        if (!chip)
            continue;
        chip->set_button_listener(this);
        // Only the icon at the part kind's index stays visible; kind 1 shows audio.
        auto kind = static_cast<std::size_t>(part.kind());
        for (std::size_t i = 0; i < chip_icons.size(); ++i)
            if (Widget* icon = chip->find_child(chip_icons[i]))
                icon->set_visible(i == kind);
        chip->set_text_by_id(u"label", chip_text(m_properties, part));
        m_chips.push_back(chip);
    }
    chips->set_visible(true);
}

void SMSItem::clicked(ButtonWidget& button, Point) {
    auto found = std::find(m_chips.begin(), m_chips.end(), &button);
    if (found != m_chips.end() && m_receiver)
        m_receiver->open_attachment(m_parts[static_cast<std::size_t>(found - m_chips.begin())]);
}

void SMSItem::show(const SmsRecord& message, const SmsRecord* previous, std::u16string_view also_to,
                   const SearchQuery* found) {
    // A new day begins above the first message, after one that cannot be
    // read, and wherever the date changes.
    bool new_day = !previous || previous->content().date_text != message.content().date_text;
    m_day_node->set_visible(new_day);
    set_text_by_id(u"day", new_day ? message.content().date_text : std::u16string());
    set_text_by_id(u"time", message.content().time_text);

    // A report falls back to its folder's look when the skin has no report look.
    bool report = message.report() != ReportKind::None && m_report;
    auto folder = static_cast<std::size_t>(message.folder);
    // A folder past the four kinds shows no look, so every kind is hidden and the body falls back
    // to the item's own.
    m_shown = report ? m_report : (folder < m_kinds.size() ? m_kinds[folder] : nullptr);
    for (Widget* look : m_kinds)
        look->set_visible(look == m_shown);
    if (m_report)
        m_report->set_visible(m_report == m_shown);
    m_found = found != nullptr;
    if (m_found_look)
        m_found_look->set_visible(m_found);
    fill_body(m_shown, message, found);
    fill_chips(m_shown, message);
    if (m_also) {
        // The also line stays hidden for reports even when recipients are given.
        m_also->set_visible(!also_to.empty() && !report);
        set_text_by_id(u"also", also_to);
    }
    mark_measure_stale();
    mark_redraw();
}

}  // namespace parlex
