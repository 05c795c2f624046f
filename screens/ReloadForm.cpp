/*
 * Ticks the base form first, then makes every skin listener bind again inside with_skin, and only
 * afterwards removes itself from the stack.
 */
#include "screens/ReloadForm.h"

#include "screens/SkinFailure.h"
#include "skin/file/Properties.h"
#include "skin/forms/FormStack.h"

namespace parlex {

void ReloadForm::tick(double elapsed_seconds) {
    Form::tick(elapsed_seconds);
    with_skin(m_properties, [this] { m_properties.send_reload_skin(); });
    forms().close_form(*this);
}

}  // namespace parlex
