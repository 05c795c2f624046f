/*
 * Splits a verb's words into positional words, declared switches and declared options with values,
 * recording the first problem in m_error and stopping there.
 */
#include "tools/device/VerbOptions.h"

#include "tools/device/DeviceTool.h"

namespace parlex::device_tool {

bool VerbOptions::parse(const std::vector<std::string>& args, const std::set<std::string>& valued,
                        const std::set<std::string>& switches) {
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& word = args[i];
        // Anything not starting with "--" is positional wherever it stands, including "-" and
        // "-h".
        if (word.size() < 2 || word.compare(0, 2, "--") != 0) {
            m_positional.push_back(word);
            continue;
        }
        if (switches.count(word)) {
            m_switches.insert(word);
            continue;
        }
        if (!valued.count(word)) {
            m_error = "unknown option \"" + word + "\"";
            return false;
        }
        // A declared option given as the last word has no value.
        if (i + 1 >= args.size()) {
            m_error = word + " needs a value";
            return false;
        }
        // An option where the value should be means the value is missing.
        const std::string& value = args[i + 1];
        // Example: "--chat --json" fails rather than taking "--json" as the number.
        if (valued.count(value) || switches.count(value) || is_help_word(value)) {
            m_error = word + " needs a value, not the option \"" + value + "\"";
            return false;
        }
        // A repeated option keeps its last value; ++i skips the value just consumed.
        m_values[word] = args[++i];
    }
    return true;
}

std::optional<std::string> VerbOptions::value(const std::string& name) const {
    auto it = m_values.find(name);
    if (it == m_values.end())
        return std::nullopt;
    return it->second;
}

// True for a given switch and also for a valued option that was given.
bool VerbOptions::has(const std::string& name) const { return m_switches.count(name) || m_values.count(name); }

}  // namespace parlex::device_tool
