#include "screens/SMSItem.h"

#include "messaging/model/Chat.h"
#include "messaging/store/SearchExcerpt.h"
#include "messaging/store/SmsRecord.h"
#include "screens/ColouredText.h"
#include "skin/file/Properties.h"
#include "skin/widgets/OldTextWidget.h"
#include "skin/widgets/TextWidget.h"

namespace parlex {

namespace {

// The colour of matched words in a look: its own element's, else the
// common one.
Colour found_colour_of(const Properties& properties, std::u16string_view look) {
    std::u16string own = u"found_color_" + std::u16string(look);
    return element_colour(properties, properties.find_element(own) ? std::u16string_view(own) : u"found_color");
}

}  // namespace

SMSItem::SMSItem(Widget* parent, const Properties& properties, Chat* chat)
    : ListItem(parent), m_chat(chat), m_link_colour(element_colour(properties, u"link_color")) {
    bind_required(properties, u"SMSItem");
    find_required_child(u"body");
    find_required_child(u"day");
    find_required_child(u"time");
    m_day_node = &find_required_child(u"day_node");
    for (std::size_t i = 0; i < kinds.size(); ++i)
        m_kinds[i] = &find_required_child(kinds[i]);
    m_report = find_child(u"report");
    m_found_look = find_child(u"found");
    for (std::size_t i = 0; i < kinds.size(); ++i)
        m_found_colours[i] = found_colour_of(properties, kinds[i]);
}

Colour SMSItem::found_colour(const Widget* look) const {
    for (std::size_t i = 0; i < kinds.size(); ++i)
        if (look == m_kinds[i])
            return m_found_colours[i];
    return m_found_colours[0];
}

std::vector<std::u16string> SMSItem::split_at_links(std::u16string_view text,
                                                    const std::vector<std::u16string>& links) {
    std::vector<std::u16string> pieces;
    std::size_t from = 0;
    for (const std::u16string& link : links) {
        std::size_t found = link.empty() ? std::u16string_view::npos : text.find(link, from);
        if (found == std::u16string_view::npos)
            continue;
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
        if (i % 2 == 1)
            ranges.push_back({at, pieces[i].size(), m_link_colour});
        at += pieces[i].size();
    }
    show_coloured(*text, message.text(), std::move(ranges));
}

void SMSItem::show(const SmsRecord& message, const SmsRecord* previous, const SearchQuery* found) {
    // A new day begins above the first message, after one that cannot be
    // read, and wherever the date changes.
    bool new_day = !previous || previous->content().date_text != message.content().date_text;
    m_day_node->set_visible(new_day);
    set_text_by_id(u"day", new_day ? message.content().date_text : std::u16string());
    set_text_by_id(u"time", message.content().time_text);

    bool report = message.report() != ReportKind::None && m_report;
    auto folder = static_cast<std::size_t>(message.folder);
    m_shown = report ? m_report : (folder < m_kinds.size() ? m_kinds[folder] : nullptr);
    for (Widget* look : m_kinds)
        look->set_visible(look == m_shown);
    if (m_report)
        m_report->set_visible(m_report == m_shown);
    m_found = found != nullptr;
    if (m_found_look)
        m_found_look->set_visible(m_found);
    fill_body(m_shown, message, found);
    mark_measure_stale();
    mark_redraw();
}

}  // namespace parlex
