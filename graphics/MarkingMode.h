#pragma once

#include "graphics/DrawMode.h"
#include "graphics/PixelRules.h"

namespace parlex {

// The copy that brings drawn text back from its scratch surface: every pixel
// the text changed gets the solid bit, so text stays solid under the
// picture modes, while untouched pixels keep their value exactly.
using MarkingMode = RuleDrawMode<MarkingRule>;

}  // namespace parlex
