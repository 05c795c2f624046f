#pragma once

namespace parlex {

class WidgetTypeRegistry;

// Registers every widget kind the framework has under its type name, in
// the registry's fixed order. The application calls it once at start-up
// (a second call throws vessik::NodeAlreadyRegistered); each new kind is
// added here and nowhere else.
void register_widget_types(WidgetTypeRegistry& registry);

// Fills the process-wide registry unless that was done already: for
// programs and tests that build widget trees without the application.
void ensure_widget_types();

}  // namespace parlex
