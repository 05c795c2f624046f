#pragma once

namespace parlex {

class WidgetTypeRegistry;

// Registers every widget kind the framework has under its type name, in
// the registry's fixed order (a second call throws
// vessik::NodeAlreadyRegistered). Each new kind is added here and nowhere
// else.
void register_widget_types(WidgetTypeRegistry& registry);

// The framework's widget kinds, the ones a skin element's type may name:
// registered once, on first use, into a table that nothing changes after.
const WidgetTypeRegistry& framework_widget_types();

}  // namespace parlex
