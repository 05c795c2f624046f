#include "screens/SMSItem.h"

#include "messaging/model/Chat.h"
#include "messaging/store/SmsRecord.h"
#include "skin/file/Properties.h"
#include "skin/widgets/OldTextWidget.h"
#include "skin/widgets/TextWidget.h"

namespace parlex {

namespace {

Colour link_colour_of(const Properties& properties) {
    Rgba colour = properties.get_colour(properties.find_element(u"link_color"), u"color", Rgba{0, 0, 0, 255});
    return Colour{colour.red, colour.green, colour.blue};
}

}  // namespace

SMSItem::SMSItem(Widget* parent, const Properties& properties, Chat* chat)
    : ListItem(parent), m_chat(chat), m_link_colour(link_colour_of(properties)) {
    bind_required(properties, u"SMSItem");
    find_required_child(u"body");
    find_required_child(u"day");
    find_required_child(u"time");
    m_day_node = &find_required_child(u"day_node");
    for (std::size_t i = 0; i < kinds.size(); ++i)
        m_kinds[i] = &find_required_child(kinds[i]);
    m_report = find_child(u"report");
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

void SMSItem::fill_body(Widget* look, const SmsRecord& message) {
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
    text->set_text(u"");
    std::vector<std::u16string> pieces = split_at_links(message.text(), message.content().links);
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        if (pieces[i].empty())
            continue;
        if (i % 2 == 1)
            text->append_text(pieces[i], nullptr, m_link_colour);
        else
            text->append_text(pieces[i]);
    }
}

void SMSItem::show(const SmsRecord& message, const SmsRecord* previous) {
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
    fill_body(m_shown, message);
    mark_measure_stale();
    mark_redraw();
}

}  // namespace parlex
