#pragma once

namespace parlex {

class WidgetTypeRegistry;

// Registers every widget kind the framework has under its type name, in
// the registry's fixed order (a second call throws
// vessik::NodeAlreadyRegistered). Each new kind is added here and nowhere
// else.
void register_widget_types(WidgetTypeRegistry& registry);
// Removes the framework's type names from the registry, in the reverse of
// their order.
void unregister_widget_types(WidgetTypeRegistry& registry);

// The widget kinds registered for the life of the application: the shell
// makes one around its Application, so skins can name every kind while it
// runs and no factory outlives it.
class WidgetTypes {
public:
    explicit WidgetTypes(WidgetTypeRegistry& registry);
    ~WidgetTypes();
    WidgetTypes(const WidgetTypes&) = delete;
    WidgetTypes& operator=(const WidgetTypes&) = delete;

private:
    WidgetTypeRegistry& m_registry;
};

// Fills the process-wide registry unless that was done already: for
// programs and tests that build widget trees without the application.
void ensure_widget_types();

}  // namespace parlex
