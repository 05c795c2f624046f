#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "graphics/BgraScaling.h"

namespace parlex {
namespace {

// Each target pixel straight from its definition: the rounded average of
// the source pixels under it.
std::vector<std::uint8_t> reference_scale(const std::vector<std::uint8_t>& source, int pitch, int width, int height,
                                          int to_width, int to_height) {
    std::vector<std::uint8_t> out;
    for (int y = 0; y < to_height; ++y)
        for (int x = 0; x < to_width; ++x) {
            int y0 = y * height / to_height, y1 = std::max(y0 + 1, (y + 1) * height / to_height);
            int x0 = x * width / to_width, x1 = std::max(x0 + 1, (x + 1) * width / to_width);
            unsigned count = static_cast<unsigned>((y1 - y0) * (x1 - x0));
            for (int c = 0; c < 4; ++c) {
                unsigned sum = 0;
                for (int sy = y0; sy < y1; ++sy)
                    for (int sx = x0; sx < x1; ++sx)
                        sum += source[static_cast<std::size_t>(sy * pitch + sx * 4 + c)];
                out.push_back(static_cast<std::uint8_t>((sum + count / 2) / count));
            }
        }
    return out;
}

struct ScaleCase {
    int width, height, to_width, to_height;
};

TEST(BgraScalingTest, ScalingMatchesTheAverageOfEachTargetPixel) {
    // An emoji strike down to text sizes, odd ratios, a size kept, scaling
    // up, and a single pixel each way.
    const ScaleCase cases[] = {{136, 128, 40, 38}, {136, 128, 17, 16}, {136, 128, 9, 8},   {101, 77, 33, 29},
                               {20, 20, 20, 20},   {12, 9, 31, 25},    {1, 1, 5, 3},       {90, 70, 1, 1}};
    std::mt19937 random(99);
    for (const ScaleCase& c : cases) {
        int pitch = c.width * 4 + 8;
        std::vector<std::uint8_t> source(static_cast<std::size_t>(pitch * c.height));
        // Mostly extremes, as a strike's clear margins and solid areas are.
        for (auto& byte : source)
            byte = random() % 3 == 0 ? static_cast<std::uint8_t>(random()) : (random() % 2 ? 255 : 0);
        EXPECT_EQ(scale_bgra(source.data(), pitch, c.width, c.height, c.to_width, c.to_height),
                  reference_scale(source, pitch, c.width, c.height, c.to_width, c.to_height))
            << c.width << "x" << c.height << " to " << c.to_width << "x" << c.to_height;
    }
}

}  // namespace
}  // namespace parlex
