// Pictures prepared for the player: the size it shows them at (a size it then
// keeps), what is kept byte for byte, the format chosen by content, and a
// resampling that averages instead of picking pixels.
#include "picture_preparation.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "file_formats.h"
#include "images/picture_fit.h"
#include "picture_decoding.h"

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#define STBI_WRITE_NO_STDIO
#include "stb_image_write.h"

namespace {

void appendTo(void* context, void* data, int size) {
    auto* out = static_cast<std::vector<uint8_t>*>(context);
    out->insert(out->end(), static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
}

enum class Look { Photo, TwoColours, Checker, Transparent };

PicturePixels pixelsOf(Look look, int w, int h) {
    PicturePixels p;
    p.width = w;
    p.height = h;
    p.rgba.resize(static_cast<size_t>(w) * h * 4);
    uint32_t seed = 12345;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* px = &p.rgba[(static_cast<size_t>(y) * w + x) * 4];
            seed = seed * 1664525u + 1013904223u;
            const int grain = static_cast<int>(seed >> 28) - 8;
            switch (look) {
            case Look::Photo:
                px[0] = static_cast<uint8_t>(std::max(0, std::min(255, x * 255 / w + grain)));
                px[1] = static_cast<uint8_t>(std::max(0, std::min(255, y * 255 / h + grain)));
                px[2] = static_cast<uint8_t>(std::max(0, std::min(255, (x + y) * 128 / (w + h) + 60 + grain)));
                px[3] = 255;
                break;
            case Look::TwoColours: {
                const bool in = (x - w / 2) * (x - w / 2) + (y - h / 2) * (y - h / 2) < h * h / 9;
                px[0] = in ? 200 : 255, px[1] = in ? 20 : 255, px[2] = in ? 40 : 255, px[3] = 255;
                break;
            }
            case Look::Checker: {
                const uint8_t v = (x + y) % 2 ? 255 : 0;
                px[0] = px[1] = px[2] = v, px[3] = 255;
                break;
            }
            case Look::Transparent:
                px[0] = 10, px[1] = 120, px[2] = static_cast<uint8_t>(x % 256), px[3] = x < w / 2 ? 0 : 255;
                break;
            }
        }
    return p;
}

std::vector<uint8_t> fileOf(const PicturePixels& p, char kind) {
    std::vector<uint8_t> out;
    if (kind == 'j') stbi_write_jpg_to_func(appendTo, &out, p.width, p.height, 4, p.rgba.data(), 92);
    else if (kind == 'b') stbi_write_bmp_to_func(appendTo, &out, p.width, p.height, 4, p.rgba.data());
    else stbi_write_png_to_func(appendTo, &out, p.width, p.height, 4, p.rgba.data(), p.width * 4);
    return out;
}

TEST(PreparedPictureSize, IsThePlayersFittingAndAFittingOfItselfGivesItAgain) {
    struct Case {
        int w, h, wantW, wantH;
    };
    const Case cases[] = {
        {4000, 3000, 260, 195}, {3000, 4000, 195, 260}, {366, 283, 260, 201}, {640, 480, 260, 195},
        {300, 200, 260, 173},   {4032, 3024, 260, 195}, {5000, 20, 260, 1},   {261, 261, 260, 260},
    };
    for (const Case& c : cases) {
        PictureSize s = preparedPictureSize(c.w, c.h, 260);
        EXPECT_TRUE(s.width == c.wantW && s.height == c.wantH)
            << c.w << "x" << c.h << ": have " << s.width << "x" << s.height << ", want " << c.wantW << "x" << c.wantH;
    }
    // Every size larger than the box: the prepared size is one the player shows
    // 1:1, and it is the player's own fitting of the original wherever that one is.
    int differ = 0;
    for (int w = 1; w <= 1600; w += 3)
        for (int h = 261; h <= 1600; h += 7) {
            PictureSize fit = fitPictureSize(w, h, 260, 260);
            PictureSize s = preparedPictureSize(w, h, 260);
            PictureSize again = fitPictureSize(s.width, s.height, 260, 260);
            ASSERT_TRUE(again.width == s.width && again.height == s.height) << w << "x" << h;
            PictureSize fitAgain = fitPictureSize(fit.width, fit.height, 260, 260);
            if (fitAgain.width == fit.width && fitAgain.height == fit.height) {
                ASSERT_TRUE(s.width == fit.width && s.height == fit.height) << w << "x" << h;
            } else {
                ++differ;
                ASSERT_LE(std::abs(s.width - fit.width) + std::abs(s.height - fit.height), 2) << w << "x" << h;
            }
        }
    EXPECT_LT(differ, 100);
}

TEST(PreparePicture, ScalesWhatIsLargerKeepsWhatIsNotAndChoosesTheFormatByContent) {
    struct Case {
        const char* what;
        Look look;
        char kind;  // 'j' JPEG, 'p' PNG, 'b' BMP
        int w, h;
        int box;
        PictureAction action;
        PictureFormat format;
        int wantW, wantH;
    };
    const Case cases[] = {
        {"large photo", Look::Photo, 'j', 1040, 780, 260, PictureAction::Scaled, PictureFormat::Jpeg, 260, 195},
        {"large drawing", Look::TwoColours, 'p', 900, 600, 260, PictureAction::Scaled, PictureFormat::Png, 260, 173},
        {"large photo saved as PNG", Look::Photo, 'p', 800, 600, 260, PictureAction::Scaled, PictureFormat::Jpeg, 260, 195},
        {"transparency", Look::Transparent, 'p', 600, 600, 260, PictureAction::Scaled, PictureFormat::Png, 260, 260},
        {"small photo", Look::Photo, 'j', 200, 150, 260, PictureAction::Kept, PictureFormat::Jpeg, 200, 150},
        {"the box's size", Look::TwoColours, 'p', 260, 195, 260, PictureAction::Kept, PictureFormat::Png, 260, 195},
        {"large photo, originals kept", Look::Photo, 'j', 1040, 780, 0, PictureAction::Kept, PictureFormat::Jpeg, 1040, 780},
        {"small BMP", Look::Photo, 'b', 120, 90, 260, PictureAction::Converted, PictureFormat::Jpeg, 120, 90},
        {"large BMP drawing", Look::TwoColours, 'b', 520, 520, 260, PictureAction::Scaled, PictureFormat::Png, 260, 260},
    };
    for (const Case& c : cases) {
        const std::vector<uint8_t> file = fileOf(pixelsOf(c.look, c.w, c.h), c.kind);
        PreparedPicture p;
        std::string why;
        ASSERT_TRUE(preparePicture(file.data(), file.size(), c.box, &p, &why)) << c.what << ": " << why;
        EXPECT_EQ(p.action, c.action) << c.what;
        EXPECT_EQ(p.format, c.format) << c.what;
        EXPECT_EQ(pictureFormat(p.bytes.data(), p.bytes.size()), c.format) << c.what;
        EXPECT_EQ(p.preparedBytes, p.bytes.size()) << c.what;
        EXPECT_EQ(p.originalBytes, file.size()) << c.what;
        if (c.action == PictureAction::Kept) {
            EXPECT_TRUE(p.bytes == file) << c.what << ": not kept byte for byte";
        }
        EXPECT_TRUE(p.size.width == c.wantW && p.size.height == c.wantH)
            << c.what << ": have " << p.size.width << "x" << p.size.height;
        PicturePixels back;
        ASSERT_EQ(decodePicturePixels(p.bytes.data(), p.bytes.size(), &back), DecodeStatus::Ok) << c.what;
        EXPECT_TRUE(back.width == c.wantW && back.height == c.wantH) << c.what;
        if (c.look == Look::Transparent) {
            EXPECT_EQ(back.rgba[3], 0) << c.what << ": transparency lost";
            EXPECT_EQ(back.rgba[(back.width - 1) * 4 + 3], 255) << c.what;
        }
    }
}

// A phone photograph held sideways: its EXIF orientation turns the pixels,
// since the player ignores the tag. Left red, right blue, stored 40 x 20.
TEST(PreparePicture, TurnsAPhotographAsItsExifOrientationSays) {
    PicturePixels p;
    p.width = 40;
    p.height = 20;
    p.rgba.resize(40 * 20 * 4);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 40; ++x) {
            uint8_t* px = &p.rgba[(static_cast<size_t>(y) * 40 + x) * 4];
            px[0] = x < 20 ? 220 : 20, px[1] = 20, px[2] = x < 20 ? 20 : 220, px[3] = 255;
        }
    const std::vector<uint8_t> plain = fileOf(p, 'j');
    // APP1 "Exif": a little-endian TIFF header and one directory entry, Orientation (274) = n.
    auto withOrientation = [&](uint8_t n) {
        const uint8_t app1[] = {0xFF, 0xE1, 0, 34, 'E', 'x', 'i', 'f', 0, 0, 'I', 'I', '*', 0, 8, 0, 0, 0,
                                1,    0,    0x12, 1, 3, 0, 1, 0, 0, 0, n, 0, 0, 0, 0, 0, 0, 0};
        std::vector<uint8_t> file(plain.begin(), plain.begin() + 2);
        file.insert(file.end(), app1, app1 + sizeof app1);
        file.insert(file.end(), plain.begin() + 2, plain.end());
        return file;
    };
    struct Case {
        uint8_t orientation;
        int width, height;
        bool redAtTop;  // else red at the left (or right when mirrored)
        bool redAtLeft;
    } cases[] = {
        {1, 40, 20, false, true},  // kept as it is
        {6, 20, 40, true, false},  // turned a quarter to the right: the left side on top
        {8, 20, 40, false, false}, // a quarter to the left: the left side at the bottom
        {3, 40, 20, false, false}, // upside down: red on the right
    };
    for (const Case& c : cases) {
        const std::vector<uint8_t> file = withOrientation(c.orientation);
        PreparedPicture prepared;
        std::string why;
        ASSERT_TRUE(preparePicture(file.data(), file.size(), 260, &prepared, &why)) << why;
        EXPECT_EQ(prepared.action, c.orientation == 1 ? PictureAction::Kept : PictureAction::Converted)
            << int(c.orientation);
        PicturePixels back;
        ASSERT_EQ(decodePicturePixels(prepared.bytes.data(), prepared.bytes.size(), &back), DecodeStatus::Ok);
        ASSERT_EQ(back.width, c.width) << int(c.orientation);
        ASSERT_EQ(back.height, c.height) << int(c.orientation);
        auto red = [&](int x, int y) { return back.rgba[(static_cast<size_t>(y) * back.width + x) * 4] > 128; };
        if (c.width > c.height) {
            EXPECT_EQ(red(5, 10), c.redAtLeft) << int(c.orientation);
            EXPECT_EQ(red(35, 10), !c.redAtLeft) << int(c.orientation);
        } else {
            EXPECT_EQ(red(10, 5), c.redAtTop) << int(c.orientation);
            EXPECT_EQ(red(10, 35), !c.redAtTop) << int(c.orientation);
        }
    }
}

