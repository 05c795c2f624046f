#include "tests/support/RecordingOpener.h"

#include <cstdlib>
#include <fstream>

#include "tests/support/TestDevice.h"

namespace parlex::testing {

RecordingOpener::RecordingOpener(const std::filesystem::path& folder)
    : m_record(folder / "opened.txt"), m_started(std::make_unique<StartedProgramsWatch>()) {
    auto script = folder / "opener.sh";
    // Each start is built into one line and written by one printf, so a
    // reader sees whole starts only.
    std::ofstream(script) << "#!/bin/sh\nline=''\nfor a; do line=\"$line[$a]\"; done\n"
                          << "printf '%s\\n' \"$line\" >> '" << m_record.string() << "'\n";
    std::filesystem::permissions(script, std::filesystem::perms::owner_all);
    setenv("PARLEX_OPENER", script.c_str(), 1);
}

RecordingOpener::~RecordingOpener() { unsetenv("PARLEX_OPENER"); }

std::string RecordingOpener::lines() {
    m_started->wait_until_all_ended();
    // The starts after this one are watched anew.
    m_started = std::make_unique<StartedProgramsWatch>();
    return std::filesystem::exists(m_record) ? read_file(m_record) : std::string();
}

}  // namespace parlex::testing
