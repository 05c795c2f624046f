/*
 * Connects the device store to a modem reached through ModemManager on D-Bus. It watches the
 * daemon's objects and keeps one modem with a messaging interface. Received messages and status
 * reports are stored through ModemExchange and then deleted from the modem, and the outbox's due
 * messages are sent, recording the network's reference or the failure. Messages arriving in parts
 * wait in m_receiving until complete or past their deadline. GLib timeouts drive retries, resyncs
 * and those deadlines, and database writes seen through DatabaseWatch start a send pass; with
 * Options::once there is no loop, just one sync and one send pass.
 */
#include "tools/device/ModemBridge.h"

#include <glib-unix.h>
#include <libmm-glib.h>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "messaging/settings/DeviceNetwork.h"
#include "platform/Platform.h"
#include "platform/Unicode.h"

namespace parlex::device_tool {

namespace {

// One second is therefore 10,000,000 ticks, the divisor used for the whole-second timer.
constexpr std::uint64_t file_time_per_millisecond = 10000ULL;

void bridge_log(const std::string& line) {
    std::fprintf(stderr, "parlex-device modem: %s\n", line.c_str());
    std::fflush(stderr);
}

// Owns one GObject reference.
template <class T>
struct Owned {
    T* object = nullptr;
    Owned() = default;
    // Takes over the caller's reference without adding one; the destructor drops it.
    explicit Owned(T* taken) : object(taken) {}
    ~Owned() {
        if (object)
            g_object_unref(object);
    }
    Owned(const Owned&) = delete;
    Owned& operator=(const Owned&) = delete;
    T* get() const { return object; }
    explicit operator bool() const { return object != nullptr; }
};

// Owns a GError and gives its message.
struct Error {
    GError* error = nullptr;
    ~Error() {
        if (error)
            g_error_free(error);
    }
    GError** out() { return &error; }
    std::string message() const { return error ? error->message : "no reason given"; }
    // The D-Bus error's name when the daemon sent one: never a number or text.
    std::string name() const {
        if (!error)
            return "unknown";
        if (gchar* remote = g_dbus_error_get_remote_error(error)) {
            std::string text = remote;
            g_free(remote);
            return text;
        }
        // Without a D-Bus name, the error domain's string and the numeric code are joined by a
        // space.
        return g_quark_to_string(error->domain) + std::string(" ") + std::to_string(error->code);
    }
};

// A null string from the library becomes empty text.
std::u16string wide(const char* text) { return text ? platform::widen_utf8(text) : std::u16string(); }

// A message's time from the service centre's time stamp, now when it has none.
std::uint64_t time_of(const char* timestamp) {
    // An empty or unparsable stamp also falls back to the current time.
    if (timestamp && *timestamp) {
        if (auto parsed = DeviceNetwork::parse_iso8601(timestamp))
            return *parsed;
    }
    return DeviceNetwork::now_file_time();
}

// The reference the network gave a message just sent, asked of the daemon:
// the proxy's copy of its properties changes only when the main loop runs.
std::uint32_t sent_reference(GDBusConnection* connection, MMSms* sms) {
    GVariant* answer = g_dbus_connection_call_sync(
        connection, MM_DBUS_SERVICE, mm_sms_get_path(sms), "org.freedesktop.DBus.Properties", "Get",
        g_variant_new("(ss)", MM_DBUS_INTERFACE_SMS, "MessageReference"), G_VARIANT_TYPE("(v)"),
        G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr);
    // When the call fails, the proxy's cached property is the answer. A reply that is not a 32-bit
    // unsigned number falls back to it too.
    if (!answer)
        return mm_sms_get_message_reference(sms);
    GVariant* value = nullptr;
    g_variant_get(answer, "(v)", &value);
    std::uint32_t reference = g_variant_is_of_type(value, G_VARIANT_TYPE_UINT32) ? g_variant_get_uint32(value)
                                                                                 : mm_sms_get_message_reference(sms);
    g_variant_unref(value);
    g_variant_unref(answer);
    return reference;
}

// Both the GSM and the CDMA form of a received message count.
bool is_deliver(MMSmsPduType type) { return type == MM_SMS_PDU_TYPE_DELIVER || type == MM_SMS_PDU_TYPE_CDMA_DELIVER; }

}  // namespace

// An incoming message waiting for its parts: its proxy, whose state changes
// come as property notifications, and when it is given up on.
struct ModemBridge::Waiting {
    Owned<MMSms> sms;
    unsigned long handler = 0;
    std::uint64_t deadline = 0;  // file time
    // The destructor body runs before the members are destroyed, so the handler is disconnected
    // while sms still holds its reference.
    ~Waiting() {
        if (handler)
            g_signal_handler_disconnect(sms.get(), handler);
    }
};

// The transport settings are read once here, so retry_minutes and incomplete_minutes stay as read
// for the bridge's life.
ModemBridge::ModemBridge(platform::Platform& device, Options options)
    : m_device(device),
      m_options(std::move(options)),
      m_settings(platform::read_transport_settings(device.registry())),
      m_exchange(device),
      m_broker(device),
      m_watch(device.device().root()) {}

ModemBridge::~ModemBridge() {
    if (m_retry_source)
        g_source_remove(m_retry_source);
    if (m_incomplete_source)
        g_source_remove(m_incomplete_source);
    if (m_resync_source)
        g_source_remove(m_resync_source);
    // Cleared before the modem is released, so each waiting message disconnects its handler and
    // drops its proxy while the connection still exists.
    m_receiving.clear();
    release_modem();
    if (m_manager)
        g_object_unref(m_manager);
    if (m_connection)
        g_object_unref(m_connection);
    if (m_loop)
        g_main_loop_unref(m_loop);
}

bool ModemBridge::connect_bus() {
    Error error;
    // bus names the system or session bus. Anything else is taken as a D-Bus address, connected to
    // as an authenticating client of a message bus.
    if (m_options.bus == "system" || m_options.bus == "session") {
        m_connection = g_bus_get_sync(m_options.bus == "system" ? G_BUS_TYPE_SYSTEM : G_BUS_TYPE_SESSION, nullptr,
                                      error.out());
    } else {
        m_connection = g_dbus_connection_new_for_address_sync(
            m_options.bus.c_str(),
            static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                              G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
            nullptr, nullptr, error.out());
    }
    if (!m_connection) {
        bridge_log("the message bus cannot be reached: " + error.message());
        return false;
    }
    // The bridge ends on its own terms, not when the bus goes.
    g_dbus_connection_set_exit_on_close(m_connection, FALSE);
    // With DO_NOT_AUTO_START, a daemon that is not running is not started by watching it. The
    // name-owner notification tells when it appears.
    m_manager = mm_manager_new_sync(m_connection, G_DBUS_OBJECT_MANAGER_CLIENT_FLAGS_DO_NOT_AUTO_START, nullptr,
                                    error.out());
    if (!m_manager) {
        bridge_log("ModemManager cannot be watched: " + error.message());
        return false;
    }
    return true;
}

int ModemBridge::run() {
    guint interrupt = 0;
    guint terminate = 0;
    // In once mode m_loop stays null, and the arm and schedule methods then set no timer.
    if (!m_options.once) {
        // From the start: a stop asked for during the first sync ends the
        // bridge cleanly once that sync is done.
        m_loop = g_main_loop_new(nullptr, FALSE);
        auto on_stop = [](gpointer self) -> gboolean {
            static_cast<ModemBridge*>(self)->stop();
            // Returning CONTINUE keeps the source, so a second signal still reaches stop.
            return G_SOURCE_CONTINUE;
        };
        interrupt = g_unix_signal_add(SIGINT, on_stop, this);
        terminate = g_unix_signal_add(SIGTERM, on_stop, this);
    }
    if (!connect_bus())
        return 1;
    // Chooses a modem, syncs its messages and sends what is due, or logs that no daemon or modem
    // is there.
    on_daemon_changed();
    if (m_options.once) {
        if (!m_messaging) {
            bridge_log("no modem with messaging: nothing was synchronised");
            return 1;
        }
        // The modem's messages and the outbox were taken in one pass when
        // the modem was chosen; messages still arriving wait for the next.
        return m_status;
    }

    // The unary + turns each captureless lambda into a plain function pointer for G_CALLBACK, with
    // this as the user data.
    auto modems = +[](GDBusObjectManager*, GDBusObject*, gpointer self) {
        static_cast<ModemBridge*>(self)->on_modems_changed();
    };
    auto interfaces = +[](GDBusObjectManager*, GDBusObject*, GDBusInterface*, gpointer self) {
        static_cast<ModemBridge*>(self)->on_modems_changed();
    };
    // Every object or interface added or removed sends the choice of modem through choose_modem
    // again.
    g_signal_connect(m_manager, "object-added", G_CALLBACK(modems), this);
    g_signal_connect(m_manager, "object-removed", G_CALLBACK(modems), this);
    g_signal_connect(m_manager, "interface-added", G_CALLBACK(interfaces), this);
    g_signal_connect(m_manager, "interface-removed", G_CALLBACK(interfaces), this);
    auto owner = +[](GObject*, GParamSpec*, gpointer self) { static_cast<ModemBridge*>(self)->on_daemon_changed(); };
    g_signal_connect(m_manager, "notify::name-owner", G_CALLBACK(owner), this);
    auto closed = +[](GDBusConnection*, gboolean, GError*, gpointer self) {
        static_cast<ModemBridge*>(self)->on_connection_closed();
    };
    g_signal_connect(m_connection, "closed", G_CALLBACK(closed), this);

    guint watch = 0;
    if (m_watch.descriptor() >= 0) {
        auto written = +[](gint, GIOCondition, gpointer self) -> gboolean {
            static_cast<ModemBridge*>(self)->on_database_written();
            return G_SOURCE_CONTINUE;
        };
        watch = g_unix_fd_add(m_watch.descriptor(), G_IO_IN, written, this);
    } else {
        bridge_log("the device folder cannot be watched: the outbox is read when the program starts the messaging "
                   "program, and on every modem event");
    }
    // One send pass runs before the loop. After it, database writes, retries and modem changes
    // start the next ones.
    send_due();
    g_main_loop_run(m_loop);
    if (watch)
        g_source_remove(watch);
    g_source_remove(interrupt);
    g_source_remove(terminate);
    // Disconnected before run returns, so no signal from the manager or the connection calls into
    // this object afterwards.
    g_signal_handlers_disconnect_by_data(m_manager, this);
    g_signal_handlers_disconnect_by_data(m_connection, this);
    return m_status;
}

void ModemBridge::stop() {
    if (m_loop)
        g_main_loop_quit(m_loop);
}

void ModemBridge::on_connection_closed() {
    bridge_log("the message bus closed the connection");
    m_status = 1;
    stop();
}

void ModemBridge::log_state(const std::string& state) {
    // Repeats are dropped, so only a change of state is logged.
    if (state == m_state)
        return;
    m_state = state;
    bridge_log(state);
}

void ModemBridge::on_daemon_changed() {
    gchar* owner = g_dbus_object_manager_client_get_name_owner(G_DBUS_OBJECT_MANAGER_CLIENT(m_manager));
    bool running = owner != nullptr;
    g_free(owner);
    if (!running) {
        // Object paths are the daemon's counter: a new daemon reuses them for
        // other messages, so nothing known by path outlives it.
        m_receiving.clear();
        m_left_on_modem.clear();
        release_modem();
        log_state("waiting for ModemManager");
        return;
    }
    on_modems_changed();
}

void ModemBridge::on_modems_changed() {
    bool changed = choose_modem();
    if (!m_messaging) {
        gchar* owner = g_dbus_object_manager_client_get_name_owner(G_DBUS_OBJECT_MANAGER_CLIENT(m_manager));
        bool running = owner != nullptr;
        g_free(owner);
        log_state(running ? "waiting for a modem with messaging" : "waiting for ModemManager");
        return;
    }
    // An unchanged choice does nothing, so repeated object signals do not resync.
    if (!changed)
        return;
    log_state("using the modem " + m_modem_path);
    sync_messages();
    send_due();
}

void ModemBridge::release_modem() {
    if (!m_messaging)
        return;
    // The "added" handler is disconnected before the last reference is dropped.
    if (m_added_handler)
        g_signal_handler_disconnect(m_messaging, m_added_handler);
    m_added_handler = 0;
    g_object_unref(m_messaging);
    m_messaging = nullptr;
    m_modem_path.clear();
}

bool ModemBridge::choose_modem() {
    GList* objects = g_dbus_object_manager_get_objects(G_DBUS_OBJECT_MANAGER(m_manager));
    MMModemMessaging* found = nullptr;
    std::string found_path;
    for (GList* item = objects; item; item = item->next) {
        auto* object = MM_OBJECT(item->data);
        // Each call returns a new reference. One is kept as found and every other is dropped at
        // once.
        MMModemMessaging* messaging = mm_object_get_modem_messaging(object);
        if (!messaging)
            continue;
        // The modem in use stays while it is there; else the first found.
        if (!found || messaging == m_messaging) {
            if (found)
                g_object_unref(found);
            found = messaging;
            found_path = mm_object_get_path(object);
        } else {
            g_object_unref(messaging);
        }
    }
    g_list_free_full(objects, g_object_unref);
    // The same interface object: nothing changed. A modem object made anew
    // (the daemon came back, the modem was plugged in again) is a new one
    // even on the same path, and its messages are read again.
    if (found && found == m_messaging) {
        g_object_unref(found);
        return false;
    }
    // When the modem in use vanished and no other exists, had makes the result true. m_messaging
    // is then null, so the caller logs the waiting state.
    bool had = m_messaging != nullptr;
    release_modem();
    if (!found)
        return had;
    m_messaging = found;
    m_modem_path = found_path;
    auto added = +[](MMModemMessaging*, const gchar* path, gboolean, gpointer self) {
        static_cast<ModemBridge*>(self)->on_sms_added(path);
    };
    // Each new message on this modem is handled by path through on_sms_added.
    m_added_handler = g_signal_connect(m_messaging, "added", G_CALLBACK(added), this);
    return true;
}

void ModemBridge::sync_messages() {
    Error error;
    GList* messages = mm_modem_messaging_list_sync(m_messaging, nullptr, error.out());
    // A failed listing marks the run as failed, and nothing is handled.
    if (error.error) {
        bridge_log("the modem's messages cannot be listed: " + error.name());
        m_status = 1;
        return;
    }
    int count = 0;
    // count includes every listed message, even those handle leaves alone.
    for (GList* item = messages; item; item = item->next, ++count)
        handle(MM_SMS(item->data));
    g_list_free_full(messages, g_object_unref);
    if (count > 0)
        bridge_log("found " + std::to_string(count) + " message(s) on the modem");
}

void ModemBridge::on_sms_added(const char* path) {
    if (!m_messaging || !path)
        return;
    Error error;
    // Builds a proxy for the new path synchronously, without starting the daemon; a failure is
    // only logged.
    auto* sms = static_cast<MMSms*>(g_initable_new(
        MM_TYPE_SMS, nullptr, error.out(), "g-flags", G_DBUS_PROXY_FLAGS_DO_NOT_AUTO_START, "g-name", MM_DBUS_SERVICE,
        "g-connection", m_connection, "g-object-path", path, "g-interface-name", MM_DBUS_INTERFACE_SMS, nullptr));
    if (!sms) {
        bridge_log(std::string("the message ") + path + " cannot be read: " + error.name());
        return;
    }
    handle(sms);
    // handle takes its own reference for a message it keeps waiting, so this one can go.
    g_object_unref(sms);
}

void ModemBridge::handle(MMSms* sms) {
    std::string path = mm_sms_get_path(sms);
    MMSmsPduType type = mm_sms_get_pdu_type(sms);
    MMSmsState state = mm_sms_get_state(sms);
    // A status report is taken only once fully received; any other state leaves it alone.
    if (type == MM_SMS_PDU_TYPE_STATUS_REPORT) {
        if (state == MM_SMS_STATE_RECEIVED)
            report(sms);
        return;
    }
    if (!is_deliver(type))
        return;  // the modem's copies of sent messages are the sender's business
    if (state == MM_SMS_STATE_RECEIVED) {
        // A message that was waiting in parts leaves the wait list before it is stored.
        m_receiving.erase(path);
        receive(sms, false);
        return;
    }
    // Only a message in RECEIVING that is not yet waiting goes on.
    if (state != MM_SMS_STATE_RECEIVING || m_receiving.count(path))
        return;
    // Its text is readable once every part is in; a part that never comes
    // must not hold the rest for ever.
    std::uint64_t deadline = time_of(mm_sms_get_timestamp(sms)) +
                             std::uint64_t{m_settings.incomplete_minutes} * 60 * 1000 * file_time_per_millisecond;
    // The deadline counts from the message's time stamp. With incomplete_minutes of 60 it is 60 ×
    // 60 × 1000 × 10,000 = 36,000,000,000 ticks later. A stamp already that old is stored at once
    // as incomplete.
    if (deadline <= DeviceNetwork::now_file_time()) {
        receive(sms, true);
        return;
    }
    // In once mode an unfinished message is left on the modem for a later run.
    if (m_options.once)
        return;
    auto waiting = std::make_unique<Waiting>();
    // The wait holds its own reference, so the proxy outlives the caller's.
    waiting->sms.object = MM_SMS(g_object_ref(sms));
    waiting->deadline = deadline;
    auto changed = +[](GObject* object, GParamSpec*, gpointer self) {
        static_cast<ModemBridge*>(self)->on_sms_state(MM_SMS(object));
    };
    waiting->handler = g_signal_connect(sms, "notify::state", G_CALLBACK(changed), this);
    m_receiving[path] = std::move(waiting);
    bridge_log("a message is arriving in parts: " + path);
    // Rearmed so the timer follows the earliest deadline among all waiting messages.
    arm_incomplete_timer();
}

void ModemBridge::on_sms_state(MMSms* sms) {
    if (mm_sms_get_state(sms) != MM_SMS_STATE_RECEIVED)
        return;
    std::string path = mm_sms_get_path(sms);
    auto waiting = m_receiving.find(path);
    if (waiting == m_receiving.end())
        return;
    // Handled from our own reference: erasing the entry lets go of it.
    Owned<MMSms> held(MM_SMS(g_object_ref(sms)));
    m_receiving.erase(waiting);
    receive(held.get(), false);
    // The earliest deadline may have left with this message, hence the rearm.
    arm_incomplete_timer();
}

void ModemBridge::receive(MMSms* sms, bool incomplete) {
    std::string path = mm_sms_get_path(sms);
    const char* text = mm_sms_get_text(sms);
    gsize data_size = 0;
    mm_sms_get_data(sms, &data_size);
    // A message with data but no text is left on the modem. It is logged once per path, because
    // each sync meets it again.
    if ((!text || !*text) && data_size > 0) {
        if (m_left_on_modem.insert(path).second)
            bridge_log("a data message of " + std::to_string(data_size) + " bytes is left on the modem: " + path);
        return;
    }
    ReceivedSms received{wide(mm_sms_get_number(sms)), wide(text), time_of(mm_sms_get_timestamp(sms)), incomplete};
    auto stored = m_exchange.store_incoming(received);
    if (!stored) {
        // Left on the modem: the next sync tries again.
        bridge_log("a message could not be stored, it stays on the modem: " + stored.error());
        m_status = 1;
        schedule_resync();
        return;
    }
    // Only a new entry changes the unread count. A duplicate is still deleted from the modem
    // below.
    if (*stored == ModemExchange::Stored::New) {
        m_broker.publish_unread_count();
        bridge_log("stored a message of " + std::to_string(received.text.size()) + " characters" +
                   (incomplete ? " with parts missing" : ""));
    } else {
        bridge_log("a message the store has already was announced again");
    }
    // Deleted only after the store holds the message, so a failed store never loses it.
    remove_from_modem(path);
}

void ModemBridge::report(MMSms* sms) {
    std::string path = mm_sms_get_path(sms);
    const char* discharged = mm_sms_get_discharge_timestamp(sms);
    // An empty or missing discharge stamp becomes 0 rather than now.
    StatusReport status{wide(mm_sms_get_number(sms)), mm_sms_get_message_reference(sms),
                        mm_sms_get_delivery_state(sms),
                        discharged && *discharged ? time_of(discharged) : 0};
    auto stored = m_exchange.store_report(status, DeviceNetwork::now_file_time());
    if (!stored) {
        bridge_log("a status report could not be stored, it stays on the modem: " + stored.error());
        m_status = 1;
        schedule_resync();
        return;
    }
    switch (*stored) {
    case ModemExchange::Report::Stored:
        m_broker.publish_unread_count();
        bridge_log(std::string("stored a status report: ") +
                   (ModemExchange::delivered(status.delivery_state) ? "delivered" : "failed"));
        break;
    case ModemExchange::Report::AlreadyStored:
        break;
    case ModemExchange::Report::Unmatched:
        bridge_log("a status report matches no message sent from this device");
        break;
    }
    // Deleted in each stored outcome, unmatched included, so only a storage failure leaves a
    // report on the modem.
    remove_from_modem(path);
}

bool ModemBridge::remove_from_modem(const std::string& path) {
    if (!m_messaging)
        return false;
    Error error;
    if (!mm_modem_messaging_delete_sync(m_messaging, path.c_str(), nullptr, error.out())) {
        bridge_log("the message " + path + " could not be deleted from the modem: " + error.name());
        // A message that could not be deleted is met again by the resync ten seconds later.
        schedule_resync();
        return false;
    }
    return true;
}

void ModemBridge::on_database_written() {
    // drain empties the descriptor even when it returns false. Only a write to the database files
    // goes on.
    if (!m_watch.drain())
        return;
    std::int64_t changes = m_exchange.outbox_changes();
    // A write that left the outbox counter as it was starts no send pass.
    if (changes == m_outbox_changes)
        return;
    send_due();
}

void ModemBridge::send_due() {
    // Noted before the modem check, so later writes compare against the outbox as it stood at this
    // pass.
    m_outbox_changes = m_exchange.outbox_changes();
    if (!m_messaging)
        return;
    std::uint64_t now = DeviceNetwork::now_file_time();
    auto due = m_exchange.due_sends(now);
    if (!due) {
        bridge_log("the outbox cannot be read: " + due.error());
        m_status = 1;
        return;
    }
    // Read once per pass and requested for every message in it.
    bool reports = DeviceNetwork(m_device).delivery_reports_on();
    for (const OutgoingSms& sms : *due) {
        Owned<MMSmsProperties> properties(mm_sms_properties_new());
        std::string number = platform::utf16_to_utf8(sms.address);
        std::string text = platform::utf16_to_utf8(sms.text);
        mm_sms_properties_set_number(properties.get(), number.c_str());
        mm_sms_properties_set_text(properties.get(), text.c_str());
        mm_sms_properties_set_delivery_report_request(properties.get(), reports);
        Error error;
        Owned<MMSms> created(mm_modem_messaging_create_sync(m_messaging, properties.get(), nullptr, error.out()));
        bool sent = false;
        bool final = false;
        if (created) {
            // A created message that fails to send is never final.
            sent = mm_sms_send_sync(created.get(), nullptr, error.out());
        } else {
            // The daemon refused the message itself: trying again cannot help.
            final = g_error_matches(error.error, MM_CORE_ERROR, MM_CORE_ERROR_INVALID_ARGS) ||
                    g_error_matches(error.error, MM_CORE_ERROR, MM_CORE_ERROR_UNSUPPORTED);
        }
        std::uint64_t when = DeviceNetwork::now_file_time();
        if (sent) {
            // The reference is asked of the daemon directly, because the proxy has not yet seen
            // the send change it.
            auto recorded = m_exchange.record_sent(sms, sent_reference(m_connection, created.get()), when);
            if (!recorded) {
                bridge_log("a sent message could not be recorded: " + recorded.error());
                m_status = 1;
            } else {
                bridge_log("sent a message of " + std::to_string(sms.text.size()) + " characters");
            }
        } else {
            // record_failure gets final and retry_minutes and answers whether the message will be
            // tried again.
            auto retry = m_exchange.record_failure(sms, error.message(), final, when, m_settings.retry_minutes);
            if (!retry) {
                bridge_log("a failed send could not be recorded: " + retry.error());
                m_status = 1;
            } else if (*retry == ModemExchange::Retry::GivenUp) {
                // attempts + 1 is logged as the number of tries: with attempts of 2 the line says
                // "after 3 tries".
                bridge_log("gave up sending a message after " + std::to_string(sms.attempts + 1) +
                           " tries: " + error.name());
            } else {
                bridge_log("sending failed, trying again later: " + error.name());
            }
        }
        // A failed message is made anew for its next try.
        if (created)
            remove_from_modem(mm_sms_get_path(created.get()));
    }
    // Read again after this pass's own writes, so the watch does not start a second pass for them.
    m_outbox_changes = m_exchange.outbox_changes();
    // Rearmed after every pass, since the pass may have changed the earliest next try.
    arm_retry_timer();
}

void ModemBridge::on_retry_due() {
    // Zeroed first: the source removes itself by returning G_SOURCE_REMOVE, so arm_retry_timer
    // must not remove it again.
    m_retry_source = 0;
    send_due();
}

void ModemBridge::arm_retry_timer() {
    if (m_retry_source) {
        g_source_remove(m_retry_source);
        m_retry_source = 0;
    }
    if (!m_loop)
        return;
    auto next = m_exchange.next_try();
    if (!next)
        return;
    std::uint64_t now = DeviceNetwork::now_file_time();
    // Milliseconds, plus one so the timer never fires early. 25,000 ticks ahead give 2 + 1 = 3 ms,
    // and a time already past gives 0.
    guint wait = *next > now ? static_cast<guint>((*next - now) / file_time_per_millisecond + 1) : 0;
    auto due = [](gpointer self) -> gboolean {
        static_cast<ModemBridge*>(self)->on_retry_due();
        return G_SOURCE_REMOVE;
    };
    m_retry_source = g_timeout_add(wait, due, this);
}

void ModemBridge::schedule_resync() {
    // At most one resync is pending; further requests within the ten seconds join it.
    if (!m_loop || m_resync_source)
        return;
    auto due = [](gpointer self) -> gboolean {
        static_cast<ModemBridge*>(self)->on_resync_due();
        return G_SOURCE_REMOVE;
    };
    m_resync_source = g_timeout_add_seconds(10, due, this);
}

void ModemBridge::on_resync_due() {
    m_resync_source = 0;
    if (m_messaging)
        sync_messages();
}

void ModemBridge::on_incomplete_due() {
    m_incomplete_source = 0;
    std::uint64_t now = DeviceNetwork::now_file_time();
    std::vector<std::unique_ptr<Waiting>> expired;
    // Expired entries are moved out of the map first and stored afterwards. Their Waiting objects,
    // and so their handlers, go when expired goes out of scope.
    for (auto it = m_receiving.begin(); it != m_receiving.end();) {
        if (it->second->deadline <= now) {
            expired.push_back(std::move(it->second));
            it = m_receiving.erase(it);
        } else {
            ++it;
        }
    }
    for (auto& waiting : expired)
        receive(waiting->sms.get(), true);
    arm_incomplete_timer();
}

void ModemBridge::arm_incomplete_timer() {
    if (m_incomplete_source) {
        g_source_remove(m_incomplete_source);
        m_incomplete_source = 0;
    }
    if (!m_loop || m_receiving.empty())
        return;
    // Example: deadlines 9 s and 40 s away. first is the 9 s one, 90,000,000 ticks, so the wait is
    // 9 + 1 = 10 s; the clamp keeps it within a guint.
    std::uint64_t first = UINT64_MAX;
    for (auto& [path, waiting] : m_receiving)
        first = std::min(first, waiting->deadline);
    std::uint64_t now = DeviceNetwork::now_file_time();
    // Whole seconds: the deadline is a day away, and a coarse timer wakes least.
    guint wait = first > now ? static_cast<guint>(std::min<std::uint64_t>((first - now) / 10000000ULL + 1, G_MAXUINT))
                             : 0;
    auto due = [](gpointer self) -> gboolean {
        static_cast<ModemBridge*>(self)->on_incomplete_due();
        return G_SOURCE_REMOVE;
    };
    m_incomplete_source = g_timeout_add_seconds(wait, due, this);
}

}  // namespace parlex::device_tool
