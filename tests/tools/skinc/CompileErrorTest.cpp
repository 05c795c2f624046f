// Mistakes in a skin source stop the real program with the place of the
// mistake as FILE:LINE:COLUMN, a non-zero exit and no skin file written.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>
#include <vector>

#include "tests/support/TestDevice.h"
#include "tests/tools/skinc/SkincTestFiles.h"

namespace parlex {
namespace {

using testing::ProgramRun;
using testing::TemporaryFolder;
using testing::run_skinc;

// Returns `text` joined `count` times, and an empty string when `count` is zero or negative; the
// table uses it for deep nesting and for oversized records.
std::string repeated(const std::string& text, int count) {
    std::string out;
    for (int i = 0; i < count; ++i)
        out += text;
    return out;
}

std::string many_pictures(int count) {
    std::string out;
    for (int i = 0; i < count; ++i)
        out += "picture p" + std::to_string(i) + "\n";
    return out;
}

// One table row; `name` becomes the suffix of the test name, so it must be unique and made only of
// letters, digits and underscores.
struct ErrorCase {
    const char* name;
    std::string source;
    const char* place;    // "LINE:COLUMN"
    const char* message;  // a part of the message
};

// Built once on first call and returned by reference for `ValuesIn`. Places count columns from 1:
// in `A { design_size = "big" }` the opening quote is column 19, and in the nesting case the k-th
// brace is at column 3 + 2(k - 1), so 1:131 is the 65th brace, the first beyond a depth of 64.
const std::vector<ErrorCase>& error_cases() {
    static const std::vector<ErrorCase> cases = {
        {"unknown_property", "FormMain {\n  colour = #ffffff\n}\n", "2:3", "unknown property 'colour'"},
        {"point_given_a_string", "A { design_size = \"big\" }", "1:19", "takes a point"},
        {"integer_given_a_colour", "A { cache = #000000 }", "1:13", "takes an integer"},
        {"colour_given_a_number", "A { color = 255 }", "1:13", "takes a colour"},
        {"font_given_a_word", "A { font = bold }", "1:12", "takes a font"},
        {"picture_given_a_number", "A { src = 3 }", "1:11", "takes a picture"},
        {"duplicate_property", "A {\n  id = a\n  id = b\n}", "3:3", "duplicate property 'id' (first at 2:3)"},
        {"type_twice", "A: node {\n  type = text\n}", "2:3", "duplicate property 'type' (first at 1:4)"},
        {"duplicate_element", "A { }\nB { }\nA { }", "3:1", "duplicate element 'A' (first at 1:1)"},
        {"duplicate_picture", "picture p\npicture p", "2:9", "duplicate picture 'p'"},
        // The reader refuses such names, so a skin holding one could never load.
        {"picture_name_with_a_slash", "picture \"a/*b\"", "1:9", "plain file name"},
        {"picture_name_of_dots", "picture \"..\"", "1:9", "plain file name"},
        {"picture_name_with_a_percent_sign", "picture \"%app_path%\"", "1:9", "plain file name"},
        {"point_beyond_16_bits", "A { design_size = 10 32768 }", "1:22", "out of range"},
        {"negative_point_beyond_16_bits", "A { border_min = -32769 0 }", "1:18", "out of range"},
        {"integer_beyond_32_bits", "A { cache = 2147483648 }", "1:13", "out of range"},
        {"guide_beyond_16_bits", "picture p\nA { src = p (0 0) (1 1) (2 2) (65536 3) }", "2:32", "out of range"},
        {"guides_going_back", "picture p\nA { src = p (0 0) (4 4) (3 5) (8 8) }", "2:25", "must not go back"},
        {"flag_beyond_8_bits", "picture p\nA { src = p (0 0) (0 0) (1 1) (1 1) flag 256 }", "2:42", "out of range"},
        {"picture_not_declared", "A { src = p (0 0) (0 0) (1 1) (1 1) }", "1:11", "picture 'p' is not declared"},
        {"too_many_pictures", many_pictures(257), "257:9", "more than 256 pictures"},
        {"unknown_anchor", "A { anchor_x = MINSIDE }", "1:16", "does not take 'MINSIDE'"},
        {"unknown_widget_type", "A: panel { }", "1:4", "unknown widget type 'panel'"},
        {"unknown_child_type", "A {\n  lable { }\n}", "2:3", "unknown widget type 'lable'"},
        {"unknown_key", "A: button { bind_key = Return }", "1:24", "does not take 'Return'"},
        {"short_colour", "A { color = #12345 }", "1:13", "#rrggbb"},
        {"open_string", "A { text = \"open\n}", "1:12", "string is not closed"},
        {"open_comment", "A { }\n/* never closed", "2:1", "comment is not closed"},
        {"open_element", "A: node {\n  id = a\n", "1:1", "element is not closed"},
        {"text_outside_quotes", "A { text = Привет }", "1:12", "must be ASCII"},
        {"nul_in_string", "A { text = \"a\\u0000\" }", "1:14", "U+0000"},
        {"top_level_type_without_colon", "A node { }", "1:3", "expected ':'"},
        {"nested_too_deep", "A " + repeated("{ ", 70) + repeated("} ", 70), "1:131", "nest deeper than 64"},
        {"record_over_64_kib", "A: node {\n" + repeated("{ }\n", 16400) + "}", "1:1", "at most 65535"},
    };
    return cases;
}

// Empty fixture that only carries the `ErrorCase` parameter.
class CompileError : public ::testing::TestWithParam<ErrorCase> {};

// Each case runs the program in a fresh folder, so no skin from an earlier case can be mistaken
// for one written now.
TEST_P(CompileError, StopsWithThePlaceAndWritesNothing) {
    const ErrorCase& error = GetParam();
    TemporaryFolder folder;
    std::filesystem::path source = folder.write("a.src", error.source);
    ProgramRun run = run_skinc(folder, {"compile", source.string(), "-o", (folder / "a.skin").string()});
    // Status 1 marks a mistake in the source, apart from status 2, which
    // `MisusedCommandLineExitsWithUsageStatus` expects for a misused command line.
    EXPECT_EQ(run.status, 1);
    // The expected prefix is the source path, the place and a colon with a blank, for example
    // ".../a.src:2:3: ".
    std::string place = source.string() + ":" + error.place + ": ";
    // `rfind(place, 0) == 0` is a starts-with test: the report must open with the place, not only
    // contain it.
    EXPECT_EQ(run.errors.rfind(place, 0), 0u) << run.errors;
    // The message is matched anywhere in the output, so the table gives only a part of it.
    EXPECT_NE(run.errors.find(error.message), std::string::npos) << run.errors;
    // The output path is checked after the failure, so even a partly written skin would fail the
    // case.
    EXPECT_FALSE(std::filesystem::exists(folder / "a.skin"));
}

// The name generator turns each row's `name` into the instance name shown in test output.
INSTANTIATE_TEST_SUITE_P(Table, CompileError, ::testing::ValuesIn(error_cases()),
                         [](const auto& info) { return std::string(info.param.name); });

// The misuses are no words, an unknown command, `compile` without `-o`, an unknown option and
// `dump` without a file. `a.src` never exists, yet status 2 is expected, so the command line must
// be judged before any input is read.
TEST(CompileUsage, MisusedCommandLineExitsWithUsageStatus) {
    TemporaryFolder folder;
    const std::vector<std::vector<std::string>> misuses = {
        {}, {"build", "a.src"}, {"compile", "a.src"}, {"compile", "a.src", "-o", "a.skin", "--scale", "3"}, {"dump"}};
    for (const auto& words : misuses) {
        ProgramRun run = run_skinc(folder, words);
        EXPECT_EQ(run.status, 2) << ::testing::PrintToString(words);
        EXPECT_NE(run.errors.find("usage: parlex-skinc"), std::string::npos);
    }
}

// `logo` has neither art nor a bitmap and draws a warning at 1:9. `there` has no art either, but
// `there.bmp` exists, so it draws nothing; the whole error output must equal that one warning
// line.
TEST(CompileUsage, PictureWithoutArtOrBitmapIsOnlyWarnedAbout) {
    TemporaryFolder folder;
    std::filesystem::path source = folder.write("a.src", "picture logo\npicture there\n");
    // The bitmap's content is not a real image; only its presence beside the source is needed
    // here.
    folder.write("there.bmp", "made by another step");
    ProgramRun run = run_skinc(folder, {"compile", source.string(), "-o", (folder / "a.skin").string()});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.errors, source.string() + ":1:9: warning: picture 'logo' has no art and there is no logo.bmp beside the skin\n");
    EXPECT_TRUE(std::filesystem::exists(folder / "a.skin"));
}

TEST(CompileUsage, DumpRefusesFilesThatAreNoSkinOrDamaged) {
    TemporaryFolder folder;
    // The 80 extra characters make the file longer than a header, so the refusal must come from
    // its content and not from its length.
    std::filesystem::path text = folder.write("text.skin", "not a skin at all, but longer than a header " + repeated("x", 80));
    ProgramRun run = run_skinc(folder, {"dump", text.string()});
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.errors.find("is not a skin file"), std::string::npos) << run.errors;
}

