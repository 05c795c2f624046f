#pragma once

#include <string>

namespace parlex {

// Takes the template the user chose on the templates screen. The main
// screen is the one receiver: it hands the text on to the open
// conversation's composer, or starts a conversation for it.
class TemplateReceiver {
public:
    virtual ~TemplateReceiver() = default;
    // Chosen for the open conversation: it replaces the composer's text.
    virtual void template_chosen(const std::u16string& text) = 0;
    // Chosen to be sent: a contact is picked next, whose conversation
    // starts with the text in its composer.
    virtual void send_template(const std::u16string& text) = 0;
};

}  // namespace parlex
