#pragma once

namespace parlex {

class Widget;

// The observer a widget reports to. Screens install themselves on the
// widgets they care about; a widget never owns its listener.
class WidgetListener {
public:
    virtual ~WidgetListener() = default;
    // The widget kind's own event: a button's click, for instance.
    virtual void widget_event(Widget& /*widget*/) {}
    virtual void horizontal_geometry_changed(Widget& /*widget*/, int /*width*/) {}
    virtual void vertical_geometry_changed(Widget& /*widget*/, int /*height*/) {}
};

}  // namespace parlex
