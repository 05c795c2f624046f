/*
 * Builds each skin error's what() text once, at construction, from the names it carries, each
 * quoted in UTF-8; for example, element Main gives: the skin has no element "Main".
 */
#include "skin/VessikExceptions.h"

#include "platform/Unicode.h"

namespace parlex::vessik {
namespace {

std::string quoted(const std::u16string& text) { return "\"" + platform::utf16_to_utf8(text) + "\""; }

}  // namespace

NodeNotFoundInSkin::NodeNotFoundInSkin(std::u16string element)
    : m_element(std::move(element)), m_what("the skin has no element " + quoted(m_element)) {}

NodeNotFound::NodeNotFound(std::u16string searched_id, std::u16string wanted_id)
    : m_searched_id(std::move(searched_id)),
      m_wanted_id(std::move(wanted_id)),
      m_what("no widget with id " + quoted(m_wanted_id) + " below the widget " + quoted(m_searched_id)) {}

NodeNotRegistered::NodeNotRegistered(std::u16string type)
    : m_type(std::move(type)), m_what("no widget type " + quoted(m_type) + " is registered") {}

NodeAlreadyRegistered::NodeAlreadyRegistered(std::u16string type)
    : m_type(std::move(type)), m_what("the widget type " + quoted(m_type) + " is registered twice") {}

}  // namespace parlex::vessik
