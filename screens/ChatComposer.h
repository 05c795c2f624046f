#pragma once

#include <string_view>

#include "skin/tree/WidgetListener.h"
#include "skin/widgets/ButtonListener.h"

namespace parlex {

class ChatModel;
class EditWidget;
class Properties;
class ScreenServices;
struct Chat;

// The conversation screen's composer, a part the screen owns: the edit the
// next message is typed into ("edit"), the count of its SMS parts
// ("symbols", a child of the screen) and "btnSend". The edit holds the
// shown chat's draft, or the model's pending text (a template, a forwarded
// text, a contact's details) when one waits; a send goes to the marked
// numbers of the number list.
class ChatComposer final : public WidgetListener, public ButtonListener {
public:
    ChatComposer(Widget& screen, const Properties& properties, ChatModel& model, ScreenServices& services);

    // The widgets the screen found at its binding.
    void attach(EditWidget& edit, ButtonWidget& send);
    // Once the screen is bound: the edit is typed into through the
    // platform's own text box, and shows the shown chat's draft.
    void show_draft();
    // The chat whose draft the edit holds; null while none is shown.
    void set_chat(Chat* chat) { m_chat = chat; }

    // The pending text of the model, typing there, or else the chat's
    // draft goes into the edit; the counter follows.
    void load();
    // The counter shows the SMS parts of the edit's text, which is the
    // chat's draft from now on.
    void update_counter();
    // Sends the edit's text to the marked numbers; typing ends.
    void send();
    // The text goes into the edit to be sent again, typing there.
    void retype(std::u16string_view text);
    // Typing into the composer ends.
    void stop_typing();

    EditWidget& edit() const { return *m_edit; }

    // WidgetListener: the edit's text changed.
    void widget_event(Widget& widget) override;
    // ButtonListener: "btnSend".
    void clicked(ButtonWidget& button, Point point) override;

private:
    Widget& m_screen;
    const Properties& m_properties;
    ChatModel& m_model;
    ScreenServices& m_services;
    Chat* m_chat = nullptr;
    EditWidget* m_edit = nullptr;  // found by the screen at its binding
    ButtonWidget* m_send = nullptr;
};

}  // namespace parlex
