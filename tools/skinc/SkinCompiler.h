#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "tools/skinc/SkinSource.h"

namespace parlex::skinc {

struct CompileOptions {
    std::filesystem::path source;
    std::filesystem::path output;  // the skin file; bitmaps go beside it
    int scale = 1;                 // 2 makes the bitmaps for 192-dpi screens
};

// A bitmap made from art, ready to be written as "<name>.bmp".
struct ConvertedPicture {
    std::string file_name;
    std::vector<std::uint8_t> bytes;
};

struct CompiledSkin {
    std::vector<std::uint8_t> skin;
    std::vector<ConvertedPicture> pictures;
    std::vector<PictureDeclaration> without_art;  // their bitmaps come from elsewhere
};

// The level each declared picture is drawn with: the mode level of the
// "alpha" of the elements that use it, or opaque_copy_level. Fails when one
// picture is used at levels that need different pixels.
SourceResult<std::vector<int>> picture_levels(const SkinSource& source);

// Parses the source text and makes the skin file and its bitmaps in memory;
// art paths are relative to the source's folder.
SourceResult<CompiledSkin> compile_skin(std::string_view text, const CompileOptions& options);

// What a successful compilation wants the designer to know: pictures
// without art whose bitmap is not beside the skin (the skin does not load
// until it is).
struct CompileReport {
    std::vector<SourceError> warnings;
};

// Reads the source, compiles it and writes the skin and bitmaps, each file
// first under a temporary name and then renamed, so a failure never leaves
// half a file.
SourceResult<CompileReport> compile_skin_file(const CompileOptions& options);

}  // namespace parlex::skinc
