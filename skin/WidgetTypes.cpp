/*
 * Registers the framework's widget types, which here are only the plain Widget under the node
 * type. Destroying a WidgetTypes object unregisters every known type name.
 */
#include "skin/WidgetTypes.h"

#include "skin/PropertyTable.h"
#include "skin/Widget.h"
#include "skin/WidgetTypeRegistry.h"

namespace parlex {

void register_widget_types(WidgetTypeRegistry& registry) {
    registry.register_type(widget_type::node, widget_factory<Widget>());
}

void unregister_widget_types(WidgetTypeRegistry& registry) {
    auto names = widget_type_names();
    // Names are unregistered in the reverse of their listed order.
    for (auto name = names.rbegin(); name != names.rend(); ++name)
        registry.unregister_type(*name);
}

WidgetTypes::WidgetTypes(WidgetTypeRegistry& registry) : m_registry(registry) { register_widget_types(registry); }

WidgetTypes::~WidgetTypes() { unregister_widget_types(m_registry); }

void ensure_widget_types() {
    WidgetTypeRegistry& registry = WidgetTypeRegistry::instance();
    // The node type serves as the mark that registration has happened.
    if (!registry.contains(widget_type::node))
        register_widget_types(registry);
}

}  // namespace parlex
