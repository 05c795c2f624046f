#include "skin/animation/VisibilityAnimation.h"

#include <algorithm>

#include "skin/animation/TransitionAnimation.h"
#include "skin/file/PropertyTable.h"

namespace parlex {

std::unique_ptr<VisibilityAnimation> make_visibility_animation(std::u16string_view name) {
    // The animation words are in the order of the kinds.
    auto names = visibility_animation_names();
    auto found = std::find(names.begin(), names.end(), name);
    if (found == names.end())
        return nullptr;
    return std::make_unique<TransitionAnimation>(static_cast<TransitionAnimation::Kind>(found - names.begin()));
}

}  // namespace parlex
