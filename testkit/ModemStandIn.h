#pragma once

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

typedef struct _GDBusConnection GDBusConnection;
typedef struct _GVariant GVariant;

namespace parlex::testkit {

// A ModemManager stand-in for the modem bridge's tests and benchmarks: a
// private message bus of its own (never the system's) with a scripted
// daemon on it that owns ModemManager's name. Both are this object's
// children and end with it. The daemon can be stopped and started again
// (a new process: its object paths start again from 0).
class ModemStandIn {
public:
    // The bus's socket and the daemon's log go into the folder.
    explicit ModemStandIn(const std::filesystem::path& folder);
    ~ModemStandIn();
    ModemStandIn(const ModemStandIn&) = delete;
    ModemStandIn& operator=(const ModemStandIn&) = delete;

    // Whether the bus and the daemon came up; why not, when they did not.
    bool ready() const { return m_error.empty(); }
    const std::string& error() const { return m_error; }
    // The bus address to hand to the bridge.
    const std::string& address() const { return m_address; }

    // The daemon, with one modem that has messaging unless told otherwise.
    bool start_daemon(bool modem = true);
    void stop_daemon();

    // A message arrives: whole (state 3) or its first part (state 2). Its
    // object path.
    std::string receive(const std::string& number, const std::string& text, std::uint32_t state = 3,
                        const std::string& timestamp = "2026-12-01T10:00:00+01:00");
    std::string receive_data(const std::string& number, const std::vector<std::uint8_t>& data);
    // The rest of a message in parts arrived.
    void complete(const std::string& path, const std::string& text);
    std::string receive_report(const std::string& number, std::uint32_t reference, std::uint32_t delivery_state);
    // What the next sends do, in turn: "ok", "fail" (the network refuses)
    // or "invalid" (the daemon refuses the number); then "ok".
    void script_sends(const std::vector<std::string>& outcomes);
    // Each send that asked for a report is followed by one in this state; -1: none.
    void report_after_send(int delivery_state);
    void set_next_reference(std::uint32_t reference);
    // Deletes answer yes and delete nothing, as a bridge killed between
    // storing a message and deleting it would leave the modem.
    void keep_deleted(bool keep);
    void add_modem(bool with_messaging);
    void add_messaging();
    void remove_modem();

    struct Sent {
        std::string number;
        std::string text;
        std::uint32_t reference = 0;
    };
    std::vector<Sent> sent();
    // The messages on the modem.
    std::vector<std::string> messages();

private:
    // Whether a daemon owns ModemManager's name on the bus.
    bool daemon_on_bus();
    // Calls a method of the daemon's mock interface; the reply or null.
    GVariant* call(const char* method, GVariant* parameters);
    std::string call_for_path(const char* method, GVariant* parameters);

    std::filesystem::path m_folder;
    std::string m_address;
    std::string m_error;
    pid_t m_bus = 0;
    pid_t m_daemon = 0;
    GDBusConnection* m_connection = nullptr;
};

}  // namespace parlex::testkit
