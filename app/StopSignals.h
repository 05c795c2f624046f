#pragma once

#include <mutex>
#include <thread>

namespace parlex {

namespace platform {
class WindowSystem;
}

// SIGINT and SIGTERM at every stage of the program's life.
//
// Before the message loop can take the quit message (opening the device,
// waiting for the instance lock or for a running instance to take a
// hand-over), a stop signal ends the process at once: nothing is on the
// screen yet, the lock and the socket go with the process, and every
// device.db change is a transaction. While a loop can take it, a stop signal
// posts the quit message, so that everything is torn down in order, as
// "Exit" does. Once that loop has ended, the program is ending anyway and
// a stop signal changes nothing. Either way the exit status is 0.
//
// The signals are blocked in every thread and read from a signalfd by one
// watcher thread; the stage and the loop it may post to are shared under a
// mutex, so the watcher never sees a window system that is going away.
// Programs the program starts get the signals unblocked again
// (shell::start_program).
class StopSignals {
public:
    // Call first in main, before any other thread exists, so that every
    // thread inherits the blocked signals.
    StopSignals();
    // Stops and joins the watcher thread.
    ~StopSignals();
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;

    // While it lives, a stop signal posts the quit message to the loop of
    // the window system; once it is gone, stop signals are ignored. Destroy
    // it before the window system.
    class QuitLoop {
    public:
        QuitLoop(StopSignals& signals, platform::WindowSystem& windows);
        ~QuitLoop();
        QuitLoop(const QuitLoop&) = delete;
        QuitLoop& operator=(const QuitLoop&) = delete;

    private:
        StopSignals& m_signals;
    };

private:
    // Closing: the watcher itself is being stopped.
    enum class Stage { Starting, Looping, Ending, Closing };

    void watch();
    // False once the watcher is to stop.
    bool stop_received();

    std::mutex m_mutex;
    Stage m_stage = Stage::Starting;
    platform::WindowSystem* m_windows = nullptr;
    int m_signal_fd = -1;
    std::thread m_thread;
};

}  // namespace parlex
