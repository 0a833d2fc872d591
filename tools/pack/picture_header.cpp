// Picture headers read by hand (see picture_header.h). Every offset is checked
// against `size` before it is read; every walk moves forward by at least one
// byte or is bounded by a count, so a hostile file ends it quickly.
#include "picture_header.h"

#include <cstring>

namespace {

// Every check of the file's bytes returns through here.
#define HEADER_CHECK(condition)                                  \
    do {                                                         \
        if (!(condition)) return HeaderStatus::Damaged;          \
    } while (0)

struct Bytes {
    const uint8_t* p;
    size_t size;
    bool has(size_t at, size_t n) const { return at <= size && n <= size - at; }
    uint32_t be16(size_t at) const { return static_cast<uint32_t>(p[at]) << 8 | p[at + 1]; }
    uint32_t le16(size_t at) const { return static_cast<uint32_t>(p[at + 1]) << 8 | p[at]; }
    uint32_t be32(size_t at) const { return be16(at) << 16 | be16(at + 2); }
    uint32_t le32(size_t at) const { return le16(at + 2) << 16 | le16(at); }
};

// Keeps the larger of two claimed sizes, by area.
void keepLarger(uint32_t width, uint32_t height, PictureHeader* out) {
    if (static_cast<uint64_t>(width) * height > static_cast<uint64_t>(out->width) * out->height) {
        out->width = width;
        out->height = height;
    }
}

// Markers without a length: TEM, RST0-7, SOI.
bool standalone(uint8_t marker) { return marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8); }

// SOF0-SOF15 but DHT (C4), JPG (C8) and DAC (CC).
bool frameHeader(uint8_t marker) {
    return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

HeaderStatus readJpeg(const Bytes& b, PictureHeader* out) {
    size_t at = 2;
    for (;;) {
        HEADER_CHECK(b.has(at, 2) && b.p[at] == 0xFF);
        while (b.has(at, 2) && b.p[at + 1] == 0xFF) ++at;  // fill bytes
        HEADER_CHECK(b.has(at, 2));
        const uint8_t marker = b.p[at + 1];
        at += 2;
        if (standalone(marker)) continue;
        // The scan or the end before any frame header: no size to trust.
        HEADER_CHECK(marker != 0xDA && marker != 0xD9);
        HEADER_CHECK(b.has(at, 2));
        const size_t length = b.be16(at);
        HEADER_CHECK(length >= 2 && b.has(at, length));
        if (frameHeader(marker)) {
            HEADER_CHECK(length >= 8);
            const uint32_t height = b.be16(at + 3), width = b.be16(at + 5), components = b.p[at + 7];
            // A height of 0 is given later by a DNL marker, which the decoders do not read.
            HEADER_CHECK(width > 0 && height > 0 && components > 0 && length >= 8 + 3 * components);
            out->width = width;
            out->height = height;
            return HeaderStatus::Ok;
        }
        at += length;
    }
}

// Skips a chain of GIF sub-blocks ending with an empty one.
bool skipSubBlocks(const Bytes& b, size_t* at) {
    while (b.has(*at, 1)) {
        const size_t n = b.p[*at];
        *at += 1;
        if (n == 0) return true;
        if (!b.has(*at, n)) return false;
        *at += n;
    }
    return false;
}

size_t colourTableBytes(uint8_t flags) { return (flags & 0x80) ? 3u << ((flags & 7) + 1) : 0; }

HeaderStatus readGif(const Bytes& b, PictureHeader* out) {
    HEADER_CHECK(b.has(0, 13));
    out->width = b.le16(6);
    out->height = b.le16(8);
    size_t at = 13 + colourTableBytes(b.p[10]);
    bool frame = false;
    while (b.has(at, 1)) {
        const uint8_t block = b.p[at];
        if (block == 0x3B) break;  // trailer
        if (block == 0x21) {       // extension: label, then sub-blocks
            at += 2;
            if (!skipSubBlocks(b, &at)) break;
            continue;
        }
        // Bytes after the last frame that are no block end the file, as decoders take it.
        if (block != 0x2C) break;
        HEADER_CHECK(b.has(at, 10));
        const uint32_t width = b.le16(at + 5), height = b.le16(at + 7);
        HEADER_CHECK(width > 0 && height > 0);
        keepLarger(width, height, out);
        frame = true;
        at += 10 + colourTableBytes(b.p[at + 9]) + 1;  // and the LZW code size
        if (!skipSubBlocks(b, &at)) break;             // a last frame cut short still shows its top
    }
    HEADER_CHECK(frame);
    return HeaderStatus::Ok;
}

HeaderStatus readPng(const Bytes& b, PictureHeader* out) {
    HEADER_CHECK(b.has(8, 4 + 4 + 13) && b.be32(8) == 13 && std::memcmp(b.p + 12, "IHDR", 4) == 0);
    out->width = b.be32(16);
    out->height = b.be32(20);
    HEADER_CHECK(out->width > 0 && out->height > 0 && out->width <= 0x7FFFFFFF && out->height <= 0x7FFFFFFF);
    return HeaderStatus::Ok;
}

HeaderStatus readBmp(const Bytes& b, PictureHeader* out) {
    HEADER_CHECK(b.has(14, 4));
    const uint32_t infoSize = b.le32(14);
    if (infoSize == 12) {  // OS/2 core header: 16-bit sides
        HEADER_CHECK(b.has(18, 4));
        out->width = b.le16(18);
        out->height = b.le16(20);
    } else {
        HEADER_CHECK(infoSize >= 16 && b.has(18, 8));
        const uint32_t width = b.le32(18), height = b.le32(22);
        // Signed: a negative height is a top-down picture; a negative width is nothing.
        HEADER_CHECK(width <= 0x7FFFFFFF && height != 0x80000000u);
        out->width = width;
        out->height = height > 0x7FFFFFFF ? 0u - height : height;
    }
    HEADER_CHECK(out->width > 0 && out->height > 0);
    return HeaderStatus::Ok;
}

// A TIFF file may hold many images (pages); each is checked, up to this many.
constexpr int kMaxTiffImages = 256;

HeaderStatus readTiff(const Bytes& b, PictureHeader* out) {
    const bool little = b.p[0] == 'I';
    auto u16 = [&](size_t at) { return little ? b.le16(at) : b.be16(at); };
    auto u32 = [&](size_t at) { return little ? b.le32(at) : b.be32(at); };
    HEADER_CHECK(b.has(4, 4));
    size_t at = u32(4);
    for (int image = 0; image < kMaxTiffImages; ++image) {
        HEADER_CHECK(at >= 8 && b.has(at, 2));
        const size_t entries = u16(at);
        HEADER_CHECK(b.has(at + 2, entries * 12 + 4));
        uint32_t width = 0, height = 0;
        for (size_t i = 0; i < entries; ++i) {
            const size_t entry = at + 2 + i * 12;
            const uint32_t tag = u16(entry), type = u16(entry + 2);
            if (tag != 256 && tag != 257) continue;
            // SHORT or LONG, one value, held in the entry itself.
            HEADER_CHECK((type == 3 || type == 4) && u32(entry + 4) == 1);
            const uint32_t value = type == 3 ? u16(entry + 8) : u32(entry + 8);
            (tag == 256 ? width : height) = value;
        }
        HEADER_CHECK(width > 0 && height > 0);
        keepLarger(width, height, out);
        at = u32(at + 2 + entries * 12);
        if (at == 0) return HeaderStatus::Ok;
    }
    return HeaderStatus::Ok;  // more images than that are left to the decoder's first
}

#undef HEADER_CHECK

bool startsWith(const Bytes& b, const char* signature, size_t length) {
    return b.has(0, length) && std::memcmp(b.p, signature, length) == 0;
}

}  // namespace

