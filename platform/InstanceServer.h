#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/LogThrottle.h"

namespace parlex::platform {

// How the running instance guards itself against slow or hostile peers.
struct HandOverLimits {
    // Time a peer has for its whole hand-over, counted from its connection.
    std::chrono::milliseconds deadline{2000};
    // Peers served at once; later ones wait in the socket's backlog.
    std::size_t max_clients = 8;
    // Rejections logged one by one per interval; the rest are counted.
    std::size_t rejections_logged = 5;
    std::chrono::milliseconds rejection_interval{60000};
};

// The running instance's end of the hand-over: a Unix socket (mode 0600,
// same user only) served by one thread that multiplexes its peers, so that
// no peer, however slow, delays another or the instance's shutdown.
class InstanceServer {
public:
    // Runs on the listener thread with the received text; returns once the
    // running instance has taken it.
    using Receiver = std::function<void(std::u16string text)>;
    // Runs on the listener thread for a rejected hand-over, with the reason;
    // its calls are bounded by the limits' rejection rate.
    using Rejecter = std::function<void(const std::string& reason)>;

    using Clock = std::chrono::steady_clock;
    // Where the server reads the time for its deadlines: the host's steady
    // clock, or in tests a time that moves only when they move it. The
    // server looks at it whenever a peer sends something or its wait for
    // the nearest deadline ends.
    using Now = std::function<Clock::time_point()>;

    explicit InstanceServer(HandOverLimits limits = {}, Now now = Clock::now)
        : m_limits(limits), m_now(std::move(now)) {}
    ~InstanceServer() { stop(); }
    InstanceServer(const InstanceServer&) = delete;
    InstanceServer& operator=(const InstanceServer&) = delete;

    // Binds the socket (replacing a stale one) and starts listening.
    bool start(const std::filesystem::path& socket_path, Receiver receiver, Rejecter rejecter);
    // Stops listening, drops every peer at once and removes the socket file.
    // Call before the thread that serves the receiver stops serving it.
    void stop();
    bool listening() const { return m_fd >= 0; }

private:
    struct Client {
        int fd = -1;
        Clock::time_point deadline;
        std::vector<std::uint8_t> message;
        std::size_t wanted = 4;
    };

    void serve();
    int poll_timeout(Clock::time_point now) const;
    void accept_clients();
    // Reads what a peer has sent; true once it is done with (answered or
    // rejected) and can be closed.
    bool read_client(Client& client);
    bool finish_client(Client& client);
    void reject(const std::string& reason);
    void report_held_back(LogThrottle::Flush flush);

    HandOverLimits m_limits;
    Now m_now;
    int m_fd = -1;
    int m_wake[2] = {-1, -1};
    std::filesystem::path m_path;
    std::thread m_thread;
    Receiver m_receiver;
    Rejecter m_rejecter;
    std::vector<Client> m_clients;
    LogThrottle m_rejections{m_limits.rejections_logged, m_limits.rejection_interval};
};

}  // namespace parlex::platform
