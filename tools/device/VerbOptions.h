#pragma once

#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace parlex::device_tool {

// The words of a verb split into "--name value" options, "--flag" switches
// and positional words. Anything not declared is an error, and so is a
// declared option or --help where a value is due.
class VerbOptions {
public:
    // valued: options that take a value; switches: options that do not.
    bool parse(const std::vector<std::string>& args, const std::set<std::string>& valued,
               const std::set<std::string>& switches);
    const std::string& error() const { return m_error; }

    std::optional<std::string> value(const std::string& name) const;
    bool has(const std::string& name) const;
    const std::vector<std::string>& positional() const { return m_positional; }

private:
    std::map<std::string, std::string> m_values;
    std::set<std::string> m_switches;
    std::vector<std::string> m_positional;
    std::string m_error;
};

}  // namespace parlex::device_tool