// A one-pixel checkerboard reduced four times is an even grey; picking pixels
// instead of averaging them would give black and white.
TEST(PreparePicture, AveragesWhenItReduces) {
    const std::vector<uint8_t> file = fileOf(pixelsOf(Look::Checker, 1040, 1040), 'p');
    PreparedPicture p;
    std::string why;
    ASSERT_TRUE(preparePicture(file.data(), file.size(), 260, &p, &why)) << why;
    PicturePixels back;
    ASSERT_EQ(decodePicturePixels(p.bytes.data(), p.bytes.size(), &back), DecodeStatus::Ok);
    ASSERT_EQ(back.width, 260);
    int worst = 0;
    for (size_t i = 0; i < back.rgba.size(); i += 4) worst = std::max(worst, std::abs(back.rgba[i] - 188));
    // 188: the grey of half black, half white averaged in linear light.
    EXPECT_LE(worst, 6) << "furthest from an even grey by " << worst;
}

TEST(PreparePicture, RefusesWhatItCannotRead) {
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        const char* message;
    };
    std::vector<uint8_t> cut = fileOf(pixelsOf(Look::Photo, 300, 300), 'p');
    cut.resize(cut.size() / 3);
    const Case cases[] = {
        {"no picture", {'R', 'I', 'F', 'F', 1, 2, 3, 0, 0, 9}, "is not a picture this system can read"},
        {"BMP header cut short", {'B', 'M', 1, 2, 3, 0, 0, 9}, "is a damaged BMP picture: its header"},
        {"JPEG claiming 60000 x 60000",
         {0xFF, 0xD8, 0xFF, 0xC0, 0, 11, 8, 0xEA, 0x60, 0xEA, 0x60, 1, 1, 0x11, 0, 0xFF, 0xD9},
         "is a JPEG picture of 60000 x 60000 pixels, more than the 50 million"},
        {"cut short", cut, "is a damaged PNG picture"},
        {"empty", {}, "is not a picture"},
    };
    for (const Case& c : cases) {
        PreparedPicture p;
        std::string why;
        EXPECT_FALSE(preparePicture(c.bytes.data(), c.bytes.size(), 260, &p, &why)) << c.what;
        EXPECT_NE(why.find(c.message), std::string::npos) << c.what << ": have \"" << why << "\"";
        EXPECT_TRUE(p.bytes.empty()) << c.what;
    }
}

TEST(DescribePreparedPicture, SaysWhatWasDone) {
    PreparedPicture p;
    p.action = PictureAction::Scaled;
    p.originalFormatName = "JPEG";
    p.format = PictureFormat::Jpeg;
    p.originalSize = {4000, 3000};
    p.size = {260, 195};
    p.originalBytes = 4123456;
    p.preparedBytes = 21400;
    EXPECT_EQ(describePreparedPicture(p), "4000x3000 JPEG, 4.1 MB -> 260x195 JPEG, 21 KB");
    p.action = PictureAction::Kept;
    EXPECT_EQ(describePreparedPicture(p), "kept: 260x195 JPEG, 21 KB");
}

}  // namespace
