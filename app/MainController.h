#pragma once

#include <memory>
#include <string>

#include "app/ProgramServices.h"
#include "messaging/model/ChatEvent.h"
#include "runtime/ApplicationListener.h"
#include "runtime/GameBase.h"
#include "runtime/Timer.h"
#include "screens/FormAlert.h"
#include "skin/file/Properties.h"

namespace parlex {

class ChatModel;
class FormMain;
class FormSplash;
class SmsRecord;

// Decides what is shown for every command line and every new incoming
// message. It owns the chat model, the three skins (splash, alert, main)
// and their screens, and is registered as the application's listener for
// its whole life. It hands the screens their world: the application's
// form stack, and with the model and the program's services the context
// of the main screen and those it owns.
//
// A skin that lacks an element or widget a screen needs raises a
// SkinFailure naming the skin file from construction or from the message
// loop; the program cannot go on and ends with that message.
class MainController final : public ApplicationListener,
                             public TimerListener,
                             public ProgressReceiver,
                             public AlertResultReceiver,
                             public WindowMessageSink {
public:
    explicit MainController(const std::u16string& command_line);
    ~MainController() override;
    MainController(const MainController&) = delete;
    MainController& operator=(const MainController&) = delete;

    void on_other_instance_started(const std::u16string& command_line);
    // Acts on the pending command line.
    void view_action();
    // Decides whether the new message is shown in the alert.
    void show_alert(std::unique_ptr<SmsRecord> message);

    const std::u16string& pending_command_line() const { return m_pending_command_line; }
    ChatModel* model() const { return m_model.get(); }
    FormSplash* splash() const { return m_splash.get(); }
    FormAlert* alert() const { return m_alert.get(); }
    FormMain* main_form() const { return m_main_form.get(); }
    // The main skin, which also holds the language's texts.
    Properties& main_skin() { return m_main_skin; }
    bool splash_pending() const { return m_splash_timer.is_pending(); }

    // ApplicationListener
    void other_instance_started(const std::u16string& command_line) override;
    bool may_close() override { return true; }
    void form_shown(Form*) override {}
    void form_closing(Form*, int) override {}
    void resolution_changed() override;
    void help() override {}
    void deactivated() override;
    void activated() override {}
    bool key_preview(const KeyEvent&) override { return false; }

    // TimerListener
    void expiry(Timer& timer) override;
    // ProgressReceiver: the chat load's progress on the splash.
    void progress(double fraction) override;
    // AlertResultReceiver
    void alert_result(AlertButton button) override;
    // WindowMessageSink: the contacts' change notifications of the main
    // window go to the chat model's contact store.
    void window_message(std::uint32_t message, std::uintptr_t wparam, std::intptr_t lparam) override;

private:
    void ensure_model();
    void background_start();
    void splash_start();
    // The splash and the alert speak the main screen's language: the one
    // chosen at the start or from the menu, or before the main screen
    // exists, the one the start would choose.
    void give_language(Properties& skin);
    // The splash timer's expiry: loads the chats, the language and the
    // default skin, and shows the main screen.
    void start();
    void poll();
    // A store made before the search index existed has its older messages
    // indexed here, one batch a poll, so that the start stays instant and
    // the screens answer between batches.
    void index_older_messages();
    // Closes every form above the main screen, from the top down.
    void close_forms_above_main();

    // Members in the order they are made; destroyed in reverse.
    ProgramServices m_services;
    std::unique_ptr<ChatModel> m_model;
    Properties m_splash_skin;
    std::unique_ptr<FormSplash> m_splash;
    Properties m_alert_skin;
    std::unique_ptr<FormAlert> m_alert;
    Properties m_main_skin;  // carries the language texts too
    std::unique_ptr<FormMain> m_main_form;
    std::u16string m_pending_command_line;
    Timer m_splash_timer;
    Timer m_poll_timer;
    bool m_search_index_whole = false;  // no older messages wait for the search index
};

}  // namespace parlex
