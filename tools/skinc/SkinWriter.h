#pragma once

#include <cstdint>
#include <vector>

#include "tools/skinc/SkinSource.h"

namespace parlex::skinc {

// Lays a checked source out as a binary skin file: the header, the names
// of the properties (each once, first, so they lie in the first 64 KiB),
// the names of the top-level elements, the string table (pictures in
// declaration order, then fonts and plain strings in the order the records
// first use them), and the records: each top-level element's name-tree
// entry in name order, followed by its own record and its descendants'
// records in depth-first order. The name tree is balanced. The same source
// always gives the same bytes, whatever order its top-level elements and
// properties are written in. Fails with the element's place when a record
// or the file outgrows what the format's offsets and indexes can hold.
SourceResult<std::vector<std::uint8_t>> write_skin(const SkinSource& source);

}  // namespace parlex::skinc
