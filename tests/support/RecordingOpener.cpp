#include "tests/support/RecordingOpener.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>

#include "tests/support/TestDevice.h"

namespace parlex::testing {

RecordingOpener::RecordingOpener(const std::filesystem::path& folder) : m_record(folder / "opened.txt") {
    auto script = folder / "opener.sh";
    // Each start is built into one line and written by one printf, so a
    // reader sees whole starts only.
    std::ofstream(script) << "#!/bin/sh\nline=''\nfor a; do line=\"$line[$a]\"; done\n"
                          << "printf '%s\\n' \"$line\" >> '" << m_record.string() << "'\n";
    std::filesystem::permissions(script, std::filesystem::perms::owner_all);
    setenv("PARLEX_OPENER", script.c_str(), 1);
}

RecordingOpener::~RecordingOpener() { unsetenv("PARLEX_OPENER"); }

std::string RecordingOpener::wait_for(int starts) const {
    std::string text;
    for (int i = 0; i < 200; ++i) {
        text = std::filesystem::exists(m_record) ? read_file(m_record) : std::string();
        if (std::count(text.begin(), text.end(), '\n') >= starts)
            break;
        usleep(10000);
    }
    // A moment more, so that a start that should not have happened shows too.
    usleep(50000);
    return std::filesystem::exists(m_record) ? read_file(m_record) : std::string();
}

}  // namespace parlex::testing