HeaderStatus readPictureHeader(const uint8_t* bytes, size_t size, uint64_t maxPixels, PictureHeader* out) {
    *out = PictureHeader();
    const Bytes b{bytes, bytes ? size : 0};
    HeaderStatus status = HeaderStatus::Unknown;
    if (startsWith(b, "\xFF\xD8\xFF", 3)) {
        out->format = HeaderFormat::Jpeg;
        status = readJpeg(b, out);
    } else if (startsWith(b, "GIF87a", 6) || startsWith(b, "GIF89a", 6)) {
        out->format = HeaderFormat::Gif;
        status = readGif(b, out);
    } else if (startsWith(b, "\x89PNG\r\n\x1A\n", 8)) {
        out->format = HeaderFormat::Png;
        status = readPng(b, out);
    } else if (startsWith(b, "BM", 2)) {
        out->format = HeaderFormat::Bmp;
        status = readBmp(b, out);
    } else if (startsWith(b, "II*\0", 4) || startsWith(b, "MM\0*", 4)) {
        out->format = HeaderFormat::Tiff;
        status = readTiff(b, out);
    }
    if (status == HeaderStatus::Ok && static_cast<uint64_t>(out->width) * out->height > maxPixels)
        return HeaderStatus::TooLarge;
    return status;
}

int jpegOrientation(const uint8_t* bytes, size_t size) {
    const Bytes b{bytes, bytes ? size : 0};
    if (!startsWith(b, "\xFF\xD8", 2)) return 1;
    size_t at = 2;
    // The segments before the first scan; APP1 "Exif\0\0" holds a TIFF header.
    while (b.has(at, 4) && b.p[at] == 0xFF && b.p[at + 1] != 0xDA) {
        const uint8_t marker = b.p[at + 1];
        if (standalone(marker) || marker == 0xFF) {
            at += marker == 0xFF ? 1 : 2;
            continue;
        }
        const size_t length = b.be16(at + 2);
        if (length < 2 || !b.has(at + 2, length)) return 1;
        const size_t tiff = at + 10;
        if (marker == 0xE1 && length >= 8 + 8 && std::memcmp(b.p + at + 4, "Exif\0\0", 6) == 0) {
            const Bytes t{b.p + tiff, length - 8};
            const bool little = t.p[0] == 'I';
            if ((little ? std::memcmp(t.p, "II*\0", 4) : std::memcmp(t.p, "MM\0*", 4)) != 0) return 1;
            auto u16 = [&](size_t x) { return little ? t.le16(x) : t.be16(x); };
            const size_t ifd = little ? t.le32(4) : t.be32(4);
            if (!t.has(ifd, 2)) return 1;
            const size_t entries = u16(ifd);
            for (size_t i = 0; i < entries && t.has(ifd + 2 + i * 12, 12); ++i) {
                const size_t entry = ifd + 2 + i * 12;
                if (u16(entry) != 274 || u16(entry + 2) != 3) continue;  // Orientation, SHORT
                const uint32_t value = u16(entry + 8);
                return value >= 1 && value <= 8 ? static_cast<int>(value) : 1;
            }
            return 1;
        }
        at += 2 + length;
    }
    return 1;
}

const char* headerFormatName(HeaderFormat format) {
    switch (format) {
    case HeaderFormat::Jpeg: return "JPEG";
    case HeaderFormat::Gif: return "GIF";
    case HeaderFormat::Png: return "PNG";
    case HeaderFormat::Bmp: return "BMP";
    case HeaderFormat::Tiff: return "TIFF";
    default: return "picture";
    }
}
