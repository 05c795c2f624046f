/*
 * Shows one named skin element as a form, binds it again on each reload, and hands keys to its
 * widgets depth first.
 */
#include "tools/skinc/ElementForm.h"

namespace parlex::skinc {

ElementForm::ElementForm(FormStack& forms, const Properties& properties, std::u16string element)
    : Form(forms), m_element(std::move(element)) {
    bind_required(properties, m_element);
}

void ElementForm::reload_skin(Properties& properties) { bind_required(properties, m_element); }

namespace {

bool offer_key(const Widget& parent, const KeyEvent& event) {
    // A child is asked before its own children, and the first widget to accept ends the search.
    for (Widget* child : parent.children())
        if (child->key_event(event) || offer_key(*child, event))
            return true;
    return false;
}

}  // namespace

bool ElementForm::key_event(const KeyEvent& event) { return offer_key(*this, event); }

}  // namespace parlex::skinc
