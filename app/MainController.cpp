/*
 * Decides what the program shows, from its start through later hand-overs and incoming messages.
 * The constructor picks one of two paths. The command line "message" makes the chat model,
 * minimises and polls in the background. Any other shows the splash and arms a half-second timer
 * whose expiry runs start(), which builds the main screen. expiry() tells the two timers apart by
 * address, and the poll re-arms itself every second. The pending command line is set by the
 * constructor, by a hand-over or by the alert's View button, and view_action() reads it.
 */
#include "app/MainController.h"

#include <algorithm>

#include "messaging/model/Chat.h"
#include "messaging/model/ChatModel.h"
#include "messaging/store/MessageSearch.h"
#include "platform/DatabaseLock.h"
#include "platform/Platform.h"
#include "runtime/Application.h"
#include "runtime/Log.h"
#include "runtime/Stopwatch.h"
#include "screens/FormMain.h"
#include "screens/FormSplash.h"
#include "screens/SkinFailure.h"
#include "skin/forms/FormStack.h"
#include "skin/language/LanguageChoice.h"
#include "skin/look/SkinLook.h"

namespace parlex {

namespace {

constexpr std::u16string_view application_name = u"Parlex";
constexpr std::u16string_view splash_skin_path = u"%app_path%/skins/bin/splash.skin";
constexpr std::u16string_view open_prefix = u"open:";

// The stack installed in the application: the one the screens are made for.
FormStack& forms() {
    // The screens need the concrete FormStack; any other stack installed in the application is
    // reported through fatal_error.
    auto* stack = dynamic_cast<FormStack*>(&Application::instance().forms());
    if (!stack)
        fatal_error("MainController", "the form stack is not installed");
    return *stack;
}

// The screen the skins are loaded for: the area forms are placed in, at
// the device's density.
ScreenInfo skin_metrics() {
    ScreenInfo metrics = Application::instance().client_area();
    // The size comes from the client area, but the density is overwritten with the window system's
    // screen density.
    metrics.dpi = platform::Platform::instance().windows().screen().dpi;
    return metrics;
}

// A skin file that cannot be loaded at all leaves the screens nothing to
// bind to; the binding then reports the skin as lacking its element.
void load_skin(Properties& properties, std::u16string_view path) {
    // A failed load is only logged, and the caller goes on to build its screen.
    if (!properties.load_skin(path, skin_metrics()))
        log_stream() << "load_skin failed: " << path << "\n";
}

}  // namespace

MainController::MainController(const std::u16string& command_line)
    : m_services(Application::instance()),
      m_pending_command_line(command_line),
      m_splash_timer(*this),
      m_poll_timer(*this) {
    // Only the exact text "message" starts without a splash; any other line, including an empty
    // one, shows the splash.
    if (command_line == u"message")
        background_start();
    else
        splash_start();
    Application::instance().set_listener(this);
    Application::instance().engine().set_notification_sink(this);
}

// The members go in reverse order: the timers (cancelled), the command
// line, the main screen and its skin, the alert and its skin, the splash
// and its skin, the chat model the screens listened to, and last the
// services they were handed.
MainController::~MainController() {
    // Unregisters only while still the registered listener, so a listener set later is not
    // cleared.
    if (Application::exists() && Application::instance().listener() == this)
        Application::instance().set_listener(nullptr);
    if (Application::exists())
        Application::instance().engine().set_notification_sink(nullptr);
}

void MainController::ensure_model() {
    // Made once; later calls keep the existing model.
    if (!m_model)
        m_model = std::make_unique<ChatModel>(platform::Platform::instance().database(),
                                              ChatModel::CacheCheck::AtFirstUpdate);
}

void MainController::background_start() {
    // Minimises only on the first background start; a "message" hand-over while the main screen
    // already exists leaves the window as it is.
    if (!m_model) {
        ensure_model();
        Application::instance().minimise();
    }
    m_model->set_deep_inbox_scan();
    // A delay of 0.001 s makes the first poll run almost at once from the loop; poll() then
    // re-arms at one second.
    m_poll_timer.start(0.001);
}

void MainController::splash_start() {
    if (!m_splash) {
        // The language goes in before the skin is loaded. Before the main screen exists,
        // give_language falls back to select_language.
        give_language(m_splash_skin);
        load_skin(m_splash_skin, splash_skin_path);
        // The splash is built once; later calls show the same form again and restart the timer.
        with_skin(m_splash_skin, [this] { m_splash = std::make_unique<FormSplash>(forms(), m_splash_skin); });
    }
    forms().show_form(*m_splash, true);
    m_splash_timer.start(0.5);
}

void MainController::start() {
    Stopwatch lap;
    ensure_model();
    // Passing this as the ProgressReceiver routes the load's progress to progress(), which updates
    // the splash.
    m_model->load_chats(this, Application::instance().window());
    log_stream() << "start time1:" << lap.lap() << "\n";

    select_language(m_main_skin, application_name);
    load_skin(m_main_skin, main_skin_path(stored_skin_look(application_name)));
    // The earlier main screen, if a hand-over during the load started the
    // splash again, goes before its replacement is made.
    m_main_form.reset();
    with_skin(m_main_skin, [this] {
        m_main_form = std::make_unique<FormMain>(ScreenContext{*m_model, forms(), m_services}, m_main_skin);
    });
    // Sets the direct mode for the current orientation before the main screen is first shown.
    resolution_changed();
    forms().show_form(*m_main_form, false);
    if (m_splash)
        forms().close_form(*m_splash);
    // Acts on the command line kept since construction or the last hand-over; for example "open:…"
    // opens that chat.
    view_action();
    // Restarts the poll timer if the background start had already armed it.
    m_poll_timer.start(0.001);
    log_stream() << "start time2:" << lap.lap() << "\n";
}

void MainController::give_language(Properties& skin) {
    // Uses the main skin's language file when it is set and loads into this skin; otherwise,
    // whether empty or failing, it chooses as the start would.
    if (m_main_skin.language_file().empty() || !skin.load_language(m_main_skin.language_file()))
        select_language(skin, application_name);
}

void MainController::progress(double fraction) {
    // Pumps the application's messages only while a splash exists and set_progress returns true;
    // this call comes from inside load_chats.
    if (!m_splash || !m_splash->set_progress(fraction))
        return;
    Application::instance().pump();
}

void MainController::poll() {
    // Chats are matched again only when the update reports a change.
    if (m_model->update_chats(true, nullptr))
        m_model->match_chats();
    // At most one alert record is taken per poll.
    if (std::unique_ptr<SmsRecord> alert = m_model->take_alert_record())
        show_alert(std::move(alert));
    index_older_messages();
    m_poll_timer.start(1.0);
}

void MainController::index_older_messages() {
    if (m_search_index_whole)
        return;
    platform::DeviceDatabase& database = platform::Platform::instance().database();
    // The lock is held for one batch and released on return.
    platform::DatabaseLock lock(database);
    auto batch = MessageSearch(database.sqlite()).index_batch();
    // On an error m_search_index_whole stays false, so the next poll tries again.
    if (!batch) {
        // A busy store (an import) is tried again at the next poll.
        log_stream() << "index_older_messages: " << batch.error() << "\n";
        return;
    }
    m_search_index_whole = batch->whole;
}

void MainController::expiry(Timer& timer) {
    // Both timers report to this one listener, so the timer's address decides which path runs.
    if (&timer == &m_splash_timer)
        start();
    else if (&timer == &m_poll_timer)
        poll();
}

void MainController::other_instance_started(const std::u16string& command_line) {
    on_other_instance_started(command_line);
}

void MainController::on_other_instance_started(const std::u16string& command_line) {
    log_stream() << "on_other_instance_started:" << command_line << "\n";
    // Stored first, so that a start still to come acts on this line through view_action.
    m_pending_command_line = command_line;
    if (command_line == u"message")
        background_start();
    else if (m_main_form)
        view_action();
    else if (!m_splash_timer.is_pending())
        splash_start();
}

void MainController::close_forms_above_main() {
    FormStack& stack = forms();
    // Stops at the main screen or an empty stack; if the main screen is not on the stack, every
    // form is closed.
    while (Form* top = stack.top()) {
        if (top == m_main_form.get())
            break;
        stack.close_form(*top);
    }
}

void MainController::view_action() {
    // A line shorter than the prefix just fails the comparison, since substr clamps the count.
    if (m_pending_command_line.substr(0, open_prefix.size()) == open_prefix) {
        log_stream() << "view_action:" << m_pending_command_line << "\n";
        close_forms_above_main();
        std::u16string key = chat_key(std::u16string_view(m_pending_command_line).substr(open_prefix.size()));
        // With an empty key, or before the main screen or model exist, the program is only brought
        // to the front.
        if (!key.empty() && m_main_form && m_model) {
            Chat chat;
            // A known chat opens at its position; otherwise a new Chat is opened, carrying the
            // text after the prefix as its number and the derived key.
            if (std::optional<int> position = m_model->find_chat(key)) {
                m_main_form->open_chat(m_model->chat(*position));
            } else {
                chat.number = m_pending_command_line.substr(open_prefix.size());
                chat.key = key;
                m_main_form->open_chat(chat);
            }
        }
    }
    // Runs whether or not the line started with the prefix.
    Application::instance().bring_to_front();
}

void MainController::show_alert(std::unique_ptr<SmsRecord> message) {
    FormStack& stack = forms();
    log_stream() << "show_alert form count:" << static_cast<unsigned long>(stack.size()) << "\n";
    // Suppressed only when forms are shown, the top one is not the alert, and the program is
    // active. An empty stack, an alert on top or an inactive program still gets the alert.
    if (!stack.empty() && stack.top() != m_alert.get() && Application::instance().is_active()) {
        log_stream() << "show_alert: the program is in front, this is no alert\n";
        return;
    }
    log_stream() << "show_alert view_action: " << m_pending_command_line << "\n";
    // Made once; made to speak again when the language changed since, and
    // to look as the screens do when the look changed.
    bool language_changed = !m_main_skin.language_file().empty() &&
                            m_alert_skin.language_file() != m_main_skin.language_file();
    std::u16string alert_path = alert_skin_path(skin_look_of(m_main_skin));
    // A different look yields a different alert skin path, so comparing paths detects a change of
    // look.
    bool look_changed = m_alert_skin.skin_path() != alert_path;
    if (!m_alert || language_changed || look_changed) {
        give_language(m_alert_skin);
        with_skin(m_alert_skin, [this, &alert_path] {
            load_skin(m_alert_skin, alert_path);
            // An alert made before binds again, to the new texts and look.
            m_alert_skin.send_reload_skin();
        });
    }
    if (!m_alert)
        with_skin(m_alert_skin, [this] { m_alert = std::make_unique<FormAlert>(forms(), m_alert_skin, *this); });
    m_alert->fill_alert(*message, m_model->contact_store());
    // Closed and shown again, so a message arriving while the alert is up brings it back on top
    // with the new content.
    stack.close_form(*m_alert);
    stack.show_form(*m_alert, true);
    stack.take_screen_snapshot(platform::Platform::instance().windows().screen_surface());
    Application::instance().bring_to_front();
}

void MainController::alert_result(AlertButton button) {
    if (button == AlertButton::View) {
        // Without a main screen the splash starts, and start() later runs view_action with this
        // line.
        m_pending_command_line = m_alert->view_action();
        if (m_main_form)
            view_action();
        else
            splash_start();
        return;
    }
    // With a main screen the program keeps running minimised; started only for the alert, it
    // quits.
    if (m_main_form)
        Application::instance().minimise();
    else
        Application::instance().quit();
}

void MainController::window_message(std::uint32_t message, std::uintptr_t wparam, std::intptr_t) {
    // Messages in the contact range are forwarded only once the model exists; all others are
    // ignored.
    if (m_model && message >= contact_message::created && message <= contact_message::changed_remote)
        m_model->contact_store().handle_window_message(message, wparam);
}

void MainController::resolution_changed() {
    Application::instance().set_direct_mode(Application::instance().engine().screen().orientation);
}

void MainController::deactivated() {
    // Acts only once an alert has been made. Started only for an alert, the program quits when it
    // loses the front.
    if (!m_alert)
        return;
    if (m_main_form)
        forms().close_form(*m_alert);
    else
        Application::instance().quit();
}

}  // namespace parlex
