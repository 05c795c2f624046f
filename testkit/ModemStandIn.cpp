/*
 * Runs a private D-Bus bus and a python-dbusmock daemon on it that owns ModemManager's name, and
 * lets tests drive that daemon through its mock interface. The constructor starts dbus-daemon,
 * polls until it can connect, then starts the daemon. Each helper packs its arguments into a
 * GVariant, calls one mock method through call(), and unpacks or drops the reply. Failures are not
 * thrown but kept in m_error, which ready() reads, so one failed call also marks the object not
 * ready. The destructor takes things down in reverse order.
 */
#include "testkit/ModemStandIn.h"

#include <gio/gio.h>
#include <signal.h>

#include <chrono>
#include <thread>

#include "testkit/ChildProgram.h"

namespace parlex::testkit {

namespace {

constexpr const char* service = "org.freedesktop.ModemManager1";
constexpr const char* manager_path = "/org/freedesktop/ModemManager1";
constexpr const char* mock_interface = "org.freedesktop.DBus.Mock";
// A safety net for a stand-in that does not come up, never a measure.
constexpr auto start_limit = std::chrono::seconds(30);

}  // namespace

ModemStandIn::ModemStandIn(const std::filesystem::path& folder) : m_folder(folder) {
    auto socket = folder / "bus";
    m_address = "unix:path=" + socket.string();
    // --session picks the session bus configuration, while --address puts the bus on the socket in
    // the folder; the bus's output goes to bus.log.
    m_bus = spawn_program({"/usr/bin/dbus-daemon", "--session", "--nofork", "--nopidfile", "--address=" + m_address},
                          {}, folder / "bus.log");
    if (m_bus == 0) {
        m_error = "dbus-daemon cannot be started (is the dbus package installed?)";
        return;
    }
    // The socket appears some time after the process starts. So this polls every 10 ms and tries
    // to connect only once the socket exists, until it connects or the limit passes.
    auto deadline = std::chrono::steady_clock::now() + start_limit;
    while (!m_connection && std::chrono::steady_clock::now() < deadline) {
        GError* error = nullptr;
        if (std::filesystem::exists(socket)) {
            m_connection = g_dbus_connection_new_for_address_sync(
                m_address.c_str(),
                static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                                  G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
                nullptr, nullptr, &error);
        }
        // A failed attempt is simply retried, so its error is freed and dropped.
        if (error)
            g_error_free(error);
        if (!m_connection)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (!m_connection) {
        m_error = "the private message bus did not come up";
        return;
    }
    // Keeps the test process running when the bus closes under the connection, as it does when the
    // bus process ends first.
    g_dbus_connection_set_exit_on_close(m_connection, FALSE);
    start_daemon();
}

ModemStandIn::~ModemStandIn() {
    // The daemon goes first because stop_daemon watches the bus for its name to go. The connection
    // is closed before the bus process is ended.
    stop_daemon();
    if (m_connection) {
        g_dbus_connection_close_sync(m_connection, nullptr, nullptr);
        g_object_unref(m_connection);
    }
    stop_program(m_bus, SIGTERM);
}

bool ModemStandIn::start_daemon(bool modem) {
    if (!m_connection)
        return false;
    // Ending any previous daemon first leaves one owner of the name, so the name check below sees
    // the new process.
    stop_daemon();
    std::string parameters = modem ? "{\"modem\": true}" : "{\"modem\": false}";
    // DBUS_SYSTEM_BUS_ADDRESS points the daemon's system bus at the private bus, so a daemon that
    // connects to the system bus lands on this one.
    m_daemon = spawn_program({"/usr/bin/python3", "-m", "dbusmock", "--template", PARLEX_MODEM_STANDIN, "--parameters",
                              parameters},
                             {"DBUS_SYSTEM_BUS_ADDRESS=" + m_address}, m_folder / "daemon.log");
    auto deadline = std::chrono::steady_clock::now() + start_limit;
    // The daemon counts as up once the name has an owner; this checks every 20 ms until the limit,
    // and on timeout the error names the daemon's log.
    while (std::chrono::steady_clock::now() < deadline) {
        if (daemon_on_bus())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    m_error = "the ModemManager stand-in did not come up (is python3-dbusmock installed?); see " +
              (m_folder / "daemon.log").string();
    return false;
}

bool ModemStandIn::daemon_on_bus() {
    // Asks the bus driver whether anyone owns the name; a failed call leaves has false.
    GVariant* owned = g_dbus_connection_call_sync(m_connection, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                  "org.freedesktop.DBus", "NameHasOwner", g_variant_new("(s)", service),
                                                  G_VARIANT_TYPE("(b)"), G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr);
    gboolean has = FALSE;
    if (owned) {
        g_variant_get(owned, "(b)", &has);
        g_variant_unref(owned);
    }
    return has;
}

void ModemStandIn::stop_daemon() {
    if (m_daemon == 0)
        return;
    stop_program(m_daemon, SIGTERM);
    m_daemon = 0;
    // Gone from the bus before the caller goes on, as a daemon that ended is.
    for (int tries = 0; tries < 500; ++tries) {
        if (!daemon_on_bus())
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

GVariant* ModemStandIn::call(const char* method, GVariant* parameters) {
    if (!m_connection) {
        // Without a connection the parameters never reach a call that would consume them, so a
        // floating reference is sunk and released here.
        if (parameters)
            g_variant_unref(g_variant_ref_sink(parameters));
        return nullptr;
    }
    GError* error = nullptr;
    // No reply type is given, so any reply is returned as it is. An error's text, prefixed with
    // the method's name, is kept in m_error.
    GVariant* reply = g_dbus_connection_call_sync(m_connection, service, manager_path, mock_interface, method,
                                                  parameters, nullptr, G_DBUS_CALL_FLAGS_NONE, -1, nullptr, &error);
    if (error) {
        m_error = std::string(method) + ": " + error->message;
        g_error_free(error);
    }
    return reply;
}

std::string ModemStandIn::call_for_path(const char* method, GVariant* parameters) {
    GVariant* reply = call(method, parameters);
    if (!reply)
        return {};
    const gchar* path = nullptr;
    // The reply is read as one object path. "&o" borrows the string from the reply, so it is
    // copied before the reply is released.
    g_variant_get(reply, "(&o)", &path);
    std::string text = path ? path : "";
    g_variant_unref(reply);
    return text;
}

namespace {

// Releases a reply nobody reads; a failed call's null is ignored.
void drop(GVariant* reply) {
    if (reply)
        g_variant_unref(reply);
}

}  // namespace

std::string ModemStandIn::receive(const std::string& number, const std::string& text, std::uint32_t state,
                                  const std::string& timestamp) {
    return call_for_path("Receive", g_variant_new("(ssus)", number.c_str(), text.c_str(), state, timestamp.c_str()));
}

std::string ModemStandIn::receive_data(const std::string& number, const std::vector<std::uint8_t>& data) {
    // Copies the bytes into an "ay" value with element size 1. "@ay" below passes that value in
    // whole, followed by a fixed timestamp and an empty string.
    GVariant* bytes = g_variant_new_fixed_array(G_VARIANT_TYPE_BYTE, data.data(), data.size(), 1);
    return call_for_path("ReceiveData",
                         g_variant_new("(s@ayss)", number.c_str(), bytes, "2026-12-01T10:00:00+01:00", ""));
}

void ModemStandIn::complete(const std::string& path, const std::string& text) {
    // The 3u is the state of a whole message, as receive uses it.
    drop(call("Complete", g_variant_new("(osu)", path.c_str(), text.c_str(), 3u)));
}

std::string ModemStandIn::receive_report(const std::string& number, std::uint32_t reference,
                                         std::uint32_t delivery_state) {
    return call_for_path("ReceiveReport", g_variant_new("(suu)", number.c_str(), reference, delivery_state));
}

void ModemStandIn::script_sends(const std::vector<std::string>& outcomes) {
    GVariantBuilder builder;
    // The outcomes are added in order; handing the builder to g_variant_new ends it, so it needs
    // no clearing.
    g_variant_builder_init(&builder, G_VARIANT_TYPE("as"));
    for (auto& outcome : outcomes)
        g_variant_builder_add(&builder, "s", outcome.c_str());
    drop(call("ScriptSends", g_variant_new("(as)", &builder)));
}

void ModemStandIn::report_after_send(int delivery_state) {
    drop(call("ReportAfterSend", g_variant_new("(i)", delivery_state)));
}

void ModemStandIn::set_next_reference(std::uint32_t reference) {
    drop(call("SetNextReference", g_variant_new("(u)", reference)));
}

void ModemStandIn::keep_deleted(bool keep) { drop(call("KeepDeleted", g_variant_new("(b)", keep))); }
void ModemStandIn::add_modem(bool with_messaging) { drop(call("AddModem", g_variant_new("(b)", with_messaging))); }
void ModemStandIn::add_messaging() { drop(call("AddMessaging", nullptr)); }
void ModemStandIn::remove_modem() { drop(call("RemoveModem", nullptr)); }

std::vector<ModemStandIn::Sent> ModemStandIn::sent() {
    std::vector<Sent> sent;
    GVariant* reply = call("Sent", nullptr);
    if (!reply)
        return sent;
    GVariantIter* iter = nullptr;
    // Each entry comes as number, text and reference. The borrowed strings are copied into Sent
    // before the reply is released.
    g_variant_get(reply, "(a(ssu))", &iter);
    const gchar* number = nullptr;
    const gchar* text = nullptr;
    guint32 reference = 0;
    while (g_variant_iter_next(iter, "(&s&su)", &number, &text, &reference))
        sent.push_back({number, text, reference});
    g_variant_iter_free(iter);
    g_variant_unref(reply);
    return sent;
}

std::vector<std::string> ModemStandIn::messages() {
    std::vector<std::string> paths;
    GVariant* reply = call("Messages", nullptr);
    if (!reply)
        return paths;
    GVariantIter* iter = nullptr;
    // Object paths are borrowed the same way and copied before the reply goes.
    g_variant_get(reply, "(ao)", &iter);
    const gchar* path = nullptr;
    while (g_variant_iter_next(iter, "&o", &path))
        paths.emplace_back(path);
    g_variant_iter_free(iter);
    g_variant_unref(reply);
    return paths;
}

}  // namespace parlex::testkit
