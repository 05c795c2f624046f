/*
 * Checks a rendered frame against a reference PNG for a test assertion. matches writes the frame
 * to NAME.actual.png and reads it back through as_png, so both sides are compared as decoded PNG
 * pixels. With PARLEX_ACCEPT_REFS=1 it copies that file over the reference instead of comparing.
 * Otherwise it fails on a missing or unreadable reference, on a size mismatch or on any differing
 * RGBA pixel, and writes NAME.diff.png from difference in the last two cases. The actual file is
 * removed on a match or an acceptance and kept on every failure.
 */
#include "tests/skin/scenario/ReferenceFrames.h"

#include <algorithm>
#include <cstdlib>
#include <string_view>

#include "platform/PngReader.h"
#include "platform/PngWriter.h"

namespace parlex::test {

namespace {

// The pixels of a frame as a PNG reader sees them, by writing the frame
// the one way frames are written and reading it back.
platform::Expected<platform::RgbaImage> as_png(const platform::Surface& frame, const std::filesystem::path& path) {
    // The PNG written here is also the file that acceptance copies into the references folder.
    if (!platform::write_png(frame, path.string()))
        return platform::Failure{"cannot write " + path.string()};
    return platform::read_png(path);
}

// The actual frame greyed and lightened, with each differing pixel red,
// so a person sees at once where the frames part.
platform::RgbaImage difference(const platform::RgbaImage& actual, const platform::RgbaImage& reference) {
    platform::RgbaImage out = actual;
    for (int y = 0; y < actual.height; ++y)
        for (int x = 0; x < actual.width; ++x) {
            // Offset of (x, y) in the RGBA buffer: at x=2, y=1 in a 6-wide image it is (1*6+2)*4 =
            // 32.
            std::uint8_t* pixel = out.pixels.data() + (static_cast<std::size_t>(y) * actual.width + x) * 4;
            const std::uint8_t* a = actual.at(x, y);
            // Pixels outside a smaller reference count as differing, so a size mismatch still
            // yields a diff image.
            bool same = x < reference.width && y < reference.height && std::equal(a, a + 4, reference.at(x, y));
            // Maps the RGB sum 0..765 to 192..255: black gives 192 and white 192+63 = 255, so
            // matching pixels stay light behind the red.
            auto grey = static_cast<std::uint8_t>(192 + (a[0] + a[1] + a[2]) / 12);
            pixel[0] = same ? grey : 255;
            pixel[1] = same ? grey : 0;
            pixel[2] = same ? grey : 0;
            pixel[3] = 255;
        }
    return out;
}

// Counts pixels whose four RGBA bytes differ; it reads the reference at the actual's coordinates,
// so matches calls it only after the sizes were found equal.
int differing_pixels(const platform::RgbaImage& actual, const platform::RgbaImage& reference) {
    int count = 0;
    for (int y = 0; y < actual.height; ++y)
        for (int x = 0; x < actual.width; ++x)
            count += !std::equal(actual.at(x, y), actual.at(x, y) + 4, reference.at(x, y));
    return count;
}

}  // namespace

ReferenceFrames::ReferenceFrames(std::filesystem::path references, std::filesystem::path output)
    : m_references(std::move(references)), m_output(std::move(output)) {}

ReferenceFrames ReferenceFrames::of_build() { return ReferenceFrames(PARLEX_SCENARIO_REFS, PARLEX_SCENARIO_OUT); }

bool ReferenceFrames::accepting() {
    const char* value = std::getenv("PARLEX_ACCEPT_REFS");
    // Only the exact value "1" accepts; "0", "true" or an empty value do not.
    return value && std::string_view(value) == "1";
}

::testing::AssertionResult ReferenceFrames::matches(const platform::Surface& frame, const std::string& name) const {
    std::error_code error;
    std::filesystem::create_directories(m_output, error);
    std::filesystem::path reference = m_references / (name + ".png");
    std::filesystem::path actual_path = m_output / (name + ".actual.png");
    std::filesystem::path diff_path = m_output / (name + ".diff.png");
    // A diff left by an earlier run would otherwise sit beside a frame it does not describe.
    std::filesystem::remove(diff_path, error);
    auto actual = as_png(frame, actual_path);
    if (!actual)
        return ::testing::AssertionFailure() << actual.error();
    if (accepting()) {
        std::filesystem::create_directories(m_references, error);
        // The reference gets the bytes just written, which are the ones that were read back as
        // actual.
        std::filesystem::copy_file(actual_path, reference, std::filesystem::copy_options::overwrite_existing, error);
        if (error)
            return ::testing::AssertionFailure() << "cannot accept " << reference << ": " << error.message();
        std::filesystem::remove(actual_path, error);
        return ::testing::AssertionSuccess() << "accepted " << reference << " (look at it before committing)";
    }
    if (!std::filesystem::exists(reference))
        return ::testing::AssertionFailure() << "no reference " << reference << "; the frame is in " << actual_path
                                             << " (accept it with PARLEX_ACCEPT_REFS=1 after looking at it)";
    auto expected = platform::read_png(reference);
    if (!expected)
        return ::testing::AssertionFailure() << "the reference cannot be read: " << expected.error();
    if (expected->width != actual->width || expected->height != actual->height) {
        platform::write_png(difference(*actual, *expected), diff_path);
        return ::testing::AssertionFailure() << "the frame is " << actual->width << "x" << actual->height
                                             << ", the reference " << expected->width << "x" << expected->height
                                             << "; see " << actual_path;
    }
    int differing = differing_pixels(*actual, *expected);
    if (differing == 0) {
        std::filesystem::remove(actual_path, error);
        return ::testing::AssertionSuccess();
    }
    platform::write_png(difference(*actual, *expected), diff_path);
    return ::testing::AssertionFailure() << differing << " pixels differ from " << reference << "; see "
                                         << actual_path << " and " << diff_path;
}

}  // namespace parlex::test
