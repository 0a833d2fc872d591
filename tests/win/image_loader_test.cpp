// Picture resources: JPEG/GIF through OLE fitted to the box, answer pictures unscrambled, PNGs from raw data, failures.
#include "images/image_loader_win.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "images/png_bitmap_win.h"
#include "images/png_rows.h"
#include "quizdata/quiz_executable_win.h"
#include "support/win_test_support.h"

namespace {

using Bytes = std::vector<uint8_t>;

// tests/data/pictures beside this file's folder.
std::string picturesDir() {
    // __FILE__ is the path the compiler was given. If that was relative, the pictures are found
    // only when the tests run from the matching directory.
    std::string here = __FILE__;
    size_t slash = here.find_last_of("/\\");
    // Cuts off the file name and steps up one folder: "tests/win/image_loader_test.cpp" becomes
    // "tests/win/../data/pictures/".
    return here.substr(0, slash) + "/../data/pictures/";
}

// A file that cannot be opened gives an empty vector, the same as an empty file, so callers check
// for emptiness.
Bytes readFile(const std::string& path) {
    Bytes out;
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return out;
    uint8_t buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.insert(out.end(), buf, buf + n);
    std::fclose(f);
    return out;
}

Bytes picture(const char* name) {
    Bytes b = readFile(picturesDir() + name);
    // EXPECT is used because the ASSERT macros return without a value and do not compile in a
    // function with a result. The test goes on with empty bytes.
    EXPECT_FALSE(b.empty()) << "missing test picture " << name;
    return b;
}

// Exchanges the two four-bit halves of each byte, so 0xD8 becomes 0x8D. Applying it twice restores
// the input, so the same step both scrambles and unscrambles.
Bytes swapHalves(Bytes b) {
    for (uint8_t& x : b) x = static_cast<uint8_t>((x << 4) | (x >> 4));
    return b;
}

// A copy of the player with the given resources, loaded as a data file.
class PictureModule {
public:
    explicit PictureModule(const std::vector<QuizResource>& resources) {
        char dir[MAX_PATH];
        GetTempPathA(sizeof dir, dir);
        char name[MAX_PATH];
        // With 0 as the number, Windows picks an unused name and creates the file at once, which
        // reserves it until the player copy is written there.
        GetTempFileNameA(dir, "vxi", 0, name);
        path_ = name;
        std::string error;
        EXPECT_TRUE(writeQuizExecutable(VEXAL_PLAYER_EXE, path_.c_str(), resources, &error)) << error;
        // As a data file the copy is only mapped for resource lookups; none of its code runs.
        module_ = LoadLibraryExA(path_.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
        EXPECT_NE(module_, nullptr) << "LoadLibraryEx error " << GetLastError();
    }
    // The module is freed first because Windows does not delete a file that is still mapped.
    // Anything pointing into its resources ends here too.
    ~PictureModule() {
        if (module_) FreeLibrary(module_);
        DeleteFileA(path_.c_str());
    }
    // The handle stays owned by this object, so it must not be freed by the caller or used after
    // the object is gone.
    HMODULE get() const { return module_; }

private:
    std::string path_;
    HMODULE module_ = nullptr;
};

struct Size {
    int width, height;
};

// A null or deleted bitmap makes GetObjectA fail and leaves the zeroed structure, so the size
// comes back as 0x0.
Size sizeOf(HBITMAP bitmap) {
    BITMAP b{};
    GetObjectA(bitmap, sizeof b, &b);
    return {b.bmWidth, b.bmHeight};
}

// A bitmap's pixels as 32-bit BGRX, top row first.
std::vector<uint32_t> pixelsOf(HBITMAP bitmap) {
    Size s = sizeOf(bitmap);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = s.width;
    // A negative height asks GetDIBits for rows from the top down; a positive one would put the
    // bottom row first.
    info.bmiHeader.biHeight = -s.height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    std::vector<uint32_t> out(size_t(s.width) * s.height);
    HDC screen = GetDC(nullptr);
    int rows = GetDIBits(screen, bitmap, 0, s.height, out.data(), &info, DIB_RGB_COLORS);
    ReleaseDC(nullptr, screen);
    EXPECT_EQ(rows, s.height);
    // The fourth byte of a 32-bit BI_RGB pixel has no defined value, so it is cleared before
    // pixels are compared. Red then reads 0xFF0000 and blue 0x0000FF.
    for (uint32_t& p : out) p &= 0xFFFFFF;
    return out;
}


struct FitCase {
    const char* file;
    // The fitted size is the one for a box of 260 by 260.
    Size original, fitted;
};

// The longer side becomes 260, enlarging if needed, and the other is scaled alike with its
// fraction dropped: 3x7 gives 3 * 260 / 7 = 111.4, so 111. The 45x50 row expects 233 although 45 *
// 260 / 50 is exactly 234, so a change to exact integer arithmetic would fail here.
const FitCase kFitCases[] = {
    {"picture-366x283.jpg", {366, 283}, {260, 201}}, {"picture-640x480.gif", {640, 480}, {260, 195}},
    {"picture-300x200.jpg", {300, 200}, {260, 173}}, {"picture-200x300.gif", {200, 300}, {173, 260}},
    {"picture-100x50.jpg", {100, 50}, {260, 130}},   {"picture-184x184.gif", {184, 184}, {260, 260}},
    {"picture-3x7.jpg", {3, 7}, {111, 260}},         {"picture-1x1.gif", {1, 1}, {260, 260}},
    {"picture-45x50.jpg", {45, 50}, {233, 260}},     {"picture-260x260.jpg", {260, 260}, {260, 260}},
};

TEST(ImageLoader, PicturesComeBackFittedToTheBox) {
    std::vector<QuizResource> resources;
    // The position in the table fixes the resource number, 401 for the first row, and the second
    // loop relies on the same numbering.
    for (size_t i = 0; i < std::size(kFitCases); ++i) {
        resources.push_back({"IMG", int(401 + i), picture(kFitCases[i].file)});
    }
    PictureModule module(resources);
    MessageBoxWatcher watcher;
    for (size_t i = 0; i < std::size(kFitCases); ++i) {
        const FitCase& c = kFitCases[i];
        // Decoding alone must keep the original size, so a wrong size further down points to the
        // fitting step.
        HBITMAP original = loadPicture(resources[i].bytes.data(), resources[i].bytes.size());
        ASSERT_NE(original, nullptr) << c.file;
        Size o = sizeOf(original);
        EXPECT_TRUE(o.width == c.original.width && o.height == c.original.height)
            << c.file << ": loadPicture gave " << o.width << "x" << o.height;
        DeleteObject(original);

        HBITMAP fitted = loadImage(module.get(), int(401 + i), "IMG", 260, 260);
        ASSERT_NE(fitted, nullptr) << c.file;
        Size f = sizeOf(fitted);
        EXPECT_TRUE(f.width == c.fitted.width && f.height == c.fitted.height)
            << c.file << ": have " << f.width << "x" << f.height << ", want " << c.fitted.width << "x"
            << c.fitted.height;
        DeleteObject(fitted);
    }
    EXPECT_TRUE(watcher.seen().empty());
}

TEST(ImageLoader, FitBitmapScalesAnyBitmapAndTakesItsOwnership) {
    HDC screen = GetDC(nullptr);
    for (const FitCase& c : kFitCases) {
        // Blank bitmaps keep the decoders out of this test, so only the scaling is checked.
        HBITMAP b = CreateCompatibleBitmap(screen, c.original.width, c.original.height);
        HBITMAP fitted = fitBitmap(b, 260, 260);
        Size f = sizeOf(fitted);
        EXPECT_TRUE(f.width == c.fitted.width && f.height == c.fitted.height)
            << c.original.width << "x" << c.original.height << ": have " << f.width << "x" << f.height;
        BITMAP gone;
        // GetObjectA returns 0 for a handle that no longer exists. This holds for the 260x260 row
        // too, so even a bitmap that already fits is replaced by a new one, and the caller deletes
        // only the result.
        EXPECT_EQ(GetObjectA(b, sizeof gone, &gone), 0) << "the source bitmap is deleted";
        DeleteObject(fitted);
    }
    // A box of other proportions, and a sliver thinner than a pixel once scaled.
    HBITMAP wide = fitBitmap(CreateCompatibleBitmap(screen, 100, 50), 400, 100);
    Size w = sizeOf(wide);
    // The box allows a factor of 4 across but only 2 down, and the smaller one counts: 100x50
    // becomes 200x100.
    EXPECT_TRUE(w.width == 200 && w.height == 100) << w.width << "x" << w.height;
    DeleteObject(wide);
    HBITMAP sliver = fitBitmap(CreateCompatibleBitmap(screen, 1, 2000), 260, 260);
    Size s = sizeOf(sliver);
    // Scaled by 260 / 2000 the width would be 0.13 and drop to 0, so it is held at 1.
    EXPECT_TRUE(s.width == 1 && s.height == 260) << s.width << "x" << s.height;
    DeleteObject(sliver);
    ReleaseDC(nullptr, screen);
    EXPECT_EQ(fitBitmap(nullptr, 260, 260), nullptr);
}

TEST(ImageLoader, AnswerPicturesAreUnscrambledAboveTenThousand) {
    Bytes jpeg = picture("picture-366x283.jpg");
    Bytes gif = picture("picture-184x184.gif");
    // The numbers sit on both sides of the limit: 9999 and 10000 are read as stored, while 10001
    // and 10401 have their halves swapped back.
    PictureModule module({{"IMG", 401, jpeg},
                          {"IMG", 10401, swapHalves(jpeg)},
                          {"IMG", 10000, gif},
                          {"IMG", 10001, swapHalves(gif)},
                          {"IMG", 9999, swapHalves(gif)}});
    MessageBoxWatcher watcher;
    HBITMAP plain = loadImage(module.get(), 401, "IMG", 260, 260);
    HBITMAP answer = loadImage(module.get(), 10401, "IMG", 260, 260);
    // Loaded twice because unscrambling in place would swap the stored bytes back on the second
    // call and leave no readable picture.
    HBITMAP again = loadImage(module.get(), 10401, "IMG", 260, 260);
    ASSERT_NE(plain, nullptr);
    ASSERT_NE(answer, nullptr);
    ASSERT_NE(again, nullptr) << "the second load of an answer picture";
    std::vector<uint32_t> want = pixelsOf(plain);
    EXPECT_TRUE(pixelsOf(answer) == want);
    EXPECT_TRUE(pixelsOf(again) == want) << "the stored picture was changed by the first load";

    HBITMAP tenThousand = loadImage(module.get(), 10000, "IMG", 260, 260);
    HBITMAP tenThousandOne = loadImage(module.get(), 10001, "IMG", 260, 260);
    EXPECT_NE(tenThousand, nullptr) << "10000 is stored plain";
    EXPECT_NE(tenThousandOne, nullptr) << "10001 is stored scrambled";
    // A failed load is already reported above, and the guard keeps pixelsOf from working on a null
    // bitmap.
    if (tenThousand && tenThousandOne) EXPECT_TRUE(pixelsOf(tenThousand) == pixelsOf(tenThousandOne));
    // Scrambled bytes under a plain number are no picture, and say nothing.
    EXPECT_EQ(loadImage(module.get(), 9999, "IMG", 260, 260), nullptr);
    for (HBITMAP b : {plain, answer, again, tenThousand, tenThousandOne}) DeleteObject(b);
    EXPECT_TRUE(watcher.seen().empty());
}

TEST(ImageLoader, MissingAndUndecodablePicturesAreNullSilently) {
    Bytes jpeg = picture("picture-366x283.jpg");
    // The cases cover bytes that are no picture, a JPEG cut off after 40 bytes, and numbers with
    // no resource on either side of 10000.
    PictureModule module({{"IMG", 401, Bytes{'n', 'o', 't', ' ', 'a', ' ', 'j', 'p', 'e', 'g'}},
                          {"IMG", 402, Bytes(jpeg.begin(), jpeg.begin() + 40)}});
    MessageBoxWatcher watcher;
    EXPECT_EQ(loadImage(module.get(), 401, "IMG", 260, 260), nullptr);
    EXPECT_EQ(loadImage(module.get(), 402, "IMG", 260, 260), nullptr);
    EXPECT_EQ(loadImage(module.get(), 499, "IMG", 260, 260), nullptr);
    EXPECT_EQ(loadImage(module.get(), 10499, "IMG", 260, 260), nullptr);
    EXPECT_EQ(loadImage(module.get(), 0, "IMG", 260, 260), nullptr);
    // Six bytes are just the GIF signature, with no screen size or image behind it.
    EXPECT_EQ(loadPicture("GIF89a", 6), nullptr);
    // The absence of a message box cannot be waited for, so this leaves time for one to appear
    // before the check.
    Sleep(200);
    EXPECT_TRUE(watcher.seen().empty());
}

// ---- The PNG path ------------------------------------------------------------

TEST(PngBitmap, PngInRawDataIsShownWhenNoImgExists) {
    Bytes png = picture("picture-40x30.png");
    PictureModule module({{"", 403, png}, {"", 10403, png}, {"IMG", 404, picture("picture-100x50.jpg")},
                          {"", 404, png}});
    MessageBoxWatcher watcher;
    for (int number : {403, 10403}) {  // PNGs are never scrambled
        HBITMAP b = loadImage(module.get(), number, "IMG", 260, 260);
        ASSERT_NE(b, nullptr) << number;
        Size s = sizeOf(b);
        // The PNG goes through the same fitting as other pictures: 40x30 becomes 260 wide and 30 *
        // 260 / 40 = 195 high.
        EXPECT_TRUE(s.width == 260 && s.height == 195) << number << ": " << s.width << "x" << s.height;
        std::vector<uint32_t> p = pixelsOf(b);
        // Row 100, column 30. Columns 30 and 230 lie well away from the middle at 130, where
        // scaling may blend the two colours.
        EXPECT_EQ(p[100 * 260 + 30], 0xFF0000u) << "left half red";
        EXPECT_EQ(p[100 * 260 + 230], 0x0000FFu) << "right half blue";
        DeleteObject(b);
    }
    // An IMG resource of the number wins over the PNG.
    HBITMAP img = loadImage(module.get(), 404, "IMG", 260, 260);
    Size s = sizeOf(img);
    // The height tells which resource was used: the 100x50 JPEG gives 130, while the 40x30 PNG
    // would give 195.
    EXPECT_TRUE(s.width == 260 && s.height == 130) << s.width << "x" << s.height;
    DeleteObject(img);
    EXPECT_TRUE(watcher.seen().empty());
}

TEST(PngBitmap, DamagedPngsSayWhy) {
    // The first 33 bytes, reused below, are the 8-byte PNG signature and the 25-byte IHDR chunk.
    Bytes png = picture("picture-40x30.png");
    // The header kept, the image data a deflate block of the reserved type 3.
    Bytes damaged(png.begin(), png.begin() + 33);
    for (uint8_t b : Bytes{0, 0, 0, 7, 'I', 'D', 'A', 'T', 0x78, 0x01, 0x07, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 'I', 'E', 'N', 'D',
                      0, 0, 0, 0}) {
        damaged.push_back(b);
    }
    Bytes notPng = {'P', 'N', 'G', '?', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    PictureModule module({{"", 405, damaged}, {"", 406, notPng}});
    struct Case {
        int number;
        const char* text;
    };
    // One input fails in its image data and the other at its signature, yet both must show the
    // same text.
    for (const Case& c : {Case{405, "Error: couldn't decode PNG resource"}, Case{406, "Error: couldn't decode PNG resource"}}) {
        // A new watcher for each case, so the single box counted below belongs to that case.
        MessageBoxWatcher watcher;
        EXPECT_EQ(loadImage(module.get(), c.number, "IMG", 260, 260), nullptr);
        std::vector<MessageBoxWatcher::Seen> seen = watcher.waitFor(1, 3000);
        // Has to stop the test on failure, because the lines below index the first entry.
        ASSERT_EQ(seen.size(), 1u) << c.number;
        EXPECT_EQ(seen[0].title, "Information");
        EXPECT_EQ(seen[0].text, c.text);
    }
}

TEST(PngBitmap, StepsAndBitmapFormat) {
    PictureModule module({{"", 403, picture("picture-40x30.png")}});
    PngDecoder decoder{};
    // A missing resource reports its error but leaves the decoder empty, so the same decoder can
    // be loaded afterwards.
    EXPECT_FALSE(loadPngFromResource(&decoder, module.get(), 499));
    EXPECT_EQ(decoder.error, PngError::ResourceMissing);
    EXPECT_EQ(decoder.state, PngState::Empty);

    ASSERT_TRUE(loadPngFromResource(&decoder, module.get(), 403));
    // Borrowed means that the decoder points at the resource bytes inside the module, so the
    // module must stay loaded until the decoder is released.
    EXPECT_EQ(decoder.source, kPngSourceBorrowed);
    // A second load is refused without harming the first, and so is a bitmap asked for before
    // decoding: decodePng still succeeds after both errors.
    EXPECT_FALSE(loadPngFromResource(&decoder, module.get(), 403));
    EXPECT_EQ(decoder.error, PngError::AlreadyLoaded);
    EXPECT_EQ(createPngBitmap(&decoder), nullptr);
    EXPECT_EQ(decoder.error, PngError::WrongState);
    ASSERT_TRUE(decodePng(&decoder));
    HBITMAP section = createPngBitmap(&decoder);
    ASSERT_NE(section, nullptr);
    // Making the bitmap does not use up the decoded picture.
    EXPECT_EQ(decoder.state, PngState::Decoded);
    DIBSECTION dib{};
    ASSERT_EQ(GetObjectA(section, sizeof dib, &dib), int(sizeof dib));
    EXPECT_EQ(dib.dsBm.bmBitsPixel, 24);
    EXPECT_EQ(dib.dsBm.bmWidth, 40);
    EXPECT_EQ(dib.dsBm.bmHeight, 30);
    // 40 pixels of 3 bytes make 120, already a multiple of 4, so these rows need no padding.
    EXPECT_EQ(dib.dsBm.bmWidthBytes, 120);
    const uint8_t* first = static_cast<const uint8_t*>(dib.dsBm.bmBits);
    EXPECT_EQ((std::vector<int>{first[0], first[1], first[2]}), (std::vector<int>{0, 0, 255}));  // B, G, R
    DeleteObject(section);
    releasePngDecoder(&decoder);
    EXPECT_EQ(decoder.state, PngState::Empty);
}

// PngSuite, kept with the other test data.
std::string pngSuiteDir() { return picturesDir() + "../pngsuite/"; }

TEST(PngBitmap, SectionsHoldTheNativeFormatTopDown) {
    // The choice mixes grey, palette, true-colour and alpha pictures of several bit depths, some
    // of them interlaced.
    const char* const files[] = {"basn0g01", "basn0g02", "basn0g04", "basn0g16", "basn2c08", "basn3p02",
                                 "basn3p04", "basn4a08", "basn6a08", "basi6a16", "s03i3p01", "basi3p01"};
    std::vector<QuizResource> resources;
    for (size_t i = 0; i < std::size(files); ++i) {
        resources.push_back({"", int(501 + i), readFile(pngSuiteDir() + files[i] + ".png")});
        ASSERT_FALSE(resources.back().bytes.empty()) << files[i] << " not found in " << pngSuiteDir();
    }
    PictureModule module(resources);
    for (size_t i = 0; i < std::size(files); ++i) {
        SCOPED_TRACE(files[i]);
        // What the portable path makes of the same bytes.
        const Bytes& file = resources[i].bytes;
        PngDecoder portable{};
        ASSERT_TRUE(loadPngFromMemory(&portable, file.data(), file.size()) && decodePng(&portable));
        PngPixelFormat format;
        ASSERT_EQ(pngPixelFormat(&portable, &format), PngError::Ok);
        // The format has to be filled in first, since its size fixes the output buffer. The work
        // buffer is scratch space for the conversion.
        Bytes want(static_cast<size_t>(format.size)), work(pngRowWorkSize(&portable));
        ASSERT_EQ(convertPngRows(&portable, &format, want.data(), want.size(), work.data(), work.size()), PngError::Ok);

        PngDecoder decoder{};
        ASSERT_TRUE(loadPngFromResource(&decoder, module.get(), int(501 + i)));
        ASSERT_TRUE(decodePng(&decoder));
        HBITMAP section = createPngBitmap(&decoder);
        ASSERT_NE(section, nullptr);
        DIBSECTION dib{};
        ASSERT_EQ(GetObjectA(section, sizeof dib, &dib), int(sizeof dib));
        EXPECT_EQ(dib.dsBm.bmBitsPixel, format.bitsPerPixel);
        EXPECT_EQ(dib.dsBm.bmWidth, int(portable.width));
        EXPECT_EQ(dib.dsBm.bmHeight, int(portable.height));
        EXPECT_EQ(uint32_t(dib.dsBm.bmWidthBytes), format.stride);
        // Row by row, only the bytes that hold pixels (the padding is not ours).
        const uint8_t* bits = static_cast<const uint8_t*>(dib.dsBm.bmBits);
        // Rounds the pixel bits up to whole bytes: 3 pixels of 1 bit need (3 + 7) / 8 = 1 byte,
        // although a DIB row always takes a multiple of 4.
        size_t used = (size_t(portable.width) * format.bitsPerPixel + 7) / 8;
        for (uint32_t y = 0; y < portable.height; ++y) {
            // Both sides count rows from the start of their buffer, so a section stored bottom-up
            // would fail here on a picture whose rows differ.
            ASSERT_EQ(std::memcmp(bits + y * format.stride, want.data() + y * format.stride, used), 0) << "row " << y;
        }
        if (format.colourCount) {
            // GetDIBColorTable reads the table of the section selected into a DC, so a memory DC
            // is needed just for that.
            HDC dc = CreateCompatibleDC(nullptr);
            HGDIOBJ old = SelectObject(dc, section);
            RGBQUAD table[256] = {};
            UINT n = GetDIBColorTable(dc, 0, 256, table);
            // The section must leave the DC before it is deleted below, because a bitmap still
            // selected cannot be deleted.
            SelectObject(dc, old);
            DeleteDC(dc);
            EXPECT_GE(n, format.colourCount);  // a 4-bit table of 4 greys may be reported at its full 16
            for (unsigned c = 0; c < format.colourCount && c < n; ++c) {
                const PngColour& w = format.colours[c];
                EXPECT_TRUE(table[c].rgbBlue == w.blue && table[c].rgbGreen == w.green && table[c].rgbRed == w.red)
                    << "colour " << c;
            }
        }
        DeleteObject(section);
        releasePngDecoder(&decoder);
        releasePngDecoder(&portable);
    }
}

}  // namespace
