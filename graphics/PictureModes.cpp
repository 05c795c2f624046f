#include "graphics/PictureModes.h"

#include <algorithm>

namespace parlex {

int mode_level_for_alpha(int alpha) { return alpha < 0 ? 0 : std::min(alpha / 64, 4); }

const DrawMode& mode_for_level(int level) {
    // The modes carry no state, so one instance of each serves every widget.
    static const KeyMode key;
    static const TranslucentQuarterMode quarter;
    static const TranslucentHalfMode half;
    static const TranslucentThreeQuarterMode three_quarters;
    static const SolidOnlyMode solid;
    switch (std::clamp(level, 0, 4)) {
    case 0: return key;
    case 1: return quarter;
    case 2: return half;
    case 3: return three_quarters;
    default: return solid;
    }
}

const DrawMode& mode_for_alpha(int alpha) { return mode_for_level(mode_level_for_alpha(alpha)); }

}  // namespace parlex
