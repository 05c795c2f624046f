/*
 * Builds each skin error's what() text, quoting the UTF-16 names converted to UTF-8, and keeps the
 * names themselves for the accessors.
 */
#include "skin/tree/VessikExceptions.h"

#include "platform/Unicode.h"

namespace parlex::vessik {
namespace {

std::string quoted(const std::u16string& text) { return "\"" + platform::utf16_to_utf8(text) + "\""; }

}  // namespace

// The base is built before the member, so the message uses element before it is moved away.
NodeNotFoundInSkin::NodeNotFoundInSkin(std::u16string element)
    : SkinError("the skin has no element " + quoted(element)), m_element(std::move(element)) {}

// The message names the wanted id first, then the widget searched below.
NodeNotFound::NodeNotFound(std::u16string searched_id, std::u16string wanted_id)
    : SkinError("no widget with id " + quoted(wanted_id) + " below the widget " + quoted(searched_id)),
      m_searched_id(std::move(searched_id)),
      m_wanted_id(std::move(wanted_id)) {}

NodeNotRegistered::NodeNotRegistered(std::u16string type)
    : SkinError("no widget type " + quoted(type) + " is registered"), m_type(std::move(type)) {}

NodeAlreadyRegistered::NodeAlreadyRegistered(std::u16string type)
    : SkinError("the widget type " + quoted(type) + " is registered twice"), m_type(std::move(type)) {}

}  // namespace parlex::vessik
