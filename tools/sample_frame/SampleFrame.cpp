// Composes one sample frame with the pixel engine and writes it as a PNG,
// so that a person can look at what pictures in every mode, keyed and
// translucent pixels, text sizes, alignments and the ellipsis look like.
//
//   parlex_sample_frame [output.png]     (default: /tmp/parlex_sample_frame.png)

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "graphics/Bitmap.h"
#include "graphics/Blit.h"
#include "graphics/DrawText.h"
#include "graphics/FadeMode.h"
#include "graphics/FontRep.h"
#include "graphics/OpaqueCopyMode.h"
#include "graphics/Picture.h"
#include "graphics/PictureModes.h"
#include "graphics/RenderSurface.h"
#include "platform/Platform.h"
#include "platform/PngWriter.h"

namespace {

using namespace parlex;

// A 24x24 bubble: a dark solid frame, a light solid body, magenta (keyed)
// corners, and a translucent (pre-multiplied dark blue) shadow on the right
// and bottom edges.
Picture bubble_picture() {
    platform::Surface pixels = platform::Surface::create_memory(24, 24);
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 24; ++x) {
            Pixel value = platform::rgb565(250, 250, 220) | solid_bit;
            bool corner = (x < 3 || x > 20) && (y < 3 || y > 20) && (x + y < 4 || x + y > 42 || x - y > 18 || y - x > 18);
            if (x == 0 || y == 0 || x == 21 || y == 21)
                value = platform::rgb565(40, 60, 120) | solid_bit;
            if (x > 21 || y > 21)
                value = platform::rgb565(0, 0, 48) & static_cast<Pixel>(~solid_bit);
            if (corner)
                value = transparent_key;
            pixels.row(y)[x] = value;
        }
    auto bitmap = std::make_shared<Bitmap>(u"bubble", std::move(pixels));
    return Picture{bitmap, GuidePoints{Point{0, 0}, Point{6, 6}, Point{18, 18}, Point{24, 24}}, 0, Size{24, 24}};
}

// A striped background, so keyed and translucent pixels show what is under them.
void draw_background(platform::Surface& frame) {
    for (int y = 0; y < frame.height(); ++y)
        for (int x = 0; x < frame.width(); ++x)
            frame.row(y)[x] = ((x / 16 + y / 16) & 1) ? platform::rgb565(200, 120, 60) : platform::rgb565(90, 160, 90);
}

}  // namespace

