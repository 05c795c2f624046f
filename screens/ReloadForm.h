#pragma once

#include "skin/forms/Form.h"

namespace parlex {

// Shown for one frame after the language changed: its tick tells every
// screen of the skin to bind again (and so take the new texts), then it
// closes itself. The reload thus runs on the next frame, outside the menu
// command that loaded the language.
class ReloadForm final : public Form {
public:
    ReloadForm(FormStack& forms, Properties& properties) : Form(forms), m_properties(properties) {}

    void reload_skin(Properties&) override {}
    // Throws SkinFailure when a screen finds the skin lacking.
    void tick(double elapsed_seconds) override;

private:
    Properties& m_properties;
};

}  // namespace parlex
