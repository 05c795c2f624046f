/*
 * The running instance's end of the hand-over. start binds a non-blocking Unix stream socket
 * readable only by its owner and runs serve on its own thread. serve polls a wake pipe, the
 * listening socket and each client, reads each client's 4-byte header and then its payload under a
 * per-client deadline, passes finished text to the receiver and answers one byte. Rejections go
 * through the m_rejections throttle to the rejecter. m_clients is used by the serve thread while
 * it runs, and by stop only after that thread has been joined.
 */
#include "platform/InstanceServer.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <span>

#include "platform/InstanceChannel.h"

namespace parlex::platform {

bool InstanceServer::start(const std::filesystem::path& socket_path, Receiver receiver, Rejecter rejecter) {
    // Stopping first means a second start never leaves an earlier socket or thread behind.
    stop();
    sockaddr_un address{};
    if (!socket_address(socket_path, address))
        return false;
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return false;
    // The caller holds the instance lock, so a socket file left here belongs
    // to an instance that is gone.
    ::unlink(socket_path.c_str());
    // The mask 0177 makes bind create the socket file as 0600, with no moment of wider rights
    // before the chmod.
    mode_t old_mask = umask(0177);
    int bound = bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address));
    umask(old_mask);
    // On any failure the descriptor is closed and the file removed; m_fd stays -1, so a later stop
    // does nothing.
    if (bound != 0 || chmod(socket_path.c_str(), 0600) != 0 || listen(fd, 16) != 0 ||
        pipe2(m_wake, O_CLOEXEC) != 0) {
        ::close(fd);
        ::unlink(socket_path.c_str());
        return false;
    }
    m_fd = fd;
    m_path = socket_path;
    m_receiver = std::move(receiver);
    m_rejecter = std::move(rejecter);
    // The thread starts only after every member it reads has been set.
    m_thread = std::thread([this] { serve(); });
    return true;
}

void InstanceServer::stop() {
    if (m_fd < 0)
        return;
    char byte = 1;
    // The byte makes serve's poll report the wake pipe, so the thread returns. It is joined before
    // any descriptor it polls is closed.
    [[maybe_unused]] auto ignored = ::write(m_wake[1], &byte, 1);
    if (m_thread.joinable())
        m_thread.join();
    for (auto& client : m_clients)
        ::close(client.fd);
    m_clients.clear();
    report_held_back(LogThrottle::Flush::Now);
    ::close(m_fd);
    ::close(m_wake[0]);
    ::close(m_wake[1]);
    m_fd = -1;
    m_wake[0] = m_wake[1] = -1;
    ::unlink(m_path.c_str());
}

// The wait lasts until the earliest of the throttle's next report and every client deadline, or
// without limit when neither exists. It is capped at 60000 ms. Example: a deadline 2.3 ms away
// gives 3.
int InstanceServer::poll_timeout(Clock::time_point now) const {
    std::optional<Clock::time_point> next = m_rejections.report_due();
    for (const auto& client : m_clients)
        next = next ? std::min(*next, client.deadline) : client.deadline;
    if (!next)
        return -1;
    if (*next <= now)
        return 0;
    // Rounded up, so that the wake-up is never before the deadline.
    auto wait = std::chrono::ceil<std::chrono::milliseconds>(*next - now).count();
    return static_cast<int>(std::min<long long>(wait, 60000));
}

