#pragma once

#include <atomic>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <thread>

namespace parlex::platform {

// The single-instance rule between processes of one device. The named
// mutex is an exclusive lock on a lock file; the running instance listens
// on a Unix socket (mode 0600, same user only) for the command lines of
// later starts.
//
// A hand-over is: 4 bytes little-endian byte count, then that many bytes
// of UTF-16LE text; the running instance answers one byte once its window
// has taken the text.

inline constexpr std::uint32_t max_hand_over_bytes = 64 * 1024;

class InstanceLock {
public:
    ~InstanceLock() { release(); }
    // Creates the lock file if needed and waits without time limit for it.
    // False when the file cannot be created or locked.
    bool acquire(const std::filesystem::path& lock_file);
    void release();
    bool held() const { return m_fd >= 0; }

private:
    int m_fd = -1;
};

class InstanceServer {
public:
    // Runs on the listener thread with the received text; returns once the
    // running instance has taken it.
    using Receiver = std::function<void(std::u16string text)>;
    // Runs on the listener thread for a rejected hand-over, with the reason.
    using Rejecter = std::function<void(const std::string& reason)>;

    ~InstanceServer() { stop(); }
    // Binds the socket (replacing a stale one) and starts listening.
    bool start(const std::filesystem::path& socket_path, Receiver receiver, Rejecter rejecter);
    // Stops listening and removes the socket file. Call before the thread
    // that serves the receiver stops serving it.
    void stop();
    bool listening() const { return m_fd >= 0; }

private:
    void serve();
    void serve_client(int client);

    int m_fd = -1;
    int m_wake[2] = {-1, -1};
    std::filesystem::path m_path;
    std::thread m_thread;
    Receiver m_receiver;
    Rejecter m_rejecter;
};

// Checks a complete hand-over (header and payload) and decodes its text;
// nullopt with the reason for a malformed one.
std::optional<std::u16string> parse_hand_over(std::span<const std::uint8_t> message, std::string& reason);
// The byte count a hand-over header announces.
std::uint32_t hand_over_length(std::span<const std::uint8_t, 4> header);

enum class HandOverResult { NoInstance, Delivered, Failed };

// Sends a command line to the running instance and waits for its answer.
HandOverResult hand_over(const std::filesystem::path& socket_path, std::u16string_view text);

// The socket path for a device; falls back to a private runtime folder
// when the device path is too long for a socket address.
std::filesystem::path instance_socket_path(const std::filesystem::path& device_root, const std::string& name);

}  // namespace parlex::platform
