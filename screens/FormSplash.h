#pragma once

#include "skin/forms/Form.h"
#include "skin/widgets/ProgressWidget.h"

namespace parlex {

// The splash shown while the chats load: the skin element "FormSplash" of
// the splash skin, with its "progress" line.
class FormSplash final : public Form {
public:
    // Binds at once; throws vessik::NodeNotFoundInSkin or NodeNotFound when
    // the skin lacks the element or its "progress" widget.
    FormSplash(FormStack& forms, Properties& properties);
    ~FormSplash() override;

    void reload_skin(Properties& properties) override;
    // Moves the line; true when the shown value changed.
    bool set_progress(double fraction);
    ProgressWidget& progress() const { return *m_progress; }

private:
    Properties& m_properties;
    ProgressWidget* m_progress = nullptr;  // a child
};

}  // namespace parlex
