#pragma once

#include <string>

#include "skin/forms/Form.h"
#include "skin/widgets/ButtonListener.h"

namespace parlex {

class SmsRecord;
class ContactStore;

// Which of the alert's buttons was pressed.
enum class AlertButton { View, Dismiss };

// Told which button of the alert was pressed, before the alert closes.
class AlertResultReceiver {
public:
    virtual ~AlertResultReceiver() = default;
    virtual void alert_result(AlertButton button) = 0;
};

// The new-message alert: the skin element "FormAlert" of the alert skin,
// shown over a dimmed picture of whatever was on the screen, with the
// sender ("title"), the text ("message"), "btnView" and "btnCancel".
class FormAlert final : public Form, public ButtonListener {
public:
    // Binds at once; throws vessik::NodeNotFoundInSkin or NodeNotFound when
    // the skin lacks the element or one of its widgets.
    FormAlert(FormStack& forms, Properties& properties, AlertResultReceiver& receiver);
    ~FormAlert() override;

    void reload_skin(Properties& properties) override;

    // Shows one new message: the sender's contact name when a contact of
    // the same last seven digits is found, else the message's own sender
    // name or number, and the text. The view action opens the sender's chat.
    void fill_alert(const SmsRecord& message, ContactStore& contacts);
    // "open:" followed by the sender's number (or name when it has none).
    const std::u16string& view_action() const { return m_view_action; }
    const std::u16string& title() const { return m_title; }
    const std::u16string& message() const { return m_message; }

    // Reports the button, then closes the alert.
    void clicked(ButtonWidget& button, Point point) override;

private:
    // The contact's name when one of its mobile, business and home numbers
    // ends in the same seven digits as the sender's number; else empty.
    static std::u16string contact_title(const std::u16string& number, ContactStore& contacts);

    Properties& m_properties;
    AlertResultReceiver& m_receiver;
    std::u16string m_view_action;
    std::u16string m_title;
    std::u16string m_message;
};

}  // namespace parlex
