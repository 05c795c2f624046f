#pragma once

#include "runtime/KeyCode.h"

namespace parlex {

// Back closes a form, as its close button does: the press runs `close`,
// and the press and the release are both taken, so that no form beneath
// sees either. False, and nothing done, for every other key.
template <typename Close>
bool close_on_back(const KeyEvent& event, Close&& close) {
    if (event.key != KeyCode::Backspace)
        return false;
    if (event.down)
        close();
    return true;
}

}  // namespace parlex
