#pragma once

#include <string>

#include "skin/file/Properties.h"

namespace parlex::test {

// A skin the build compiled from tests/skin/skins with the real compiler,
// loaded once per test program for a 96-dpi screen through Properties.
// `host_path` is where the build wrote it.
const Properties& compiled_skin(const std::string& host_path);

}  // namespace parlex::test
