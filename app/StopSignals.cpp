#include "app/StopSignals.h"

#include <pthread.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

#include "platform/WindowSystem.h"

namespace parlex {

namespace {

sigset_t stop_signal_set() {
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    return signals;
}

}  // namespace

StopSignals::StopSignals() {
    sigset_t signals = stop_signal_set();
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    m_signal_fd = signalfd(-1, &signals, SFD_CLOEXEC);
    if (m_signal_fd >= 0)
        m_thread = std::thread([this] { watch(); });
    else
        // Without a watcher a blocked signal would never be seen: the
        // default action at least ends the program.
        pthread_sigmask(SIG_UNBLOCK, &signals, nullptr);
}

StopSignals::~StopSignals() {
    if (m_thread.joinable()) {
        {
            std::lock_guard lock(m_mutex);
            m_stage = Stage::Closing;
        }
        // A signal sent to the watcher itself is one that its signalfd
        // reads: it wakes, sees the stage and returns.
        pthread_kill(m_thread.native_handle(), SIGTERM);
        m_thread.join();
    }
    if (m_signal_fd >= 0)
        ::close(m_signal_fd);
}

void StopSignals::watch() {
    for (;;) {
        signalfd_siginfo info{};
        ssize_t got = ::read(m_signal_fd, &info, sizeof(info));
        if (got < 0 && errno == EINTR)
            continue;
        if (got != static_cast<ssize_t>(sizeof(info)) || !stop_received())
            return;
    }
}

bool StopSignals::stop_received() {
    std::lock_guard lock(m_mutex);
    switch (m_stage) {
    case Stage::Starting:
        // The main thread may be blocked on the instance lock or on a
        // running instance's answer; neither can be interrupted, and there
        // is nothing in memory that must be kept.
        ::_exit(0);
    case Stage::Looping:
        m_windows->post_quit_message(0);
        return true;
    case Stage::Ending:
        return true;
    case Stage::Closing:
        return false;
    }
    return false;
}

StopSignals::QuitLoop::QuitLoop(StopSignals& signals, platform::WindowSystem& windows) : m_signals(signals) {
    std::lock_guard lock(m_signals.m_mutex);
    m_signals.m_windows = &windows;
    m_signals.m_stage = Stage::Looping;
}

StopSignals::QuitLoop::~QuitLoop() {
    std::lock_guard lock(m_signals.m_mutex);
    m_signals.m_windows = nullptr;
    m_signals.m_stage = Stage::Ending;
}

}  // namespace parlex
