#pragma once

#include <string>
#include <vector>

#include "skin/forms/MenuEntry.h"

namespace parlex {

// The screen a menu belongs to. The menu asks it for the entries under a
// name when it opens and after every pick; the owner carries out the
// command the name stands for and answers with the next list, or with
// none to close the menu.
class MenuOwner {
public:
    virtual ~MenuOwner() = default;
    virtual void on_menu(const std::u16string& command, std::u16string& text, std::vector<MenuEntry>& items) = 0;
};

}  // namespace parlex
