#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "tests/support/StartedProgramsWatch.h"

namespace parlex::testing {

// Stands in for the desktop opener while it lives: PARLEX_OPENER names a
// script that appends one line per start to a file, each argument in
// brackets, so a test sees exactly how the arguments were split.
class RecordingOpener {
public:
    explicit RecordingOpener(const std::filesystem::path& folder);
    ~RecordingOpener();
    RecordingOpener(const RecordingOpener&) = delete;
    RecordingOpener& operator=(const RecordingOpener&) = delete;

    // The recorded lines of every start so far, once each opener started
    // has ended: a start that should not have happened shows too.
    std::string lines();

private:
    std::filesystem::path m_record;
    std::unique_ptr<StartedProgramsWatch> m_started;
};

}  // namespace parlex::testing