// Inputs are read only from regular files: a FIFO would block the read and
// a device would never end.
TEST(CompileUsage, InputsThatAreNoRegularFilesAreRefused) {
    TemporaryFolder folder;
    const std::filesystem::path fifo = folder / "fifo";
    // `ASSERT` stops the test when FIFOs cannot be made, instead of reporting wrong refusals.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // A FIFO named as art checks an input reached through the source, not only one given on the
    // command line.
    ASSERT_EQ(mkfifo((folder / "art.png").c_str(), 0600), 0);
    std::filesystem::path art_source = folder.write("art.src", "picture p = \"art.png\"\n");
    const std::string skin = (folder / "a.skin").string();
    struct Case {
        std::vector<std::string> words;
        std::string refused;  // the input named in the error
    };
    // Covers a FIFO and a character device given to `compile`, a FIFO reached as art, and FIFOs
    // given to `dump` and `render`.
    const Case cases[] = {
        {{"compile", fifo.string(), "-o", skin}, fifo.string()},
        {{"compile", "/dev/zero", "-o", skin}, "/dev/zero"},
        {{"compile", art_source.string(), "-o", skin}, (folder / "art.png").string()},
        {{"dump", fifo.string()}, fifo.string()},
        {{"render", fifo.string(), "A", "--screen", "240x320@96"}, fifo.string()},
    };
    for (const Case& c : cases) {
        ProgramRun run = run_skinc(folder, c.words);
        EXPECT_EQ(run.status, 1) << ::testing::PrintToString(c.words);
        // The report must name the refused input itself, for example the art path and not the
        // source that names it.
        EXPECT_NE(run.errors.find(c.refused + ": cannot be read: not a regular file"), std::string::npos) << run.errors;
        EXPECT_FALSE(std::filesystem::exists(skin));
    }
}

}  // namespace
}  // namespace parlex
