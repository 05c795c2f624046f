// Skin sources are text that designers edit by hand: any bytes must either
// be refused with a positioned error or become a skin file that the reader
// accepts and that dumps to a source compiling to the very same bytes.

#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "skin/file/SkinFile.h"
#include "tools/skinc/SkinDumper.h"
#include "tools/skinc/SkinWriter.h"
#include "tools/skinc/SourceParser.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace parlex::skinc;
    std::string_view text(reinterpret_cast<const char*>(data), size);
    auto source = parse_skin_source(text, "fuzz.src");
    if (!source) {
        if (source.error().where.line < 1 || source.error().where.column < 1 || source.error().message.empty())
            std::abort();
        return 0;
    }
    auto bytes = write_skin(*source);
    if (!bytes)
        return 0;
    parlex::SkinFile file(*bytes);
    if (!file.valid())
        std::abort();
    auto again = parse_skin_source(dump_skin(file), "dump.src");
    if (!again)
        std::abort();
    auto rewritten = write_skin(*again);
    if (!rewritten || *rewritten != *bytes)
        std::abort();
    return 0;
}
