#pragma once

#include <stdexcept>
#include <string>

#include "skin/file/Properties.h"
#include "skin/tree/VessikExceptions.h"

namespace parlex {

// A skin that lacks an element or widget a screen needs, named together
// with the skin file that lacks it. The program cannot show that screen;
// whoever catches it ends the program with the message.
class SkinFailure : public std::runtime_error {
public:
    SkinFailure(const std::u16string& skin_path, const vessik::SkinError& error);
    const std::u16string& skin_path() const { return m_skin_path; }

private:
    std::u16string m_skin_path;
};

// Runs a binding step of a screen on the skin, turning the skin
// framework's structural errors into a SkinFailure that names the file.
template <typename Step>
void with_skin(const Properties& properties, Step&& step) {
    try {
        step();
    } catch (const vessik::SkinError& error) {
        throw SkinFailure(properties.skin_path(), error);
    }
}

}  // namespace parlex
