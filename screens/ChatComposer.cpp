/*
 * Drives the conversation screen's message edit. Every text change recounts the SMS parts into the
 * screen's "symbols" text and copies the text into the shown chat's draft, so the draft follows
 * the edit. load fills the edit from the model's one-shot pending text or from the draft. send
 * hands the text and the model's marked numbers to the model, and clears the edit only when the
 * model accepts it. attach must come first, because most methods use the attached edit without
 * checking it.
 */
#include "screens/ChatComposer.h"

#include <vector>

#include "messaging/model/Chat.h"
#include "messaging/model/ChatModel.h"
#include "runtime/Log.h"
#include "screens/ScreenServices.h"
#include "screens/SmsCounter.h"
#include "skin/file/Properties.h"
#include "skin/text/EditWidget.h"
#include "skin/widgets/ButtonWidget.h"

namespace parlex {

ChatComposer::ChatComposer(Widget& screen, const Properties& properties, ChatModel& model, ScreenServices& services)
    : m_screen(screen), m_properties(properties), m_model(model), m_services(services) {}

// The composer listens to both widgets, so widget_event and clicked compare against these pointers
// to pick out their own.
void ChatComposer::attach(EditWidget& edit, ButtonWidget& send) {
    m_edit = &edit;
    m_send = &send;
    m_edit->set_listener(this);
    m_send->set_button_listener(this);
}

void ChatComposer::show_draft() {
    m_edit->set_native(true);
    if (m_chat)
        m_edit->set_text(m_chat->draft_text);
}

// The pending text is cleared only after it has gone into the edit, so it is shown once and the
// next load falls back to the chat's draft.
void ChatComposer::load() {
    if (!m_model.pending_text().empty()) {
        m_edit->set_text(m_model.pending_text());
        m_edit->activate();
        m_model.clear_pending_text();
    } else {
        m_edit->set_text(m_chat ? m_chat->draft_text : std::u16string());
    }
    update_counter();
}

// With no chat shown the count still updates, but no draft is stored.
void ChatComposer::update_counter() {
    const std::u16string& text = m_edit->text();
    m_screen.set_text_by_id(u"symbols", sms_counter_text(count_sms_parts(text), m_properties.lookup_text(u"SMS")));
    if (m_chat)
        m_chat->draft_text = text;
}

void ChatComposer::send() {
    std::u16string text = m_edit->text();
    // An empty edit sends nothing and leaves typing as it is.
    if (text.empty())
        return;
    std::vector<std::u16string> numbers = m_model.marked_numbers();
    // The log is read by others: it holds the recipients and the length of
    // the text, never the text.
    LogStream& log = log_stream();
    log << "send sms: " << static_cast<long long>(numbers.size()) << ":";
    for (const std::u16string& number : numbers)
        log << number << ";";
    log << "body:" << static_cast<long long>(count_sms_parts(text).characters) << "\n";
    // When the model refuses the message, the edit keeps the text so it can be sent again; typing
    // still ends below.
    if (m_model.create_and_submit(numbers, text)) {
        // The messaging program sends it in the background; the program
        // keeps the screen.
        m_services.execute_file(u"%windows%/tmail.exe", u"-RunInBKG");
        m_edit->set_text(u"");
        update_counter();
    }
    log_stream() << "after send\n";
    m_edit->deactivate();
}

// Unlike load, this replaces the chat's draft at once, because update_counter copies the new text
// into it.
void ChatComposer::retype(std::u16string_view text) {
    m_edit->set_text(text);
    m_edit->activate();
    update_counter();
}

void ChatComposer::stop_typing() { m_edit->deactivate(); }

void ChatComposer::widget_event(Widget& widget) {
    if (&widget == m_edit)
        update_counter();
}

void ChatComposer::clicked(ButtonWidget& button, Point) {
    if (&button == m_send)
        send();
}

}  // namespace parlex
