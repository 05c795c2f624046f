// parlex-skinc: compiles a skin from its text source and art into the
// binary skin file and its 16-bit bitmaps, and dumps a binary skin back to
// a source.

#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "platform/PngWriter.h"
#include "platform/ScreenProfile.h"
#include "skin/file/SkinFile.h"
#include "tools/skinc/SkinCompiler.h"
#include "tools/skinc/SkinDumper.h"
#include "tools/skinc/SkinStage.h"
#include "tools/skinc/ToolFiles.h"

namespace {

// A failure of the work itself ends with 1; a bad command line ends with 2, returned through
// usage.
constexpr int exit_failure = 1;
constexpr int exit_usage = 2;

// Printed to stdout with exit 0 for help, and to stderr after the problem for any command-line
// error.
const char* const usage_text =
    "usage: parlex-skinc compile SOURCE -o OUT.skin [--scale 2]\n"
    "       parlex-skinc dump SKIN\n"
    "       parlex-skinc render SKIN ELEMENT --screen 240x320@96 [-o OUT.png] [--landscape]\n"
    "\n"
    "compile  makes OUT.skin from a skin source and writes the bitmaps of the\n"
    "         pictures made from art beside it; --scale 2 makes the bitmaps at\n"
    "         twice the size, for 192-dpi screens (the skin file is the same).\n"
    "dump     prints a skin file as a source that compiles back to it.\n"
    "render   shows ELEMENT of SKIN as a form on a screen of that profile (the\n"
    "         bitmaps for its density beside the skin) and writes the frame as a\n"
    "         PNG, ELEMENT.png unless -o names it; --landscape turns the screen.\n"
    "Errors are printed as FILE:LINE:COLUMN: message. See docs/skin-source.md.\n";

// Returns the usage exit code so each caller can hand back its result in one statement.
int usage(const std::string& problem) {
    std::cerr << "parlex-skinc: " << problem << "\n" << usage_text;
    return exit_usage;
}

// Options may come in any order; the first operand is the source and a second one is refused, and
// both the source and -o are required before compiling starts.
int run_compile(const std::vector<std::string>& args) {
    parlex::skinc::CompileOptions options;
    std::string source;
    std::string output;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // Checked before args[++i] reads the value, so a trailing option cannot index past the
        // end: for args {"-o"}, i is 0 and 1 >= 1 gives a usage error.
        if ((arg == "-o" || arg == "--scale") && i + 1 >= args.size())
            return usage(arg + " needs a value");
        if (arg == "-o") {
            output = args[++i];
        } else if (arg == "--scale") {
            const std::string& scale = args[++i];
            if (scale != "1" && scale != "2")
                return usage("--scale takes 1 or 2");
            // Only the exact strings "1" and "2" pass, so "2.0" or "02" is refused above rather
            // than read as a number.
            options.scale = scale == "2" ? 2 : 1;
        } else if (!arg.empty() && arg[0] == '-') {
            return usage("unknown option " + arg);
        } else if (source.empty()) {
            source = arg;
        } else {
            return usage("one source only");
        }
    }
    if (source.empty() || output.empty())
        return usage("compile needs SOURCE and -o OUT.skin");
    options.source = source;
    options.output = output;
    auto compiled = parlex::skinc::compile_skin_file(options);
    if (!compiled) {
        std::cerr << compiled.error().text() << "\n";
        return exit_failure;
    }
    // Warnings reach stderr only when compiling succeeds; a failure prints its one error and
    // nothing else.
    for (const auto& warning : compiled->warnings)
        std::cerr << warning.text() << "\n";
    return 0;
}

int run_dump(const std::vector<std::string>& args) {
    if (args.size() != 1)
        return usage("dump needs one SKIN");
    const std::string& path = args[0];
    // The size cap refuses a file far larger than any skin before it is loaded into memory.
    auto bytes = parlex::skinc::read_host_file(path, parlex::skinc::max_skin_file_size);
    if (!bytes) {
        std::cerr << "parlex-skinc: " << bytes.error() << "\n";
        return exit_failure;
    }
    parlex::SkinFile file(std::move(*bytes));
    // Checked before valid() so a file that is not a skin at all gets a different message from a
    // skin that is damaged.
    if (file.status() == parlex::SkinFile::Status::NotASkin) {
        std::cerr << "parlex-skinc: " << path << " is not a skin file\n";
        return exit_failure;
    }
    if (!file.valid()) {
        std::cerr << "parlex-skinc: " << path << " is damaged: " << file.problem() << "\n";
        return exit_failure;
    }
    std::cout << parlex::skinc::dump_skin(file);
    // Flushing before the stream check makes a failed write of the dump, such as a full disk, end
    // with the failure code.
    std::cout.flush();
    return std::cout ? 0 : exit_failure;
}

// Takes exactly two operands, SKIN then ELEMENT, plus a required --screen; a repeated -o or
// --screen keeps the last value.
int run_render(const std::vector<std::string>& args) {
    std::vector<std::string> operands;
    std::string output;
    std::optional<parlex::platform::ScreenProfile> screen;
    bool landscape = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if ((arg == "-o" || arg == "--screen") && i + 1 >= args.size())
            return usage(arg + " needs a value");
        if (arg == "-o") {
            output = args[++i];
        } else if (arg == "--screen") {
            screen = parlex::platform::ScreenProfile::parse(args[++i]);
            if (!screen)
                return usage("--screen takes a profile such as 240x320@96");
        } else if (arg == "--landscape") {
            landscape = true;
        } else if (!arg.empty() && arg[0] == '-') {
            return usage("unknown option " + arg);
        } else {
            operands.push_back(arg);
        }
    }
    if (operands.size() != 2 || !screen)
        return usage("render needs SKIN, ELEMENT and --screen");
    // The default file lands in the current directory: ELEMENT "main" writes "main.png".
    if (output.empty())
        output = operands[1] + ".png";
    // Applied after all arguments are read, so --landscape works whether it comes before or after
    // --screen.
    if (landscape)
        screen->orientation = 1;
    auto stage = parlex::skinc::SkinStage::open(operands[0], *screen);
    if (!stage) {
        std::cerr << "parlex-skinc: " << stage.error() << "\n";
        return exit_failure;
    }
    if (auto shown = (*stage)->show(operands[1]); !shown) {
        std::cerr << "parlex-skinc: " << shown.error() << "\n";
        return exit_failure;
    }
    // Popups and transitions settle before the frame is taken.
    (*stage)->settle();
    // The PNG holds the stage's screen after showing the element and settling it.
    if (!parlex::platform::write_png((*stage)->screen(), output)) {
        std::cerr << "parlex-skinc: cannot write " << output << "\n";
        return exit_failure;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    // Drops argv[0] so that args starts with the command word.
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty())
        return usage("a command is needed");
    std::string command = args.front();
    args.erase(args.begin());
    // Help is the only path that prints the usage to stdout and exits 0.
    if (command == "--help" || command == "-h" || command == "help") {
        std::cout << usage_text;
        return 0;
    }
    if (command == "compile")
        return run_compile(args);
    if (command == "dump")
        return run_dump(args);
    if (command == "render")
        return run_render(args);
    return usage("unknown command " + command);
}
