// Pictures decoded by the Windows Imaging Component for the Studio and the
// build: a JPEG asked for at reduced scale comes no smaller than asked and in
// its own proportions (smaller where the decoder scales while decoding, as
// Windows' JPEG decoder does; whole where it does not, as under Wine 8), and
// the decoded pixels hold their share of the memory budget while they live.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

#include "memory_budget.h"
#include "picture_decoding.h"
#include "picture_preparation.h"

namespace {

// A 24-bit BMP of smooth gradients and grain, which the build writes as JPEG.
std::vector<uint8_t> photoLikeBmp(int width, int height) {
    const int stride = (width * 3 + 3) & ~3;
    const uint32_t pixelBytes = uint32_t(stride) * height;
    std::vector<uint8_t> bmp(54 + pixelBytes, 0);
    auto put32 = [&](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) bmp[at + i] = uint8_t(v >> (8 * i));
    };
    bmp[0] = 'B';
    bmp[1] = 'M';
    put32(2, uint32_t(bmp.size()));
    put32(10, 54);
    put32(14, 40);
    put32(18, uint32_t(width));
    put32(22, uint32_t(height));
    bmp[26] = 1;
    bmp[28] = 24;
    put32(34, pixelBytes);
    uint32_t seed = 12345;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            seed = seed * 1664525u + 1013904223u;
            const int grain = int(seed >> 28) - 8;
            uint8_t* p = &bmp[54 + size_t(y) * stride + size_t(x) * 3];
            p[0] = uint8_t(std::min(255, std::max(0, x * 200 / width + grain)));
            p[1] = uint8_t(std::min(255, std::max(0, y * 200 / height + grain)));
            p[2] = uint8_t(std::min(255, std::max(0, (x + y) * 100 / (width + height) + 60 + grain)));
        }
    }
    return bmp;
}

TEST(StudioPictureDecoding, AJpegAskedForAtReducedScaleIsNoSmallerThanAskedAndKeepsItsProportions) {
    const std::vector<uint8_t> bmp = photoLikeBmp(1000, 800);
    PreparedPicture prepared;
    std::string why;
    ASSERT_TRUE(preparePicture(bmp.data(), bmp.size(), 0, &prepared, &why)) << why;
    ASSERT_EQ(prepared.format, PictureFormat::Jpeg) << "the build keeps a photograph as JPEG";
    const std::vector<uint8_t>& jpeg = prepared.bytes;
    struct Case {
        int minWidth, minHeight;
    } cases[] = {{0, 0}, {1000, 800}, {300, 240}, {125, 100}, {10, 10}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.minWidth) + " x " + std::to_string(c.minHeight));
        PicturePixels pixels;
        ASSERT_EQ(decodePicturePixelsAtLeast(jpeg.data(), jpeg.size(), c.minWidth, c.minHeight, &pixels),
                  DecodeStatus::Ok);
        std::printf("asked at least %d x %d: decoded %d x %d\n", c.minWidth, c.minHeight, pixels.width, pixels.height);
        EXPECT_GE(pixels.width, c.minWidth);
        EXPECT_GE(pixels.height, c.minHeight);
        EXPECT_LE(pixels.width, 1000);
        EXPECT_LE(pixels.height, 800);
        EXPECT_NEAR(double(pixels.width) / pixels.height, 1.25, 0.02);
        ASSERT_EQ(pixels.rgba.size(), size_t(pixels.width) * pixels.height * 4);
        // The picture itself, not a blank: the gradient runs left to right in blue.
        const uint8_t* left = &pixels.rgba[(size_t(pixels.height / 2) * pixels.width + 1) * 4];
        const uint8_t* right = &pixels.rgba[(size_t(pixels.height / 2) * pixels.width + pixels.width - 2) * 4];
        EXPECT_GT(int(right[2]) - int(left[2]), 120);
        EXPECT_EQ(pictureMemoryBudget().reserved(), pictureDecodingBytes(pixels.width, pixels.height));
        pixels = PicturePixels();
        EXPECT_EQ(pictureMemoryBudget().reserved(), 0u) << "the pixels' share outlived them";
    }
}

}  // namespace
