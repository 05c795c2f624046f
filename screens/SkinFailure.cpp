/*
 * Builds a skin failure's message from the skin's path, converted to UTF-8, and the framework
 * error's own text.
 */
#include "screens/SkinFailure.h"

#include "platform/Unicode.h"

namespace parlex {

SkinFailure::SkinFailure(const std::u16string& skin_path, const vessik::SkinError& error)
    : std::runtime_error("the skin " + platform::utf16_to_utf8(skin_path) + " cannot be used: " + error.what()),
      m_skin_path(skin_path) {}

}  // namespace parlex
