#pragma once

#include <array>
#include <string>
#include <vector>

#include "graphics/DrawText.h"
#include "messaging/store/MessagePart.h"
#include "skin/widgets/ButtonListener.h"
#include "skin/widgets/ListItem.h"

namespace parlex {

class AttachmentReceiver;
class ButtonWidget;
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
// A multimedia message shows a chip (the skin element "SMSChip": the icon
// of its kind, "label" with its name and size) for each media part in the
// "chips" of its look, and a message the user sent to a group names the
// other recipients above the bubble ("also"); both are optional in a skin.
//
// Each look may carry a "body" of its own, so that an incoming and an
// outgoing bubble place their text differently; the text goes to the body
// of the look shown, or to the item's first "body" when the look has none.
class SMSItem final : public ListItem, public ButtonListener {
public:
    // Binds at once; throws vessik::NodeNotFoundInSkin or NodeNotFound
    // when the skin lacks the element or one of its widgets. A tapped chip
    // goes to the receiver, which outlives the item.
    SMSItem(Widget* parent, const Properties& properties, Chat* chat, AttachmentReceiver* receiver = nullptr);

    // The message at index of the chat; previous is the one before it when
    // it could be read (null for the first message, or one that cannot be).
    // also_to names the other recipients of a message sent to a group
    // ("also to Anna, +7 912..."), empty for none; found, when given, is the
    // search whose words the message shows marked.
    void show(const SmsRecord& message, const SmsRecord* previous, std::u16string_view also_to = {},
              const SearchQuery* found = nullptr);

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

    // The chips shown, in the order of the parts.
    const std::vector<ButtonWidget*>& chips() const { return m_chips; }

    // ButtonListener: a chip was tapped.
    void clicked(ButtonWidget& button, Point point) override;

    // A part's chip text: its name (or its content type) and its size, "photo.jpg · 182 KB".
    static std::u16string chip_text(const Properties& properties, const MessagePart& part);
    // A size in the language's units: "512 B", "182 KB", "1.4 MB".
    static std::u16string size_text(const Properties& properties, std::int64_t bytes);

private:
    void fill_body(Widget* look, const SmsRecord& message, const SearchQuery* found);
    void fill_chips(Widget* look, const SmsRecord& message);

    const Properties& m_properties;
    Chat* m_chat;
    AttachmentReceiver* m_receiver;
    Colour m_link_colour;
    Widget* m_also = nullptr;         // optional line above a group message
    std::vector<MessagePart> m_parts; // the parts the chips stand for
    std::vector<ButtonWidget*> m_chips;
    std::array<Widget*, 4> m_kinds{};  // children, found at binding
    Widget* m_report = nullptr;       // optional look of a delivery report
    Widget* m_day_node = nullptr;
    Widget* m_shown = nullptr;
    Widget* m_found_look = nullptr;   // optional band of a found message
    std::array<Colour, 4> m_found_colours{};  // matched words, per kind
    bool m_found = false;
};

}  // namespace parlex
