#pragma once

#include <string>

#include "skin/file/SkinFile.h"

namespace parlex::skinc {

// Writes a checked skin file as a skin source: the pictures as declarations
// without art (their bitmaps are already beside the skin), then the
// top-level elements in name order with their properties in record order
// and their children in file order. A skin this compiler made compiles
// back from the text to the same bytes.
std::string dump_skin(const SkinFile& file);

}  // namespace parlex::skinc
