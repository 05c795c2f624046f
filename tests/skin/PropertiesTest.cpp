/*
 * Tests Properties, the loaded form of a compiled skin. TestSkin descriptions are written as skin
 * files, with their bitmaps, into the test device's file system. They are loaded for a screen of a
 * given dpi and read back through typed getters that fall back to the caller's default. A 192-dpi
 * screen gives scale shift 1 and 191 gives 0; the shift doubles points, picture sizes and guides,
 * and sets font scale. Failed loads must leave the earlier skin and its listeners untouched, and
 * listeners hear only send_reload_skin, in the order they were added.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "graphics/OpaqueCopyMode.h"
#include "runtime/File.h"
#include "skin/file/Properties.h"
#include "testkit/TestSkinWriter.h"
#include "tests/graphics/TestDevice.h"

namespace parlex {
namespace {

using testkit::TestElement;
using testkit::TestSkin;

// A device-style path; write_device_file maps it onto a host folder.
const char16_t* const skin_folder = u"\\Temp\\skins";

// Writes bytes to a file of the device.
void write_device_file(std::u16string_view path, const std::vector<std::uint8_t>& bytes) {
    // Called for its side effect of setting up the test device before host_path_of maps the device
    // path onto the host file system.
    test::device();
    std::filesystem::path host = host_path_of(path, true);
    std::filesystem::create_directories(host.parent_path());
    std::ofstream(host, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
}

// A 16-bit bitmap of 4 x 2 pixels, top row first.
std::vector<std::uint8_t> bitmap_file() {
    // 54 header bytes (a 14-byte file header plus a 40-byte info header) and 4 x 2 pixels of 2
    // bytes each. Each row is 8 bytes, already a multiple of 4, so no padding is needed. All
    // pixels stay 0.
    std::vector<std::uint8_t> bytes(54 + 4 * 2 * 2, 0);
    bytes[0] = 'B';
    bytes[1] = 'M';
    // Standard BMP fields: file size at 2, pixel offset at 10, header size at 14, width at 18,
    // height at 22, planes at 26 and bits per pixel at 28. Compression at 30 stays 0.
    testkit::patch32(bytes, 2, static_cast<std::uint32_t>(bytes.size()));
    testkit::patch32(bytes, 10, 54);
    testkit::patch32(bytes, 14, 40);
    testkit::patch32(bytes, 18, 4);
    // A negative height marks rows stored top row first.
    testkit::patch32(bytes, 22, static_cast<std::uint32_t>(-2));
    testkit::patch16(bytes, 26, 1);
    testkit::patch16(bytes, 28, 16);
    return bytes;
}

// A skin of one element "Form" with every kind of property and two
// children, one picture "back" and two fonts.
TestSkin form_skin(std::int32_t marker = 1) {
    // String properties are indices into skin.strings: the child's id is 1, "child", and the
    // form's is 0, "form".
    TestElement child;
    child.strings = {{u"id", 1}};
    TestElement form;
    form.name = u"Form";
    form.integers = {{u"marker", marker}, {u"text", -5}, {u"text2", 7}};
    // "font" points to the full description; "small" is just "9", a size only.
    form.fonts = {{u"font", 0}, {u"small", 1}};
    form.points = {{u"design_size", {3, -2}}};
    form.strings = {{u"id", 0}};
    // Four guide points (0,0), (1,0), (3,1) and (4,2), then picture index 0 into skin.pictures
    // ("back") and flag 5.
    form.pictures = {{u"background", {{0, 0, 1, 0, 3, 1, 4, 2}, 0, 5}}};
    form.colours = {{u"color", {10, 20, 30}}};
    form.children = {child, child};
    TestSkin skin;
    skin.pictures = {u"back"};
    skin.fonts = {u"12 1 0 0 DejaVu Sans", u"9"};
    skin.strings = {u"form", u"child"};
    skin.elements = {form};
    return skin;
}

// Writes the skin and its bitmap to the device; returns the skin's path.
std::u16string install(const TestSkin& skin, const std::u16string& name = u"test.skin") {
    // Every install rewrites back.bmp, so each skin finds its picture beside it.
    write_device_file(std::u16string(skin_folder) + u"\\back.bmp", bitmap_file());
    std::u16string path = std::u16string(skin_folder) + u"\\" + name;
    write_device_file(path, testkit::write_test_skin(skin).bytes);
    return path;
}

ScreenInfo screen(int dpi) {
    ScreenInfo info;
    info.dpi = dpi;
    return info;
}

// Loading logs and reads files through the device, even when a test gives
// the bytes itself.
class PropertiesTest : public ::testing::Test {
protected:
    void SetUp() override { test::device(); }
};

class RecordingListener : public SkinListener {
public:
    // Keeps a reference to the caller's vector, which must outlive the listener; each reload
    // appends this listener's id, so the vector records the call order.
    explicit RecordingListener(std::vector<int>& calls, int id) : m_calls(calls), m_id(id) {}
    void reload_skin(Properties&) override { m_calls.push_back(m_id); }

private:
    std::vector<int>& m_calls;
    int m_id;
};

TEST_F(PropertiesTest, LoadsASkinFileAndLogsEachStep) {
    std::u16string path = install(form_skin());
    Properties properties;
    // Logging is on only around load_skin, so the text read covers this load.
    test::set_log(false);
    test::set_log(true);
    ASSERT_TRUE(properties.load_skin(path, screen(96)));
    std::string log = test::log_text();
    test::set_log(false);
    EXPECT_EQ(properties.skin_path(), path);
    EXPECT_EQ(properties.scale_shift(), 0);

    // Sizes of the skin's node structures, written to the log by the load; changing any node's
    // layout changes these lines.
    const std::string sizes =
        "sizeof(Node*4)=8\nsizeof(IntegerNode*4)=32\nsizeof(PointNode*4)=32\nsizeof(Node)=2\n"
        "sizeof(IntegerNode)=8\nIntegerNode::Size=8\nsizeof(PointNode)=8\nPointNode::Size=8\n"
        "sizeof(ColorNode)=8\nColorNode::Size=8\nsizeof(StringNode)=4\nStringNode::Size=4\n"
        "sizeof(PictureNode)=20\nPictureNode::Size=20\n";
    std::size_t at = 0;
    // Each part must be found after the end of the previous one, so the parts must appear in this
    // order. Text between them, such as the varying load times, is skipped.
    for (const std::string& part : {std::string("Properties::load_skin 1\n") + sizes,
                                    std::string("PropertiesImpl::PropertiesImpl picture load time="),
                                    std::string(" {back}\n"),
                                    std::string("PropertiesImpl::PropertiesImpl fonts create time="),
                                    std::string("Properties::load_skin 2\nProperties::load_skin 3\n")}) {
        std::size_t found = log.find(part, at);
        ASSERT_NE(found, std::string::npos) << part << "\nin:\n" << log;
        at = found + part.size();
    }
}

TEST_F(PropertiesTest, GettersReturnValuesOrTheCallersDefault) {
    Properties properties;
    ASSERT_TRUE(properties.load_skin(install(form_skin()), screen(96)));
    SkinElement form = properties.find_element(u"Form");
    ASSERT_TRUE(form);
    EXPECT_FALSE(properties.find_element(u"Missing"));

    EXPECT_EQ(properties.get_integer(form, u"text", 0), -5);
    EXPECT_EQ(properties.get_integer(form, u"text2", 0), 7);
    // "tex" is a prefix of "text" and still misses, because names match only as a whole.
    EXPECT_EQ(properties.get_integer(form, u"tex", 42), 42);
    EXPECT_EQ(properties.get_string(form, u"id", u""), u"form");
    EXPECT_EQ(properties.get_string(form, u"type", u"node"), u"node");
    Point point = properties.get_point(form, u"design_size", Point{});
    EXPECT_EQ(point.x, 3);
    EXPECT_EQ(point.y, -2);
    Rgba colour = properties.get_colour(form, u"color", Rgba{});
    // Packing red, green and blue into one number checks all three channels at once; a stored
    // colour comes back with alpha 255.
    EXPECT_EQ(colour.red + colour.green * 256 + colour.blue * 65536, 10 + 20 * 256 + 30 * 65536);
    EXPECT_EQ(colour.alpha, 255);
    // A missing colour returns the default whole, alpha 4 included.
    EXPECT_EQ(properties.get_colour(form, u"outside_color", Rgba{1, 2, 3, 4}).alpha, 4);

    std::shared_ptr<FontRep> font = properties.get_font(form, u"font", nullptr);
    ASSERT_TRUE(font);
    EXPECT_EQ(font->description(), (FontDesc{12, 1, true, false, false, u"DejaVu Sans"}));
    // A description of just "9" keeps the defaults for the other fields: flags false and the
    // Tahoma name.
    EXPECT_EQ(properties.get_font(form, u"small", nullptr)->description(),
              (FontDesc{9, 1, false, false, false, u"Tahoma"}));
    // A missing font hands back the same default pointer.
    EXPECT_EQ(properties.get_font(form, u"big", font), font);

    Picture picture = properties.get_picture(form, u"background", Picture{});
    ASSERT_TRUE(picture.bitmap);
    // At 96 dpi both the bitmap and the picture size are 4 x 2; guides[1] = (1,0) and guides[2] =
    // (3,1) come from form_skin.
    EXPECT_EQ(picture.bitmap->size(), (Size{4, 2}));
    EXPECT_EQ(picture.size, (Size{4, 2}));
    EXPECT_EQ(picture.guides[1].x, 1);
    EXPECT_EQ(picture.guides[2].y, 1);
    EXPECT_EQ(picture.flag, 5);
    EXPECT_EQ(properties.get_picture(form, u"icon", Picture{}).bitmap, nullptr);

    ASSERT_EQ(form.child_count(), 2u);
    EXPECT_EQ(properties.get_string(form.child(1), u"id", u""), u"child");
    // An empty SkinElement yields the default.
    EXPECT_EQ(properties.get_integer(SkinElement{}, u"text", 9), 9);
}

TEST_F(PropertiesTest, A192DpiScreenDoublesPointsPicturesAndFontsOnly) {
    Properties properties;
    ASSERT_TRUE(properties.load_skin(install(form_skin()), screen(192)));
    EXPECT_EQ(properties.scale_shift(), 1);
    SkinElement form = properties.find_element(u"Form");
    Point point = properties.get_point(form, u"design_size", Point{});
    // design_size (3, -2) doubles to (6, -4), keeping its sign.
    EXPECT_EQ(point.x, 6);
    EXPECT_EQ(point.y, -4);
    Point fallback = properties.get_point(form, u"border_min", Point{3, 5});
    EXPECT_EQ(fallback.x, 3);  // defaults are never scaled
    EXPECT_EQ(fallback.y, 5);
    // Integers and colours are not scaled: text stays -5 and green stays 20.
    EXPECT_EQ(properties.get_integer(form, u"text", 0), -5);
    EXPECT_EQ(properties.get_colour(form, u"color", Rgba{}).green, 20);
    Picture picture = properties.get_picture(form, u"background", Picture{});
    EXPECT_EQ(picture.scale_shift, 1);
    // Size 4 x 2 doubles to 8 x 4, and guides (1,0) and (3,1) double to (2,0) and (6,2).
    EXPECT_EQ(picture.size, (Size{8, 4}));
    EXPECT_EQ(picture.guides[1].x, 2);
    EXPECT_EQ(picture.guides[2].x, 6);
    EXPECT_EQ(picture.guides[2].y, 2);
    // The font records the shift as scale 2 and keeps size 12 as written.
    EXPECT_EQ(properties.get_font(form, u"font", nullptr)->description().scale, 2);
    EXPECT_EQ(properties.get_font(form, u"font", nullptr)->description().size, 12);

    Properties at_191;
    ASSERT_TRUE(at_191.load_skin(install(form_skin()), screen(191)));
    EXPECT_EQ(at_191.scale_shift(), 0);
}

// A bitmap whose pixel (x, y) holds 1 + x + width * y, with the density it
// records in its resolution fields.
std::vector<std::uint8_t> pattern_bitmap(int width, int height, std::uint32_t dots_per_metre) {
    // The 54-byte header is followed by 16-bit pixels; the file size field at 2 is left 0.
    std::vector<std::uint8_t> bytes(54 + static_cast<std::size_t>(width * height * 2), 0);
    bytes[0] = 'B';
    bytes[1] = 'M';
    testkit::patch32(bytes, 10, 54);
    testkit::patch32(bytes, 14, 40);
    testkit::patch32(bytes, 18, static_cast<std::uint32_t>(width));
    // With a negative height, pixel i sits at x = i % width, y = i / width.
    testkit::patch32(bytes, 22, static_cast<std::uint32_t>(-height));
    testkit::patch16(bytes, 26, 1);
    testkit::patch16(bytes, 28, 16);
    // Offsets 38 and 42 hold the horizontal and vertical resolution in pixels per metre; 3780 is
    // about 96 dpi and 7560 about 192 dpi.
    testkit::patch32(bytes, 38, dots_per_metre);
    testkit::patch32(bytes, 42, dots_per_metre);
    // Values start at 1 and increase, so no pixel holds 0 and each one differs from its
    // neighbours.
    for (int i = 0; i < width * height; ++i)
        testkit::patch16(bytes, 54 + 2 * static_cast<std::size_t>(i), static_cast<std::uint16_t>(1 + i));
    return bytes;
}

TEST_F(PropertiesTest, ArtMadeAtTwiceTheSizeDrawsCrispAndPlainArtIsDoubled) {
    struct Case {
        const char* what;
        int art_scale;         // 1: 4 x 2 pixels, 2: 8 x 4 pixels
        std::uint32_t dots;    // the bitmap's recorded density
        int dpi;               // the screen's
        bool loads;
        int read_shift;        // screen pixels per art pixel, as a shift
    };
    const Case cases[] = {
        {"plain art at 96 dpi", 1, 3780, 96, true, 0},
        {"plain art at 192 dpi is doubled", 1, 3780, 192, true, 1},
        {"art with no recorded density at 192 dpi is doubled", 1, 0, 192, true, 1},
        {"twice-size art at 192 dpi is read pixel for pixel", 2, 7560, 192, true, 0},
        {"twice-size art cannot be drawn at 96 dpi", 2, 7560, 96, false, 0},
    };
    for (const Case& c : cases) {
        const int width = 4 * c.art_scale;
        const int height = 2 * c.art_scale;
        write_device_file(std::u16string(skin_folder) + u"\\art.bmp", pattern_bitmap(width, height, c.dots));
        TestElement form;
        form.name = u"Form";
        // Guides are given in 4 x 2 units whatever the bitmap's size, so the twice-size art is
        // described at its base size.
        form.pictures = {{u"background", {{0, 0, 0, 0, 4, 2, 4, 2}, 0, 0}}};
        TestSkin skin;
        skin.pictures = {u"art"};
        skin.elements = {form};
        std::u16string path = std::u16string(skin_folder) + u"\\art.skin";
        write_device_file(path, testkit::write_test_skin(skin).bytes);
        Properties properties;
        // Twice-size art at 96 dpi must fail to load; the loop then skips the drawing checks.
        ASSERT_EQ(properties.load_skin(path, screen(c.dpi)), c.loads) << c.what;
        if (!c.loads)
            continue;
        Picture picture = properties.get_picture(properties.find_element(u"Form"), u"background", Picture{});
        const int shift = properties.scale_shift();
        // The size follows the screen's shift, not the art's: 8 x 4 at 192 dpi whether the art is
        // 4 x 2 or 8 x 4.
        ASSERT_EQ(picture.size, (Size{4 << shift, 2 << shift})) << c.what;
        platform::Surface surface = platform::Surface::create_memory(picture.size.width, picture.size.height);
        Canvas canvas = Canvas::over(surface);
        picture.draw(canvas, Point{0, 0}, picture.size, OpaqueCopyMode{});
        // Each screen pixel must hold the art pixel at (x >> read_shift, y >> read_shift). At (3,
        // 1), doubled 4 x 2 art gives 1 + 1 + 4 * 0 = 2, and twice-size 8 x 4 art gives 1 + 3 + 8
        // * 1 = 12.
        for (int y = 0; y < picture.size.height; ++y)
            for (int x = 0; x < picture.size.width; ++x)
                ASSERT_EQ(surface.row(y)[x], 1 + (x >> c.read_shift) + width * (y >> c.read_shift))
                    << c.what << " at " << x << "," << y;
    }
}

TEST_F(PropertiesTest, FontSizesBeyondAnyScreenAreKeptWithinBounds) {
    TestSkin skin = form_skin();
    // Sizes far past the limit, at either sign, are held to plus or minus max_font_size, at 192
    // dpi too.
    skin.fonts = {u"99999999 0 0 0 DejaVu Sans", u"-99999999"};
    Properties properties;
    ASSERT_TRUE(properties.load_skin(install(skin), screen(192)));
    SkinElement form = properties.find_element(u"Form");
    EXPECT_EQ(properties.get_font(form, u"font", nullptr)->description().size, PropertiesImpl::max_font_size);
    EXPECT_EQ(properties.get_font(form, u"small", nullptr)->description().size, -PropertiesImpl::max_font_size);
}

TEST_F(PropertiesTest, AFailedLoadKeepsTheEarlierSkinAndCallsNoListener) {
    struct Case {
        const char* what;
        std::function<std::u16string()> make;  // returns the path to load
        const char* log;                       // expected line, or "" for none
    };
    // The bad skins carry marker 2, so any of their content leaking into properties would show as
    // marker 2 below.
    const Case cases[] = {
        {"missing file", [] { return std::u16string(skin_folder) + u"\\absent.skin"; }, ""},
        {"wrong magic", [] {
             std::vector<std::uint8_t> bytes = testkit::write_test_skin(form_skin(2)).bytes;
             // Flipping the low bit of the first byte breaks the file's magic.
             bytes[0] ^= 1;
             write_device_file(std::u16string(skin_folder) + u"\\magic.skin", bytes);
             return std::u16string(skin_folder) + u"\\magic.skin";
         }, ""},
        {"damaged", [] {
             testkit::TestSkinLayout layout = testkit::write_test_skin(form_skin(2));
             // Overwrites the 32-bit field at byte 72 with the file's own length, which the loader
             // reports as damage.
             testkit::patch32(layout.bytes, 72, static_cast<std::uint32_t>(layout.bytes.size()));
             write_device_file(std::u16string(skin_folder) + u"\\damaged.skin", layout.bytes);
             return std::u16string(skin_folder) + u"\\damaged.skin";
         }, "Error: skin [\\Temp\\skins\\damaged.skin] is damaged\n"},
        {"missing picture", [] {
             TestSkin skin = form_skin(2);
             // The picture name points to a bitmap that is never written.
             skin.pictures = {u"nowhere"};
             write_device_file(std::u16string(skin_folder) + u"\\nopicture.skin", testkit::write_test_skin(skin).bytes);
             return std::u16string(skin_folder) + u"\\nopicture.skin";
         }, "PropertiesImpl::PropertiesImpl picture failed to load {nowhere}\n"},
        {"larger than a skin can be", [] {
             std::u16string path = std::u16string(skin_folder) + u"\\huge.skin";
             write_device_file(path, testkit::write_test_skin(form_skin(2)).bytes);
             // One byte over max_file_size; the content is a valid skin, so only the size fails.
             std::filesystem::resize_file(host_path_of(path, true), PropertiesImpl::max_file_size + 1);
             return path;
         }, "Error: skin [\\Temp\\skins\\huge.skin] failed to load\n"},
    };
    for (const Case& c : cases) {
        Properties properties;
        std::u16string good = install(form_skin());
        // The good skin is loaded at 96 dpi, so a 192-dpi load that took hold would show as shift
        // 1 below.
        ASSERT_TRUE(properties.load_skin(good, screen(96)));
        std::vector<int> calls;
        RecordingListener listener(calls, 1);
        properties.add_listener(&listener);
        std::u16string path = c.make();
        test::set_log(false);
        test::set_log(true);
        EXPECT_FALSE(properties.load_skin(path, screen(192))) << c.what;
        std::string log = test::log_text();
        test::set_log(false);
        // Each failure comes after the step logged as 2 and before the step logged as 3.
        EXPECT_NE(log.find("Properties::load_skin 2\n"), std::string::npos) << c.what;
        EXPECT_EQ(log.find("Properties::load_skin 3\n"), std::string::npos) << c.what;
        // Cases with no expected line must fail quietly, with no Error in the log.
        if (*c.log)
            EXPECT_NE(log.find(c.log), std::string::npos) << c.what << ":\n" << log;
        else
            EXPECT_EQ(log.find("Error"), std::string::npos) << c.what << ":\n" << log;
        EXPECT_TRUE(calls.empty()) << c.what;
        EXPECT_EQ(properties.skin_path(), good) << c.what;
        EXPECT_EQ(properties.scale_shift(), 0) << c.what;
        SkinElement form = properties.find_element(u"Form");
        EXPECT_EQ(properties.get_integer(form, u"marker", 0), 1) << c.what;
        EXPECT_TRUE(properties.get_picture(form, u"background", Picture{}).bitmap) << c.what;
    }
}

TEST_F(PropertiesTest, ALoadReplacesTheSkinAndKeepsListenersAndTexts) {
    Properties properties;
    std::vector<int> calls;
    RecordingListener first(calls, 1);
    RecordingListener second(calls, 2);
    properties.add_listener(&first);
    properties.add_listener(&second);
    // Texts are set before any skin is loaded and must survive both loads.
    properties.set_texts({{u"Copy", u"Copy text"}}, u"%app_path%/english.lng");
    ASSERT_TRUE(properties.load_skin(install(form_skin(1)), screen(96)));
    ASSERT_TRUE(properties.load_skin(install(form_skin(2), u"other.skin"), screen(96)));
    EXPECT_EQ(properties.get_integer(properties.find_element(u"Form"), u"marker", 0), 2);
    EXPECT_TRUE(calls.empty());  // loading alone tells nobody

    test::set_log(false);
    test::set_log(true);
    properties.send_reload_skin();
    std::string log = test::log_text();
    test::set_log(false);
    // Listeners are called in the order they were added.
    EXPECT_EQ(calls, (std::vector<int>{1, 2}));
    EXPECT_NE(log.find("PropertiesImpl::send_reload_skin the rest time="), std::string::npos) << log;
    EXPECT_EQ(properties.lookup_text(u"Copy"), u"Copy text");
    EXPECT_EQ(properties.language_file(), u"%app_path%/english.lng");
}

TEST_F(PropertiesTest, AListenerAddedDuringAReloadWaitsForTheNextOne) {
    Properties properties;
    std::vector<int> calls;
    RecordingListener late(calls, 2);
    struct Registering : SkinListener {
        SkinListener* late = nullptr;
        std::vector<int>* calls = nullptr;
        void reload_skin(Properties& properties) override {
            calls->push_back(1);
            if (late) {
                // Added while the listeners are being called: the first send calls only
                // Registering, and the second calls both.
                properties.add_listener(late);
                // Cleared so that the second send does not add late again.
                late = nullptr;
            }
        }
    } registering;
    registering.late = &late;
    registering.calls = &calls;
    properties.add_listener(&registering);
    properties.send_reload_skin();
    EXPECT_EQ(calls, (std::vector<int>{1}));
    properties.send_reload_skin();
    EXPECT_EQ(calls, (std::vector<int>{1, 1, 2}));
}

TEST_F(PropertiesTest, LookupTextFallsBackToTheKey) {
    Properties properties;
    EXPECT_EQ(properties.lookup_text(u"Cancel"), u"Cancel");
    properties.set_texts({{u"Cancel", u"Отмена"}, {u"Help_link", u""}}, u"russian.lng");
    EXPECT_EQ(properties.lookup_text(u"Cancel"), u"Отмена");
    // An empty translation is returned as it is, not replaced by the key.
    EXPECT_EQ(properties.lookup_text(u"Help_link"), u"");
    EXPECT_EQ(properties.lookup_text(u"Send"), u"Send");
}

TEST_F(PropertiesTest, AnEmptyPropertiesObjectFindsNothing) {
    Properties properties;
    EXPECT_FALSE(properties.loaded());
    EXPECT_FALSE(properties.find_element(u"Form"));
    // This overload loads from the given bytes, so no file is written at the path.
    std::vector<std::uint8_t> header = testkit::write_test_skin({}).bytes;
    EXPECT_TRUE(properties.load_skin(u"\\Temp\\empty.skin", header, screen(96)));
    EXPECT_TRUE(properties.loaded());
    // A loaded but empty skin still finds no element.
    EXPECT_FALSE(properties.find_element(u"Form"));
}

}  // namespace
}  // namespace parlex
