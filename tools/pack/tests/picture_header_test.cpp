// Picture headers read before any decoder: the size each format claims, the
// largest frame or page of GIF and TIFF files, and headers cut short, lying
// or claiming too much, each built here byte by byte; and agreement with a
// real decoder on files a real encoder wrote.
#include "picture_header.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "picture_decoding.h"

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#define STBI_WRITE_NO_STDIO
#include "stb_image_write.h"

namespace {

using Bytes = std::vector<uint8_t>;

constexpr uint64_t kLimit = 50u * 1000 * 1000;

Bytes operator+(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}
Bytes text(const char* s) { return Bytes(s, s + std::char_traits<char>::length(s)); }
Bytes be16(uint32_t v) { return {uint8_t(v >> 8), uint8_t(v)}; }
Bytes le16(uint32_t v) { return {uint8_t(v), uint8_t(v >> 8)}; }
Bytes be32(uint32_t v) { return be16(v >> 16) + be16(v & 0xFFFF); }
Bytes le32(uint32_t v) { return le16(v & 0xFFFF) + le16(v >> 16); }

// JPEG: SOI, a JFIF APP0, then the given segments.
Bytes jpegSegment(uint8_t marker, const Bytes& body) { return Bytes{0xFF, marker} + be16(body.size() + 2) + body; }
Bytes frame(uint8_t marker, uint32_t width, uint32_t height) {
    return jpegSegment(marker, Bytes{8} + be16(height) + be16(width) + Bytes{3, 1, 0x22, 0, 2, 0x11, 1, 3, 0x11, 1});
}
Bytes jpeg(const Bytes& segments) { return Bytes{0xFF, 0xD8} + jpegSegment(0xE0, Bytes{'J', 'F', 'I', 'F', 0, 1, 1, 0, 0, 1, 0, 1, 0, 0}) + segments; }

// GIF: header, logical screen without colour table, then blocks.
Bytes gifScreen(uint32_t width, uint32_t height) { return text("GIF89a") + le16(width) + le16(height) + Bytes{0, 0, 0}; }
Bytes gifFrame(uint32_t width, uint32_t height) {
    return Bytes{0x2C} + le16(0) + le16(0) + le16(width) + le16(height) + Bytes{0} + Bytes{2, 2, 0x4C, 0x01, 0};
}
const Bytes kGifTrailer = {0x3B};
const Bytes kGifComment = {0x21, 0xFE, 3, 'a', 'b', 'c', 0};

Bytes png(uint32_t width, uint32_t height, const char* type = "IHDR") {
    return text("\x89PNG\r\n\x1A\n") + be32(13) + text(type) + be32(width) + be32(height) + Bytes{8, 6, 0, 0, 0} +
           be32(0);
}

Bytes bmp(uint32_t width, uint32_t height) {
    return text("BM") + le32(54) + le32(0) + le32(54) + le32(40) + le32(width) + le32(height) + le16(1) + le16(24) +
           Bytes(24, 0);
}
Bytes bmpCore(uint32_t width, uint32_t height) {
    return text("BM") + le32(26) + le32(0) + le32(26) + le32(12) + le16(width) + le16(height) + le16(1) + le16(24);
}

// TIFF, little-endian: one directory per {width, height, type}, chained in order.
struct TiffImage {
    uint32_t width, height;
    uint16_t type;  // 3 SHORT, 4 LONG
};
Bytes tiffEntry(uint16_t tag, uint16_t type, uint32_t value) {
    return le16(tag) + le16(type) + le32(1) + (type == 3 ? le16(value) + le16(0) : le32(value));
}
Bytes tiff(const std::vector<TiffImage>& images, bool loop = false) {
    Bytes out = text("II*") + Bytes{0} + le32(8);
    for (size_t i = 0; i < images.size(); ++i) {
        const size_t at = out.size(), next = at + 2 + 3 * 12 + 4;
        out = out + le16(3) + tiffEntry(256, images[i].type, images[i].width) +
              tiffEntry(257, images[i].type, images[i].height) + tiffEntry(259, 3, 1);
        out = out + le32(loop ? static_cast<uint32_t>(at) : i + 1 < images.size() ? static_cast<uint32_t>(next) : 0);
    }
    return out;
}

TEST(ReadPictureHeader, ReadsClaimsAndRefusesBadOnes) {
    struct Case {
        const char* what;
        Bytes bytes;
        HeaderStatus status;
        HeaderFormat format;
        uint32_t width, height;  // checked when Ok or TooLarge
    };
    const Bytes cutSof = frame(0xC0, 640, 480);
    const Case cases[] = {
        {"baseline JPEG", jpeg(frame(0xC0, 640, 480)), HeaderStatus::Ok, HeaderFormat::Jpeg, 640, 480},
        {"progressive JPEG after a table and fill bytes",
         jpeg(jpegSegment(0xC4, Bytes(20, 0)) + Bytes{0xFF, 0xFF} + frame(0xC2, 3000, 4000)), HeaderStatus::Ok,
         HeaderFormat::Jpeg, 3000, 4000},
        {"JPEG claiming 60000 x 60000", jpeg(frame(0xC0, 60000, 60000)), HeaderStatus::TooLarge, HeaderFormat::Jpeg,
         60000, 60000},
        {"JPEG with a height left to a DNL marker", jpeg(frame(0xC0, 640, 0)), HeaderStatus::Damaged, HeaderFormat::Jpeg},
        {"JPEG scan before any frame header", jpeg(jpegSegment(0xDA, Bytes(10, 0)) + frame(0xC0, 8, 8)),
         HeaderStatus::Damaged, HeaderFormat::Jpeg},
        {"JPEG frame header cut short", jpeg(Bytes(cutSof.begin(), cutSof.end() - 3)), HeaderStatus::Damaged,
         HeaderFormat::Jpeg},
        {"JPEG segment longer than the file", jpeg(Bytes{0xFF, 0xE1, 0xFF, 0xF0, 1, 2}), HeaderStatus::Damaged,
         HeaderFormat::Jpeg},
        {"JPEG with only its start", {0xFF, 0xD8, 0xFF}, HeaderStatus::Damaged, HeaderFormat::Jpeg},
        {"GIF", gifScreen(10, 20) + kGifComment + gifFrame(10, 20) + kGifTrailer, HeaderStatus::Ok, HeaderFormat::Gif,
         10, 20},
        {"GIF without a trailer", gifScreen(10, 20) + gifFrame(10, 20), HeaderStatus::Ok, HeaderFormat::Gif, 10, 20},
        {"GIF frame larger than its screen", gifScreen(10, 10) + gifFrame(10, 10) + gifFrame(60000, 60000),
         HeaderStatus::TooLarge, HeaderFormat::Gif, 60000, 60000},
        {"GIF screen of 60000 x 60000", gifScreen(60000, 60000) + gifFrame(1, 1) + kGifTrailer, HeaderStatus::TooLarge,
         HeaderFormat::Gif, 60000, 60000},
        {"GIF of 20 bytes, no frame", gifScreen(1, 1) + kGifComment + kGifTrailer, HeaderStatus::Damaged,
         HeaderFormat::Gif},
        {"GIF frame of width 0", gifScreen(10, 10) + gifFrame(0, 10), HeaderStatus::Damaged, HeaderFormat::Gif},
        {"PNG", png(100, 50), HeaderStatus::Ok, HeaderFormat::Png, 100, 50},
        {"PNG claiming 60000 x 60000", png(60000, 60000), HeaderStatus::TooLarge, HeaderFormat::Png, 60000, 60000},
        {"PNG of width 0", png(0, 50), HeaderStatus::Damaged, HeaderFormat::Png},
        {"PNG side beyond 2^31 - 1", png(0x80000000u, 1), HeaderStatus::Damaged, HeaderFormat::Png},
        {"PNG starting with another chunk", png(100, 50, "gAMA"), HeaderStatus::Damaged, HeaderFormat::Png},
        {"PNG signature alone", text("\x89PNG\r\n\x1A\n"), HeaderStatus::Damaged, HeaderFormat::Png},
        {"BMP", bmp(640, 480), HeaderStatus::Ok, HeaderFormat::Bmp, 640, 480},
        {"top-down BMP", bmp(640, 0u - 480), HeaderStatus::Ok, HeaderFormat::Bmp, 640, 480},
        {"OS/2 BMP", bmpCore(33, 44), HeaderStatus::Ok, HeaderFormat::Bmp, 33, 44},
        {"BMP of negative width", bmp(0u - 640, 480), HeaderStatus::Damaged, HeaderFormat::Bmp},
        {"BMP of height -2^31", bmp(640, 0x80000000u), HeaderStatus::Damaged, HeaderFormat::Bmp},
        {"BMP claiming 20000 x 20000", bmp(20000, 20000), HeaderStatus::TooLarge, HeaderFormat::Bmp, 20000, 20000},
        {"BMP cut in its info header", Bytes{'B', 'M', 1, 2, 0, 0, 0x7F} + text(" no bitmap"), HeaderStatus::Damaged, HeaderFormat::Bmp},
        {"TIFF of SHORT sides", tiff({{300, 200, 3}}), HeaderStatus::Ok, HeaderFormat::Tiff, 300, 200},
        {"TIFF of two pages, the second larger", tiff({{300, 200, 4}, {500, 400, 4}}), HeaderStatus::Ok,
         HeaderFormat::Tiff, 500, 400},
        {"TIFF whose second page claims 60000 x 60000", tiff({{300, 200, 3}, {60000, 60000, 4}}),
         HeaderStatus::TooLarge, HeaderFormat::Tiff, 60000, 60000},
        {"TIFF whose directory points to itself", tiff({{300, 200, 3}}, true), HeaderStatus::Ok, HeaderFormat::Tiff,
         300, 200},
        {"TIFF side of type RATIONAL", tiff({{300, 200, 5}}), HeaderStatus::Damaged, HeaderFormat::Tiff},
        {"TIFF directory past the end", text("II*") + Bytes{0} + le32(4000), HeaderStatus::Damaged,
         HeaderFormat::Tiff},
        {"TIFF without sides", text("II*") + Bytes{0} + le32(8) + le16(0) + le32(0), HeaderStatus::Damaged,
         HeaderFormat::Tiff},
        {"text", text("titre: not a picture"), HeaderStatus::Unknown, HeaderFormat::Unknown},
        {"nothing", {}, HeaderStatus::Unknown, HeaderFormat::Unknown},
    };
    for (const Case& c : cases) {
        PictureHeader header;
        const HeaderStatus status = readPictureHeader(c.bytes.data(), c.bytes.size(), kLimit, &header);
        EXPECT_EQ(status, c.status) << c.what;
        EXPECT_EQ(header.format, c.format) << c.what;
        if (c.status == HeaderStatus::Ok || c.status == HeaderStatus::TooLarge) {
            EXPECT_EQ(header.width, c.width) << c.what << ": have " << header.width << " x " << header.height;
            EXPECT_EQ(header.height, c.height) << c.what << ": have " << header.width << " x " << header.height;
        }
    }
}

TEST(ReadPictureHeader, EveryCutOfAGoodFileIsRefusedOrReadAsItWas) {
    // A prefix is refused, or, once the header is whole, read as the whole
    // file is: never a read past the end, never another size.
    for (const Bytes& whole : {jpeg(frame(0xC0, 640, 480)), gifScreen(4, 4) + gifFrame(4, 4) + gifFrame(8, 2),
                               png(100, 50), bmp(640, 480), tiff({{300, 200, 3}, {30, 20, 4}})}) {
        PictureHeader full;
        ASSERT_EQ(readPictureHeader(whole.data(), whole.size(), kLimit, &full), HeaderStatus::Ok);
        for (size_t n = 0; n < whole.size(); ++n) {
            const Bytes cut(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(n));
            PictureHeader header;
            const HeaderStatus status = readPictureHeader(cut.data(), cut.size(), kLimit, &header);
            const std::string what = std::to_string(n) + " bytes of " + headerFormatName(full.format);
            if (status == HeaderStatus::Ok) {
                EXPECT_EQ(header.width, full.width) << what;
                EXPECT_EQ(header.height, full.height) << what;
            } else {
                EXPECT_TRUE(status == HeaderStatus::Damaged || status == HeaderStatus::Unknown) << what;
            }
        }
    }
}

// An APP1 "Exif" segment whose first directory gives `orientation` (tag 274, SHORT).
Bytes exifSegment(uint32_t orientation, bool little) {
    auto u16 = [&](uint32_t v) { return little ? le16(v) : be16(v); };
    auto u32 = [&](uint32_t v) { return little ? le32(v) : be32(v); };
    const Bytes tiffHead = little ? text("II*") + Bytes{0} : text("MM") + Bytes{0, '*'};
    const Bytes tiffBody = tiffHead + u32(8) + u16(2) + u16(271) + u16(2) + u32(1) + u32(0) + u16(274) + u16(3) +
                           u32(1) + u16(orientation) + u16(0) + u32(0);
    return jpegSegment(0xE1, text("Exif") + Bytes{0, 0} + tiffBody);
}

TEST(JpegOrientation, ReadsTheExifTagOrSaysAsStored) {
    const Bytes sof = frame(0xC0, 40, 20);
    const Bytes withExif = exifSegment(6, true) + sof;
    const struct {
        const char* what;
        Bytes bytes;
        int want;
    } cases[] = {
        {"little-endian, turned right", jpeg(exifSegment(6, true) + sof), 6},
        {"big-endian, turned left", jpeg(exifSegment(8, false) + sof), 8},
        {"mirrored", jpeg(exifSegment(2, true) + sof), 2},
        {"no EXIF", jpeg(sof), 1},
        {"a value past 8", jpeg(exifSegment(9, true) + sof), 1},
        {"EXIF cut short", jpeg(Bytes(withExif.begin(), withExif.begin() + 20)), 1},
        {"a PNG", png(10, 10), 1},
        {"nothing", {}, 1},
    };
    for (const auto& c : cases) EXPECT_EQ(jpegOrientation(c.bytes.data(), c.bytes.size()), c.want) << c.what;
}

void appendTo(void* context, void* data, int size) {
    auto* out = static_cast<Bytes*>(context);
    out->insert(out->end(), static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
}

TEST(ReadPictureHeader, AgreesWithADecoderOnFilesAnEncoderWrote) {
    const int width = 37, height = 23;
    const std::vector<uint8_t> pixels(static_cast<size_t>(width) * height * 3, 0x80);
    struct Written {
        const char* format;
        Bytes bytes;
    } files[] = {{"JPEG", {}}, {"PNG", {}}, {"BMP", {}}};
    stbi_write_jpg_to_func(appendTo, &files[0].bytes, width, height, 3, pixels.data(), 90);
    stbi_write_png_to_func(appendTo, &files[1].bytes, width, height, 3, pixels.data(), width * 3);
    stbi_write_bmp_to_func(appendTo, &files[2].bytes, width, height, 3, pixels.data());
    for (const Written& f : files) {
        PictureHeader header;
        ASSERT_EQ(readPictureHeader(f.bytes.data(), f.bytes.size(), kLimit, &header), HeaderStatus::Ok) << f.format;
        EXPECT_STREQ(headerFormatName(header.format), f.format);
        PicturePixels decoded;
        ASSERT_EQ(decodePicturePixels(f.bytes.data(), f.bytes.size(), &decoded), DecodeStatus::Ok) << f.format;
        EXPECT_EQ(static_cast<int>(header.width), decoded.width) << f.format;
        EXPECT_EQ(static_cast<int>(header.height), decoded.height) << f.format;
    }
}

}  // namespace
