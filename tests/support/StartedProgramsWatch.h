#pragma once

#include <chrono>

namespace parlex::testing {

// Tells when every program started since its making has ended, with the
// programs those started in turn. It holds a pipe whose write end they all
// inherit; once this process lets go of its own end, reading the pipe ends
// exactly when the last of them has exited. A test that checks that
// something was started only once waits for that, never for a while: no
// start can come after it.
//
// Every program this process starts meanwhile counts, so a test keeps one
// only around the starts it checks.
class StartedProgramsWatch {
public:
    StartedProgramsWatch();
    ~StartedProgramsWatch();
    StartedProgramsWatch(const StartedProgramsWatch&) = delete;
    StartedProgramsWatch& operator=(const StartedProgramsWatch&) = delete;

    // Lets go of this process's end and waits until every program started
    // since has ended. False only when the limit passed first: a safety net
    // for a test that would otherwise hang, never a measure.
    bool wait_until_all_ended(std::chrono::milliseconds limit = std::chrono::minutes(1));

private:
    int m_read = -1;
    int m_write = -1;
};

}  // namespace parlex::testing
