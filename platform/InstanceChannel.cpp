/*
 * The client side of the hand-over between starts of one device, and the checks both sides share.
 * instance_socket_path chooses where the running instance listens: in the device directory when
 * that path fits a socket address, else in a per-user folder under a name taken from a digest of
 * the device's canonical path. hand_over connects to that socket and sends the command line as a
 * 4-byte little-endian byte count followed by UTF-16LE text. It then waits for the one-byte
 * answer, with both the connection and the answer bounded by answer_timeout_ms. parse_hand_over
 * and hand_over_length decode the same format on the receiving side.
 */
#include "platform/InstanceChannel.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <vector>

namespace parlex::platform {

namespace {

// How long a later start waits for the running instance to take its
// connection and to answer, each.
constexpr int answer_timeout_ms = 15000;

// Repeats send until every byte has gone out. MSG_NOSIGNAL makes a peer that has closed its end
// fail the send instead of raising SIGPIPE. An interrupted call is retried; an error or a
// zero-byte send ends with false.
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

bool read_answer(int fd, std::uint8_t& answer) {
    // One deadline covers the whole wait, and the time left is recomputed on each pass, so retries
    // after EINTR never stretch it past answer_timeout_ms.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(answer_timeout_ms);
    for (;;) {
        // Rounding up keeps a remainder such as 0.4 ms as a 1 ms poll rather than a zero that
        // would end the wait early.
        auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return false;
        pollfd wait{fd, POLLIN, 0};
        int ready = poll(&wait, 1, static_cast<int>(left.count()));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            return false;
        ssize_t n = recv(fd, &answer, 1, 0);
        if (n < 0 && errno == EINTR)
            continue;
        // A zero-byte recv means the instance closed without answering, which counts as no answer.
        return n == 1;
    }
}

// A 64-bit FNV-1a digest: the same for a text in every build, unlike
// std::hash, so the program and the device tool agree on a name.
std::uint64_t stable_digest(const std::string& text) {
    // The standard FNV-1a 64-bit offset basis and prime.
    std::uint64_t digest = 14695981039346656037ULL;
    for (unsigned char c : text) {
        digest ^= c;
        digest *= 1099511628211ULL;
    }
    return digest;
}

// A folder of this user's alone: made here with mode 0700, or found so.
// Anything else (another owner, wider rights, a link) is refused, since
// whoever controls the folder could stand in for the running instance.
Expected<void> private_folder(const std::filesystem::path& folder) {
    ::mkdir(folder.c_str(), 0700);
    // lstat rather than stat, so a symbolic link at the folder's place is seen as a link and
    // refused instead of followed. A failed mkdir is not checked, because an existing folder is
    // judged here instead.
    struct stat info {};
    if (::lstat(folder.c_str(), &info) != 0)
        return Failure{folder.string() + ": " + std::strerror(errno)};
    // Example: a folder of this user with mode 0755 gives 0755 & 077 = 055, which is not zero, so
    // it is refused with "(mode 0755)".
    if (!S_ISDIR(info.st_mode) || info.st_uid != getuid() || (info.st_mode & 077) != 0) {
        char mode[8];
        std::snprintf(mode, sizeof(mode), "%04o", static_cast<unsigned>(info.st_mode & 07777));
        return Failure{folder.string() + " is not a folder of this user's alone (" +
                       (S_ISLNK(info.st_mode) ? std::string("a symbolic link") : std::string("mode ") + mode) +
                       (info.st_uid != getuid() ? ", another owner" : "") + ")"};
    }
    return {};
}

}  // namespace

// The path must be non-empty and shorter than sun_path, so its terminating NUL also fits; the NUL
// is copied with the text.
bool socket_address(const std::filesystem::path& path, sockaddr_un& address) {
    const std::string& text = path.native();
    if (text.empty() || text.size() >= sizeof(address.sun_path))
        return false;
    std::memset(&address, 0, sizeof(address));
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, text.c_str(), text.size() + 1);
    return true;
}

std::uint32_t hand_over_length(std::span<const std::uint8_t, 4> header) {
    // The top byte is widened first, because a uint8 promotes to int, and shifting a value of 128
    // or more left by 24 would leave int's range. Example: {0x10, 0, 0, 0} gives 16.
    return header[0] | (header[1] << 8) | (header[2] << 16) | (static_cast<std::uint32_t>(header[3]) << 24);
}

