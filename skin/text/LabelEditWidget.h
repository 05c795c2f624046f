#pragma once

#include "skin/tree/Widget.h"
#include "skin/tree/WidgetListener.h"

namespace parlex {

class EditWidget;
class TextWidget;

// An edit paired with a text label. The label is the edit's hint: it shows
// while the edit is empty and steps aside once something is typed. The
// edit's changes reach this widget's own listener.
class LabelEditWidget : public Widget, public WidgetListener {
public:
    explicit LabelEditWidget(Widget* parent) : Widget(parent) {}

    // Throws vessik::NodeNotFound when "#edit" or "#text" is missing.
    void load(const Properties& properties, SkinElement element) override;

    EditWidget& edit() const { return *m_edit; }
    TextWidget& label() const { return *m_label; }

    // The edit's text changed.
    void widget_event(Widget& widget) override;

private:
    void show_label_when_empty();

    EditWidget* m_edit = nullptr;
    TextWidget* m_label = nullptr;
};

}  // namespace parlex
