/*
 * Fills a registry with every framework widget kind, and builds one shared read-only copy on first
 * request. register_widget_types makes one register_type call per type name.
 * framework_widget_types runs it once inside a function-local static, so every later call returns
 * that same table.
 */
#include "skin/tree/WidgetTypes.h"

#include "skin/file/PropertyTable.h"
#include "skin/text/EditWidget.h"
#include "skin/text/LabelEditWidget.h"
#include "skin/tree/Widget.h"
#include "skin/tree/WidgetTypeRegistry.h"
#include "skin/widgets/ButtonWidget.h"
#include "skin/widgets/CheckboxWidget.h"
#include "skin/widgets/ClipWidget.h"
#include "skin/widgets/ColorWidget.h"
#include "skin/widgets/ImageWidget.h"
#include "skin/widgets/OldTextWidget.h"
#include "skin/widgets/ProgressWidget.h"
#include "skin/widgets/TableWidget.h"
#include "skin/widgets/TextWidget.h"
#include "skin/widgets/VlistWidget.h"

namespace parlex {

// The kinds in the order the shell has always registered them.
void register_widget_types(WidgetTypeRegistry& registry) {
    registry.register_type(widget_type::node, widget_factory<Widget>());
    registry.register_type(widget_type::text, widget_factory<TextWidget>());
    registry.register_type(widget_type::color, widget_factory<ColorWidget>());
    registry.register_type(widget_type::image, widget_factory<ImageWidget>());
    registry.register_type(widget_type::edit, widget_factory<EditWidget>());
    // Both table names share one class, and each factory passes a direction: rows for htable,
    // columns for vtable. widget_factory only passes the parent, so it cannot be used here.
    registry.register_type(widget_type::htable, [](Widget& parent) -> Widget* {
        return new TableWidget(&parent, TableWidget::Direction::Row);
    });
    registry.register_type(widget_type::vtable, [](Widget& parent) -> Widget* {
        return new TableWidget(&parent, TableWidget::Direction::Column);
    });
    registry.register_type(widget_type::button, widget_factory<ButtonWidget>());
    registry.register_type(widget_type::vlist, widget_factory<VlistWidget>());
    registry.register_type(widget_type::checkbox, widget_factory<CheckboxWidget>());
    registry.register_type(widget_type::progress, widget_factory<ProgressWidget>());
    registry.register_type(widget_type::oldtext, widget_factory<OldTextWidget>());
    registry.register_type(widget_type::label_edit, widget_factory<LabelEditWidget>());
    registry.register_type(widget_type::clip, widget_factory<ClipWidget>());
}

const WidgetTypeRegistry& framework_widget_types() {
    // The lambda is invoked immediately to initialize the static. C++ runs that initialization
    // once, even when first calls race between threads. The const leaves only create and contains
    // usable afterwards.
    static const WidgetTypeRegistry types = [] {
        WidgetTypeRegistry registry;
        register_widget_types(registry);
        return registry;
    }();
    return types;
}

}  // namespace parlex
