#pragma once

#include <filesystem>
#include <string>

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

    // The recorded lines once `starts` of them are there (or after two
    // seconds, whatever came by then), and any that follow shortly after.
    std::string wait_for(int starts) const;

private:
    std::filesystem::path m_record;
};

}  // namespace parlex::testing