void InstanceServer::serve() {
    std::vector<pollfd> waits;
    for (;;) {
        // While every place is taken, further peers wait in the backlog.
        bool room = m_clients.size() < m_limits.max_clients;
        // When every place is taken, the listening socket is polled for no events, so pending
        // connections stay queued and do not wake the loop.
        waits.assign({{m_wake[0], POLLIN, 0}, {m_fd, static_cast<short>(room ? POLLIN : 0), 0}});
        for (const auto& client : m_clients)
            waits.push_back({client.fd, POLLIN, 0});
        // An interrupted poll simply goes round again.
        if (poll(waits.data(), waits.size(), poll_timeout(m_now())) < 0 && errno != EINTR)
            return;
        if (waits[0].revents)
            return;
        // Data first, deadlines after: a peer that sent everything in time
        // is served even when the receiver kept this thread busy meanwhile.
        for (std::size_t i = m_clients.size(); i-- > 0;) {
            // Clients are walked from the back so an erase does not shift those not yet visited.
            // waits[2 + i] is client i because the list has not changed since waits was built.
            if (waits[2 + i].revents && read_client(m_clients[i])) {
                ::close(m_clients[i].fd);
                m_clients.erase(m_clients.begin() + static_cast<std::ptrdiff_t>(i));
            }
        }
        auto now = m_now();
        std::erase_if(m_clients, [&](Client& client) {
            if (now < client.deadline)
                return false;
            reject("incomplete hand-over after " + std::to_string(m_limits.deadline.count()) + " ms");
            ::close(client.fd);
            return true;
        });
        report_held_back(LogThrottle::Flush::WhenDue);
        // Accepting comes last, after finished and expired clients have freed their places.
        if (waits[1].revents & POLLIN)
            accept_clients();
    }
}

void InstanceServer::accept_clients() {
    while (m_clients.size() < m_limits.max_clients) {
        // On the non-blocking socket, accept fails once no connection is pending, which ends the
        // loop.
        int fd = accept4(m_fd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (fd < 0)
            return;
        ucred peer{};
        socklen_t length = sizeof(peer);
        // Only a peer running as this same user may hand over.
        if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &length) != 0 || peer.uid != getuid()) {
            reject("hand-over from another user refused");
            ::close(fd);
            continue;
        }
        // The first read asks for just the 4-byte header.
        m_clients.push_back({fd, m_now() + m_limits.deadline, {}, 4});
    }
}

// Returns true when the client is done and should be closed, and false when it must wait for more
// data.
bool InstanceServer::read_client(Client& client) {
    for (;;) {
        std::size_t have = client.message.size();
        // The buffer is grown to the wanted size for recv, then shrunk to what actually arrived,
        // counting a failed recv as zero bytes.
        client.message.resize(client.wanted);
        ssize_t got = recv(client.fd, client.message.data() + have, client.wanted - have, 0);
        client.message.resize(have + static_cast<std::size_t>(std::max<ssize_t>(got, 0)));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            return false;
        if (got <= 0)
            return finish_client(client);  // closed early: the parser names what is missing
        if (client.message.size() < client.wanted)
            continue;
        // A wanted size above 4 means the payload phase has just completed.
        if (client.wanted > 4)
            return finish_client(client);
        // The header is in: the limit and the byte count are checked before
        // anything of that size is read or kept.
        std::uint32_t bytes = hand_over_length(std::span<const std::uint8_t, 4>(client.message.data(), 4));
        // An empty hand-over, or a header the parser would reject, is finished at once without
        // reading any further.
        if (bytes == 0 || bytes > max_hand_over_bytes || bytes % 2 != 0)
            return finish_client(client);
        // Example: a header announcing 10 bytes sets wanted to 14.
        client.wanted = 4 + static_cast<std::size_t>(bytes);
    }
}

bool InstanceServer::finish_client(Client& client) {
    std::string reason;
    auto text = parse_hand_over(client.message, reason);
    if (!text) {
        reject(reason);
        // Every path returns true, so the client is closed after it has been answered or rejected.
        return true;
    }
    m_receiver(std::move(*text));
    // One byte into an empty socket buffer never waits.
    std::uint8_t answer = 1;
    // The result of the answer is ignored; a peer that has already left gets nothing.
    [[maybe_unused]] auto sent = send(client.fd, &answer, 1, MSG_NOSIGNAL | MSG_DONTWAIT);
    return true;
}

void InstanceServer::reject(const std::string& reason) {
    // Any count that is due from held-back rejections is reported before a new rejection is
    // logged.
    report_held_back(LogThrottle::Flush::WhenDue);
    if (m_rejections.admit(m_now()))
        m_rejecter(reason);
}

void InstanceServer::report_held_back(LogThrottle::Flush flush) {
    // A count of zero reports nothing.
    if (std::size_t count = m_rejections.take_held_back(m_now(), flush))
        m_rejecter(std::to_string(count) + " more hand-overs rejected, not logged one by one");
}

}  // namespace parlex::platform
