/*
 * Binds the splash form to its skin element, binds again on each skin reload it listens for from
 * construction to destruction, and drives its progress child from the load fraction.
 */
#include "screens/FormSplash.h"

#include <algorithm>

#include "skin/file/Properties.h"
#include "skin/tree/RequiredChild.h"

namespace parlex {

FormSplash::FormSplash(FormStack& forms, Properties& properties) : Form(forms), m_properties(properties) {
    reload_skin(properties);
    properties.add_listener(this);
}

FormSplash::~FormSplash() { m_properties.remove_listener(this); }

void FormSplash::reload_skin(Properties& properties) {
    m_progress = nullptr;
    bind_required(properties, u"FormSplash");
    // A "progress" of another kind cannot show the load: as good as none.
    m_progress = &required_child<ProgressWidget>(*this, u"progress");
    m_progress->set_listener(nullptr);
}

bool FormSplash::set_progress(double fraction) {
    // Clamped first, so 1.3 shows as 1.0, and a repeat of the shown value returns false without a
    // redraw.
    fraction = std::clamp(fraction, 0.0, 1.0);
    if (fraction == m_progress->fraction())
        return false;
    m_progress->set_fraction(fraction);
    m_progress->mark_measure_stale();
    m_progress->mark_redraw();
    return true;
}

}  // namespace parlex
