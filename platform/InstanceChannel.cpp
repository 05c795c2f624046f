#include "platform/InstanceChannel.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <vector>

namespace parlex::platform {

namespace {

// How long a peer may take to send its whole hand-over, and how long a
// later start waits for the running instance's answer.
constexpr int receive_timeout_ms = 2000;
constexpr int answer_timeout_ms = 15000;

bool fill_address(const std::filesystem::path& path, sockaddr_un& address) {
    std::string text = path.string();
    if (text.size() >= sizeof(address.sun_path))
        return false;
    std::memset(&address, 0, sizeof(address));
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, text.c_str(), text.size() + 1);
    return true;
}

// Reads exactly count bytes unless the peer stops, closes or times out.
bool read_exactly(int fd, void* buffer, std::size_t count, int timeout_ms) {
    auto* out = static_cast<char*>(buffer);
    std::size_t got = 0;
    while (got < count) {
        pollfd wait{fd, POLLIN, 0};
        int ready = poll(&wait, 1, timeout_ms);
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            return false;
        ssize_t n = recv(fd, out + got, count - got, 0);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        got += static_cast<std::size_t>(n);
    }
    return true;
}

bool write_all(int fd, const void* buffer, std::size_t count) {
    auto* in = static_cast<const char*>(buffer);
    std::size_t put = 0;
    while (put < count) {
        ssize_t n = send(fd, in + put, count - put, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        put += static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace

bool InstanceLock::acquire(const std::filesystem::path& lock_file) {
    release();
    int fd = ::open(lock_file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    while (flock(fd, LOCK_EX) != 0) {
        if (errno != EINTR) {
            ::close(fd);
            return false;
        }
    }
    m_fd = fd;
    return true;
}

void InstanceLock::release() {
    if (m_fd >= 0) {
        flock(m_fd, LOCK_UN);
        ::close(m_fd);
        m_fd = -1;
    }
}

bool InstanceServer::start(const std::filesystem::path& socket_path, Receiver receiver, Rejecter rejecter) {
    stop();
    sockaddr_un address{};
    if (!fill_address(socket_path, address))
        return false;
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    // The caller holds the instance lock, so a socket file left here belongs
    // to an instance that is gone.
    ::unlink(socket_path.c_str());
    mode_t old_mask = umask(0177);
    int bound = bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address));
    umask(old_mask);
    if (bound != 0 || chmod(socket_path.c_str(), 0600) != 0 || listen(fd, 8) != 0 || pipe2(m_wake, O_CLOEXEC) != 0) {
        ::close(fd);
        ::unlink(socket_path.c_str());
        return false;
    }
    m_fd = fd;
    m_path = socket_path;
    m_receiver = std::move(receiver);
    m_rejecter = std::move(rejecter);
    m_thread = std::thread([this] { serve(); });
    return true;
}

void InstanceServer::stop() {
    if (m_fd < 0)
        return;
    char byte = 1;
    [[maybe_unused]] auto ignored = ::write(m_wake[1], &byte, 1);
    if (m_thread.joinable())
        m_thread.join();
    ::close(m_fd);
    ::close(m_wake[0]);
    ::close(m_wake[1]);
    m_fd = -1;
    m_wake[0] = m_wake[1] = -1;
    ::unlink(m_path.c_str());
}

void InstanceServer::serve() {
    for (;;) {
        pollfd waits[2] = {{m_fd, POLLIN, 0}, {m_wake[0], POLLIN, 0}};
        if (poll(waits, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        if (waits[1].revents)
            return;
        if (!(waits[0].revents & POLLIN))
            continue;
        int client = accept4(m_fd, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0)
            continue;
        serve_client(client);
        ::close(client);
    }
}

void InstanceServer::serve_client(int client) {
    ucred peer{};
    socklen_t length = sizeof(peer);
    if (getsockopt(client, SOL_SOCKET, SO_PEERCRED, &peer, &length) != 0 || peer.uid != getuid()) {
        m_rejecter("hand-over from another user refused");
        return;
    }
    std::vector<std::uint8_t> message(4);
    if (!read_exactly(client, message.data(), 4, receive_timeout_ms)) {
        m_rejecter("incomplete hand-over header");
        return;
    }
    // The limit is checked before anything of that size is read or kept.
    std::uint32_t bytes = hand_over_length(std::span<const std::uint8_t, 4>(message.data(), 4));
    std::string reason;
    if (bytes <= max_hand_over_bytes) {
        message.resize(4 + static_cast<std::size_t>(bytes));
        if (bytes > 0 && !read_exactly(client, message.data() + 4, bytes, receive_timeout_ms))
            message.resize(4);
    }
    auto text = parse_hand_over(message, reason);
    if (!text) {
        m_rejecter(reason);
        return;
    }
    m_receiver(std::move(*text));
    std::uint8_t answer = 1;
    write_all(client, &answer, 1);
}

std::uint32_t hand_over_length(std::span<const std::uint8_t, 4> header) {
    return header[0] | (header[1] << 8) | (header[2] << 16) | (static_cast<std::uint32_t>(header[3]) << 24);
}

std::optional<std::u16string> parse_hand_over(std::span<const std::uint8_t> message, std::string& reason) {
    if (message.size() < 4) {
        reason = "incomplete hand-over header";
        return std::nullopt;
    }
    std::uint32_t bytes = hand_over_length(message.first<4>());
    if (bytes > max_hand_over_bytes) {
        reason = "hand-over of " + std::to_string(bytes) + " bytes is over the limit";
        return std::nullopt;
    }
    if (bytes % 2 != 0) {
        reason = "hand-over of an odd byte count " + std::to_string(bytes);
        return std::nullopt;
    }
    if (message.size() - 4 != bytes) {
        reason = "incomplete hand-over of " + std::to_string(bytes) + " bytes";
        return std::nullopt;
    }
    std::u16string text(bytes / 2, u'\0');
    for (std::size_t i = 0; i < text.size(); ++i)
        text[i] = static_cast<char16_t>(message[4 + 2 * i] | (message[5 + 2 * i] << 8));
    return text;
}

HandOverResult hand_over(const std::filesystem::path& socket_path, std::u16string_view text) {
    sockaddr_un address{};
    if (!fill_address(socket_path, address))
        return HandOverResult::NoInstance;
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return HandOverResult::Failed;
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0) {
        ::close(fd);
        return HandOverResult::NoInstance;
    }
    std::size_t bytes = std::min<std::size_t>(text.size() * 2, max_hand_over_bytes);
    std::vector<std::uint8_t> message(4 + bytes);
    message[0] = static_cast<std::uint8_t>(bytes);
    message[1] = static_cast<std::uint8_t>(bytes >> 8);
    message[2] = static_cast<std::uint8_t>(bytes >> 16);
    message[3] = static_cast<std::uint8_t>(bytes >> 24);
    for (std::size_t i = 0; i < bytes / 2; ++i) {
        message[4 + 2 * i] = static_cast<std::uint8_t>(text[i]);
        message[5 + 2 * i] = static_cast<std::uint8_t>(text[i] >> 8);
    }
    std::uint8_t answer = 0;
    bool ok = write_all(fd, message.data(), message.size()) && read_exactly(fd, &answer, 1, answer_timeout_ms);
    ::close(fd);
    return ok && answer == 1 ? HandOverResult::Delivered : HandOverResult::Failed;
}

std::filesystem::path instance_socket_path(const std::filesystem::path& device_root, const std::string& name) {
    std::filesystem::path direct = device_root / (name + ".socket");
    if (direct.string().size() < sizeof(sockaddr_un::sun_path))
        return direct;
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    std::filesystem::path folder = runtime && *runtime ? std::filesystem::path(runtime) / "parlex"
                                                       : std::filesystem::path("/tmp") /
                                                             ("parlex-" + std::to_string(getuid()));
    ::mkdir(folder.c_str(), 0700);
    // A shared folder such as /tmp: use it only if it is ours alone, never
    // one that somebody else made (or linked) there first.
    struct stat info {};
    if (::lstat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != getuid() ||
        (info.st_mode & 077) != 0)
        return direct;
    std::size_t hash = std::hash<std::string>{}(std::filesystem::absolute(device_root).string());
    return folder / (name + "-" + std::to_string(hash) + ".socket");
}

}  // namespace parlex::platform