int main(int argc, char** argv) {
    std::string output = argc > 1 ? argv[1] : "/tmp/parlex_sample_frame.png";
    std::string pattern = (std::filesystem::temp_directory_path() / "parlex-sample-XXXXXX").string();
    const char* root = mkdtemp(pattern.data());
    std::filesystem::path device_root = root ? root : pattern;
    bool written = false;
    {
        // Fonts log through the device, so the frame is drawn on a headless one.
        platform::PlatformOptions options;
        options.device_root = device_root;
        options.data_dir = device_root / "data";
        options.backend = platform::BackendKind::Headless;
        auto device = platform::Platform::open(std::move(options));
        if (!device) {
            std::fprintf(stderr, "parlex_sample_frame: %s\n", device.error().c_str());
            std::error_code ignored;
            std::filesystem::remove_all(device_root, ignored);
            return 1;
        }

        RenderSurface frame(480, 800);
        Canvas canvas = frame.canvas();
        draw_background(frame.surface());
        Picture bubble = bubble_picture();
        FontRep title(FontDesc{12, 1, true, false, false, u"Tahoma"});
        FontRep small(FontDesc{8, 1, false, false, false, u"Tahoma"});
        FontRep large(FontDesc{20, 1, false, true, false, u"Tahoma"});
        FontRep underlined(FontDesc{10, 1, false, false, true, u"Tahoma"});
        const Colour ink{20, 20, 60};
        const Colour white{255, 255, 255};

        // Row 1: one bubble per mode, opaque copy first, then alpha levels 0-4.
        const char16_t* names[] = {u"opaque", u"key", u"1/4", u"1/2", u"3/4", u"solid"};
        for (int i = 0; i < 6; ++i) {
            Point at{8 + i * 78, 40};
            const DrawMode& mode = i == 0 ? static_cast<const DrawMode&>(OpaqueCopyMode::shared()) : mode_for_level(i - 1);
            bubble.draw(canvas, at, Size{70, 60}, mode);
            draw_text(small, canvas, ink, names[i], {Point{at.x, at.y + 4}, Size{64, 50}, 1, 1, 0});
        }
        draw_text(title, canvas, white, u"Pictures in every draw mode", {Point{0, 8}, Size{480, 24}, 1, 1, 0});

        // Row 2: three-band stretching to several sizes, and scale shift 1.
        bubble.draw(canvas, Point{8, 120}, Size{300, 40}, mode_for_level(0));
        bubble.draw(canvas, Point{8, 170}, Size{12, 12}, mode_for_level(0));
        bubble.draw(canvas, Point{30, 170}, Size{6, 30}, mode_for_level(0));
        Picture doubled = bubble;
        doubled.scale_shift = 1;
        doubled.guides = GuidePoints{Point{0, 0}, Point{12, 12}, Point{36, 36}, Point{48, 48}};
        doubled.draw(canvas, Point{320, 110}, Size{150, 100}, mode_for_level(0));
        draw_text(small, canvas, ink, u"scale shift 1", {Point{320, 110}, Size{144, 94}, 1, 1, 0});

        // Row 3: text sizes and alignments in outlined boxes.
        int top = 230;
        const char16_t* alignment_names[] = {u"left / top", u"centre / centre", u"right / bottom"};
        for (int i = 0; i < 3; ++i) {
            Rect box{8, top + i * 60, 464, 52};
            fill_canvas_with_colour(canvas, box, 250, 250, 240);
            fill_canvas_with_colour(canvas, Rect{box.x + 1, box.y + 1, box.width - 2, box.height - 2}, 255, 255, 255);
            draw_text(title, canvas, ink, alignment_names[i],
                      {Point{box.x + 4, box.y + 2}, Size{box.width - 8, box.height - 4}, i, i, 0});
        }
        top += 190;
        draw_text(small, canvas, white, u"Size 8: The quick brown fox jumps over the lazy dog.",
                  {Point{8, top}, Size{464, 16}, 0, 0, 0});
        draw_text(underlined, canvas, white, u"Size 10 underlined: Съешь же ещё этих мягких французских булок",
                  {Point{8, top + 20}, Size{464, 18}, 0, 0, 0});
        draw_text(title, canvas, white, u"Size 12 bold: 0123456789 & <>?!",
                  {Point{8, top + 44}, Size{464, 20}, 0, 0, 0});
        draw_text(large, canvas, white, u"Size 20 italic", {Point{8, top + 70}, Size{464, 30}, 0, 0, 0});

        // Row 4: the ellipsis, and word-wrapped text inside a bubble.
        top += 110;
        bubble.draw(canvas, Point{8, top}, Size{220, 34}, mode_for_level(0));
        draw_text(title, canvas, ink, u"This line is far too long for its bubble and ends with an ellipsis",
                  {Point{14, top + 4}, Size{200, 24}, 0, 1, 0});
        bubble.draw(canvas, Point{240, top}, Size{232, 110}, mode_for_level(0));
        draw_text(title, canvas, ink, u"Word-wrapped text flows over several lines inside the box, centred both ways.",
                  {Point{248, top + 6}, Size{212, 94}, 1, 1, 0x10});

        // Row 5: the fade levels over the background.
        top += 130;
        for (int level = 0; level <= 16; level += 2) {
            Canvas strip{canvas.x + 8 + level * 26, canvas.y + top, 48, 40, false, canvas.surface};
            fill_canvas_with_fade(strip, level);
            draw_text(small, canvas, white, std::u16string(u"L") + static_cast<char16_t>(u'0' + level / 10) +
                                                static_cast<char16_t>(u'0' + level % 10), {Point{8 + level * 26, top + 42}, Size{48, 14}, 1, 0, 0});
        }
        written = platform::write_png(frame.surface(), output);
    }
    std::error_code ignored;
    std::filesystem::remove_all(device_root, ignored);
    if (!written) {
        std::fprintf(stderr, "parlex_sample_frame: cannot write %s\n", output.c_str());
        return 1;
    }
    std::printf("%s\n", output.c_str());
    return 0;
}
