/*
 * Makes a pipe whose read end stays in this process while only the write end passes to started
 * programs. Waiting closes this process's copy of the write end and then reads until end-of-file,
 * which the pipe reports only once every inheriting program has closed its copy or exited. A watch
 * therefore has to exist before the starts it covers.
 */
#include "tests/support/StartedProgramsWatch.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>

namespace parlex::testing {

StartedProgramsWatch::StartedProgramsWatch() {
    int ends[2];
    // pipe2 creates both ends close-on-exec at once, so a program started from another thread at
    // that moment inherits neither end.
    if (::pipe2(ends, O_CLOEXEC) != 0)
        throw std::runtime_error("cannot make the pipe that watches started programs");
    m_read = ends[0];
    m_write = ends[1];
    // Only the write end goes to the programs started from now on.
    ::fcntl(m_write, F_SETFD, 0);
}

StartedProgramsWatch::~StartedProgramsWatch() {
    if (m_write >= 0)
        ::close(m_write);
    ::close(m_read);
}

bool StartedProgramsWatch::wait_until_all_ended(std::chrono::milliseconds limit) {
    if (m_write >= 0) {
        ::close(m_write);
        m_write = -1;
    }
    auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
        // Rounded up, so 0.4 ms left polls for 1 ms instead of a zero timeout that would return at
        // once.
        auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return false;
        pollfd wait{m_read, POLLIN, 0};
        int ready = ::poll(&wait, 1, static_cast<int>(left.count()));
        if (ready < 0 && errno == EINTR)
            continue;
        // Zero ready descriptors means the deadline passed; any other poll error also ends the
        // wait as false.
        if (ready <= 0)
            return false;
        char bytes[64];
        // Whatever bytes arrive are thrown away; only end-of-file counts.
        ssize_t got = ::read(m_read, bytes, sizeof bytes);
        if (got == 0)
            return true;  // the last write end is closed
        // EINTR and EAGAIN loop back to poll with the time that is left.
        if (got < 0 && errno != EINTR && errno != EAGAIN)
            return false;
    }
}

}  // namespace parlex::testing
