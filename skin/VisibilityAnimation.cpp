#include "skin/VisibilityAnimation.h"

namespace parlex {

// No transition kind is built yet, so every name stands for none and widgets
// appear and disappear at once.
std::unique_ptr<VisibilityAnimation> make_visibility_animation(std::u16string_view) { return nullptr; }

}  // namespace parlex
