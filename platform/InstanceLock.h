#pragma once

#include <filesystem>

namespace parlex::platform {

// The single-instance rule between processes of one device, kept by two
// record locks on one lock file in the device directory:
//   - the start lock, the handheld's named mutex: held from the check until
//     the main window takes hand-overs, so that starts at the same moment
//     are serialised and a later one finds the earlier one's window;
//   - the running lock: held by the instance for its whole life, so that
//     whether another instance runs never depends on where (or whether) its
//     hand-over socket could be made.
// The locks belong to the open file, so they vanish with a crashed process.
class InstanceLock {
public:
    InstanceLock() = default;
    ~InstanceLock() { release(); }
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    // Opens the lock file (never through a symbolic link) and waits without
    // time limit for the start lock. False when the file cannot be opened or
    // locked.
    bool acquire(const std::filesystem::path& lock_file);
    // Takes the running lock without waiting; false when another instance
    // holds it. Needs the start lock.
    bool claim_running();
    // Lets later starts look for this instance; the running lock stays.
    void release_start();
    // Gives up both locks.
    void release();
    bool held() const { return m_fd >= 0; }
    bool running() const { return m_running; }

private:
    int m_fd = -1;
    bool m_running = false;
};

}  // namespace parlex::platform
