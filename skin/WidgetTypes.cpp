#include "skin/WidgetTypes.h"

#include "skin/PropertyTable.h"
#include "skin/Widget.h"
#include "skin/WidgetTypeRegistry.h"

namespace parlex {

void register_widget_types(WidgetTypeRegistry& registry) {
    registry.register_type(widget_type::node, widget_factory<Widget>());
}

void ensure_widget_types() {
    WidgetTypeRegistry& registry = WidgetTypeRegistry::instance();
    if (!registry.contains(widget_type::node))
        register_widget_types(registry);
}

}  // namespace parlex
