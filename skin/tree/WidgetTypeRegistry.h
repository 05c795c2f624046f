#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>

namespace parlex {

class Widget;

// Makes a new widget of one kind attached to the parent (which owns it).
using WidgetFactory = std::function<Widget*(Widget& parent)>;

// Widget kinds by the type name a skin element gives; its order is the
// name order. The kinds skins name are the framework's own, a constant
// table (framework_widget_types in WidgetTypes.h).
class WidgetTypeRegistry {
public:
    // Throws vessik::NodeAlreadyRegistered for a name registered before.
    void register_type(std::u16string_view type_name, WidgetFactory factory);
    // A new widget of the kind under the parent; throws
    // vessik::NodeNotRegistered for a name nobody registered.
    Widget* create(std::u16string_view type_name, Widget& parent) const;
    bool contains(std::u16string_view type_name) const;
    // Forgets the kind; false when it was not registered.
    bool unregister_type(std::u16string_view type_name);

private:
    std::map<std::u16string, WidgetFactory, std::less<>> m_factories;
};

// The factory of a kind constructed from its parent alone.
template <typename Kind>
WidgetFactory widget_factory() {
    return [](Widget& parent) -> Widget* { return new Kind(&parent); };
}

}  // namespace parlex
