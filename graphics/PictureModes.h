#pragma once

#include "graphics/DrawMode.h"
#include "graphics/PixelRules.h"

namespace parlex {

// The per-pixel modes a widget picks for its pictures from a skin alpha value.
using KeyMode = RuleDrawMode<KeyRule>;
using TranslucentQuarterMode = RuleDrawMode<TranslucentRule<1>>;
using TranslucentHalfMode = RuleDrawMode<TranslucentRule<2>>;
using TranslucentThreeQuarterMode = RuleDrawMode<TranslucentRule<3>>;
using SolidOnlyMode = RuleDrawMode<SolidOnlyRule>;

// The mode level of an alpha value: a / 64 within 0-4, negative values giving 0.
int mode_level_for_alpha(int alpha);
// The shared mode of an alpha value: key, 1/4, 1/2, 3/4 translucent, solid only.
const DrawMode& mode_for_alpha(int alpha);
const DrawMode& mode_for_level(int level);

}  // namespace parlex
