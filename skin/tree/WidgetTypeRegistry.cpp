/*
 * Keeps a name-ordered map from widget type names to factories. Registering a name twice, or
 * creating one that is unknown, throws; lookup and removal report absence by their return value.
 */
#include "skin/tree/WidgetTypeRegistry.h"

#include "skin/tree/VessikExceptions.h"

namespace parlex {

void WidgetTypeRegistry::register_type(std::u16string_view type_name, WidgetFactory factory) {
    // If the name already exists, try_emplace keeps the earlier factory and does not move this
    // one, so a failed registration changes nothing.
    auto [at, inserted] = m_factories.try_emplace(std::u16string(type_name), std::move(factory));
    if (!inserted)
        throw vessik::NodeAlreadyRegistered(std::u16string(type_name));
}

Widget* WidgetTypeRegistry::create(std::u16string_view type_name, Widget& parent) const {
    auto found = m_factories.find(type_name);
    if (found == m_factories.end())
        throw vessik::NodeNotRegistered(std::u16string(type_name));
    return found->second(parent);
}

bool WidgetTypeRegistry::contains(std::u16string_view type_name) const {
    return m_factories.find(type_name) != m_factories.end();
}

bool WidgetTypeRegistry::unregister_type(std::u16string_view type_name) {
    auto found = m_factories.find(type_name);
    if (found == m_factories.end())
        return false;
    m_factories.erase(found);
    return true;
}

}  // namespace parlex
