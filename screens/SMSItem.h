#pragma once

#include <array>
#include <string>
#include <vector>

#include "graphics/DrawText.h"
#include "skin/widgets/ListItem.h"

namespace parlex {

class Properties;
class SearchQuery;
class SmsRecord;
struct Chat;

// One message of a conversation, bound to the skin element "SMSItem": the
// bubble of its kind ("incoming", "sent", "drafts" or "outbox", by the
// folder the message is in; a delivery report shows "report" instead when
// the skin has it), the text ("body", links in the colour of the element
// "link_color"), its time ("time") and, above the first message of a day,
// the date separator ("day_node" with "day").
//
// A message a search found shows its "found" look (when the skin has one)
// behind the bubble, and the matched words in the colour of the element
// "found_color", or of "found_color_" followed by the look's name when the
// skin gives that look a colour of its own (a bubble of the accent colour).
//
// Each look may carry a "body" of its own, so that an incoming and an
// outgoing bubble place their text differently; the text goes to the body
// of the look shown, or to the item's first "body" when the look has none.
class SMSItem final : public ListItem {
public:
    // Binds at once; throws vessik::NodeNotFoundInSkin or NodeNotFound
    // when the skin lacks the element or one of its widgets.
    SMSItem(Widget* parent, const Properties& properties, Chat* chat);

    // The message at index of the chat; previous is the one before it when
    // it could be read (null for the first message, or one that cannot be).
    // found, when given, is the search whose words the message shows marked.
    void show(const SmsRecord& message, const SmsRecord* previous, const SearchQuery* found = nullptr);

    // The pieces of a text around its links, in order; odd pieces are links.
    static std::vector<std::u16string> split_at_links(std::u16string_view text,
                                                      const std::vector<std::u16string>& links);
    // The four looks in folder order.
    static constexpr std::array<std::u16string_view, 4> kinds = {u"incoming", u"sent", u"drafts", u"outbox"};

    Chat* chat() const { return m_chat; }
    Colour link_colour() const { return m_link_colour; }
    // The look shown now (a kind, or "report").
    Widget* shown_look() const { return m_shown; }
    // Whether the message shows as found by a search.
    bool found() const { return m_found; }
    // The colour matched words take in the look.
    Colour found_colour(const Widget* look) const;

private:
    void fill_body(Widget* look, const SmsRecord& message, const SearchQuery* found);

    Chat* m_chat;
    Colour m_link_colour;
    std::array<Widget*, 4> m_kinds{};  // children, found at binding
    Widget* m_report = nullptr;       // optional look of a delivery report
    Widget* m_day_node = nullptr;
    Widget* m_shown = nullptr;
    Widget* m_found_look = nullptr;   // optional band of a found message
    std::array<Colour, 4> m_found_colours{};  // matched words, per kind
    bool m_found = false;
};

}  // namespace parlex
