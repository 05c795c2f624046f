#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>

#include "messaging/settings/ModemExchange.h"
#include "messaging/settings/NotificationBroker.h"
#include "platform/DeviceTransport.h"
#include "tools/device/DatabaseWatch.h"

typedef struct _GDBusConnection GDBusConnection;
typedef struct _GMainLoop GMainLoop;
typedef struct _MMManager MMManager;
typedef struct _MMModemMessaging MMModemMessaging;
typedef struct _MMSms MMSms;

namespace parlex::platform {
class Platform;
}

namespace parlex::device_tool {

// The bridge between the device store and ModemManager: every message that
// reaches the modem is stored in the inbox, then deleted from the modem;
// the outbox is sent through the modem; status reports become the store's
// delivery reports. It reacts to the modem's signals and to writes to the
// device database, and otherwise sleeps: modems, the messaging interface
// and the daemon itself may come and go while it runs.
//
// Its log names counts, lengths and object paths, never a number or a text.
class ModemBridge {
public:
    struct Options {
        std::string bus = "system";  // "system", "session" or a bus address
        bool once = false;           // one full sync, then return
    };

    ModemBridge(platform::Platform& device, Options options);
    ~ModemBridge();
    ModemBridge(const ModemBridge&) = delete;
    ModemBridge& operator=(const ModemBridge&) = delete;

    // Runs until SIGINT or SIGTERM (or, with once, one sync); the exit status.
    int run();

    // GLib's callbacks come back through these.
    void on_modems_changed();
    void on_daemon_changed();
    void on_sms_added(const char* path);
    void on_sms_state(MMSms* sms);
    void on_database_written();
    void on_retry_due();
    void on_incomplete_due();
    void on_resync_due();
    void on_connection_closed();
    void stop();

private:
    struct Waiting;

    bool connect_bus();
    // Takes the first modem that has messaging, or lets go of the one gone;
    // true when the modem in use changed.
    bool choose_modem();
    void release_modem();
    // Every message on the modem, handled as if it had just arrived.
    void sync_messages();
    void handle(MMSms* sms);
    void receive(MMSms* sms, bool incomplete);
    void report(MMSms* sms);
    bool remove_from_modem(const std::string& path);
    // Sends what is due in the outbox, then sets the timer for the next try.
    void send_due();
    void arm_retry_timer();
    // A message that could not be stored or deleted stays on the modem: the
    // modem is read again a little later.
    void schedule_resync();
    void arm_incomplete_timer();
    void log_state(const std::string& state);

    platform::Platform& m_device;
    Options m_options;
    platform::TransportSettings m_settings;
    ModemExchange m_exchange;
    NotificationBroker m_broker;
    DatabaseWatch m_watch;

    GMainLoop* m_loop = nullptr;
    GDBusConnection* m_connection = nullptr;
    MMManager* m_manager = nullptr;
    MMModemMessaging* m_messaging = nullptr;
    std::string m_modem_path;
    unsigned long m_added_handler = 0;
    // Incoming messages whose parts are still arriving, by object path; the
    // paths are the daemon's and forgotten when it goes.
    std::map<std::string, std::unique_ptr<Waiting>> m_receiving;
    std::set<std::string> m_left_on_modem;
    std::int64_t m_outbox_changes = -1;
    unsigned m_retry_source = 0;
    unsigned m_incomplete_source = 0;
    unsigned m_resync_source = 0;
    std::string m_state;
    int m_status = 0;
};

}  // namespace parlex::device_tool
