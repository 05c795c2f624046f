#pragma once

namespace parlex {

// Told which letter of a ruler the stylus is on.
class RulerListener {
public:
    virtual ~RulerListener() = default;
    // While pressed: on the press and on every move; then once released.
    virtual void letter_pressed(char16_t letter, bool pressed) = 0;
};

}  // namespace parlex
