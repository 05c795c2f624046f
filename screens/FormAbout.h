#pragma once

#include <string>

#include "screens/ScreenContext.h"
#include "skin/forms/Form.h"
#include "skin/widgets/ButtonListener.h"

namespace parlex {

// The About screen: the skin element "FormAbout" with the program's name
// ("name"), its version ("version") and "btnClose". The back key closes it
// too. Bound by the main screen, whose skin it shares.
class FormAbout final : public Form, public ButtonListener {
public:
    FormAbout(const ScreenContext& context, std::u16string version)
        : Form(context.forms), m_services(context.services), m_version(std::move(version)) {}

    // Throws vessik::NodeNotFoundInSkin or NodeNotFound when the skin lacks
    // the element or one of its widgets.
    void reload_skin(Properties& properties) override;
    bool key_event(const KeyEvent& event) override;
    void clicked(ButtonWidget& button, Point point) override;

    const std::u16string& version() const { return m_version; }

private:
    void close();

    ScreenServices& m_services;
    std::u16string m_version;
};

}  // namespace parlex