// The checks run in order: header present, count within the limit, count even, payload exactly as
// long as announced. Example: a header announcing 6 followed by 6 bytes decodes to 3 characters.
Expected<std::u16string> parse_hand_over(std::span<const std::uint8_t> message) {
    if (message.size() < 4)
        return Failure{"incomplete hand-over header"};
    std::uint32_t bytes = hand_over_length(message.first<4>());
    if (bytes > max_hand_over_bytes)
        return Failure{"hand-over of " + std::to_string(bytes) + " bytes is over the limit"};
    if (bytes % 2 != 0)
        return Failure{"hand-over of an odd byte count " + std::to_string(bytes)};
    if (message.size() - 4 != bytes)
        return Failure{"incomplete hand-over of " + std::to_string(bytes) + " bytes"};
    std::u16string text(bytes / 2, u'\0');
    for (std::size_t i = 0; i < text.size(); ++i)
        text[i] = static_cast<char16_t>(message[4 + 2 * i] | (message[5 + 2 * i] << 8));
    return text;
}

HandOverResult hand_over(const std::filesystem::path& socket_path, std::u16string_view text) {
    sockaddr_un address{};
    if (!socket_address(socket_path, address))
        return HandOverResult::NoInstance;
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return HandOverResult::Failed;
    // A connection waits while the instance's backlog is full; bound that
    // wait as the answer's.
    timeval limit{answer_timeout_ms / 1000, 0};
    setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof(limit));
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0) {
        // A full backlog makes the bounded connect fail with EAGAIN or ETIMEDOUT. That is reported
        // as Failed, while any other refusal, such as no socket file, means NoInstance.
        bool busy = errno == EAGAIN || errno == ETIMEDOUT;
        ::close(fd);
        return busy ? HandOverResult::Failed : HandOverResult::NoInstance;
    }
    // A longer text is cut at the limit. Example: 40000 characters are 80000 bytes, capped at
    // 65536, so 32768 characters are sent; the limit is even, so no character is split.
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
    // The answer is only awaited once the whole message has been sent.
    bool ok = write_all(fd, message.data(), message.size()) && read_answer(fd, answer);
    ::close(fd);
    return ok && answer == 1 ? HandOverResult::Delivered : HandOverResult::Failed;
}

Expected<std::filesystem::path> instance_socket_path(const std::filesystem::path& device_root, const std::string& name) {
    // Every spelling of one device (relative, through a link) must find
    // the same socket, so the place is decided on the canonical path.
    std::error_code error;
    // weakly_canonical resolves links and dots in the part of the path that exists; if it fails,
    // the absolute path is used as it stands.
    std::filesystem::path root = std::filesystem::weakly_canonical(std::filesystem::absolute(device_root), error);
    if (error)
        root = std::filesystem::absolute(device_root);
    std::filesystem::path direct = root / (name + ".socket");
    if (direct.native().size() < sizeof(sockaddr_un::sun_path))
        return direct;
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    // The folder is $XDG_RUNTIME_DIR/parlex when that variable is set and non-empty, else
    // /tmp/parlex-UID.
    std::filesystem::path folder = runtime && *runtime ? std::filesystem::path(runtime) / "parlex"
                                                       : std::filesystem::path("/tmp") /
                                                             ("parlex-" + std::to_string(getuid()));
    char digest[17];
    // The digest is 16 hex digits; the 17th byte holds the NUL.
    std::snprintf(digest, sizeof(digest), "%016llx", static_cast<unsigned long long>(stable_digest(root.native())));
    std::filesystem::path path = folder / (name + "-" + digest + ".socket");
    const std::string refusal = "no place for the hand-over socket: ";
    // The length is checked before the folder is made or inspected.
    if (path.native().size() >= sizeof(sockaddr_un::sun_path))
        return Failure{refusal + path.string() + " is too long for a socket address"};
    if (auto folder_is_private = private_folder(folder); !folder_is_private)
        return Failure{refusal + folder_is_private.error()};
    return path;
}

}  // namespace parlex::platform
