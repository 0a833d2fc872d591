// PNG pictures through the player's decoder (see png_check.h).
#include "png_check.h"

#include <cstring>
#include <memory>
#include <new>

#include "images/png_decoder.h"
#include "images/png_rows.h"

namespace {

uint32_t readBig32(const uint8_t* p) {
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
}

const char* statusName(PngError e) {
    switch (e) {
    case PngError::NoMemory: return "NoMemory";
    case PngError::BadData: return "BadData";
    case PngError::Unsupported: return "Unsupported";
    case PngError::WrongState: return "WrongState";
    default: return "error";
    }
}

// What the chunks hold, for saying why a load failed; the decoder gives only a
// status. Walks the chunks that fit in the file, as its scan does.
struct ChunkSummary {
    bool header = false;  // IHDR first, long enough: the fields below are read
    uint32_t width = 0, height = 0;
    uint8_t depth = 0, colourType = 0, compression = 0, filter = 0, interlace = 0;
    bool imageData = false, palette = false;
    std::string unknownCritical;  // the first unknown critical chunk's type
};

ChunkSummary summariseChunks(const uint8_t* bytes, size_t size) {
    ChunkSummary s;
    if (size < 8 + 12 + 13 || (bytes[12] & ~0x20) != 'I' || std::memcmp(bytes + 13, "HDR", 3) != 0 ||
        readBig32(bytes + 8) < 13)
        return s;
    const uint8_t* h = bytes + 16;
    s.header = true;
    s.width = readBig32(h);
    s.height = readBig32(h + 4);
    s.depth = h[8];
    s.colourType = h[9];
    s.compression = h[10];
    s.filter = h[11];
    s.interlace = h[12];
    for (uint64_t at = 8; at + 12 <= size;) {
        uint64_t end = at + 12 + readBig32(bytes + at);
        if (end > size) break;
        char type[5] = {};
        std::memcpy(type, bytes + at + 4, 4);
        type[0] = static_cast<char>(type[0] & ~0x20);  // the decoder ignores the first letter's case
        if (std::strcmp(type, "IDAT") == 0) {
            s.imageData = true;
        } else if (std::strcmp(type, "PLTE") == 0) {
            s.palette = true;
        } else if (std::strcmp(type, "IHDR") != 0 && std::strcmp(type, "IEND") != 0 && s.unknownCritical.empty() &&
                   (bytes[at + 4] & 0x20) == 0) {
            bool printable = true;
            for (int i = 0; i < 4; ++i) printable = printable && bytes[at + 4 + i] > 0x20 && bytes[at + 4 + i] < 0x7F;
            s.unknownCritical = printable ? std::string(reinterpret_cast<const char*>(bytes + at + 4), 4) : "?";
        }
        at = end;
    }
    return s;
}

// Why the chunk scan refused the file, in the order the scan checks.
std::string loadFailure(const uint8_t* bytes, size_t size, PngError status) {
    ChunkSummary s = summariseChunks(bytes, size);
    if (!s.header) return "its header (IHDR) is missing, damaged or cut short";
    if (s.width == 0 || s.height == 0) return "its header gives a width or height of 0";
    if (!s.unknownCritical.empty()) {
        return "it holds the chunk \"" + s.unknownCritical + "\", which a reader must understand and the player does not";
    }
    unsigned bits = pngBitsPerPixel(s.colourType, s.depth);
    if (bits == 0) {
        return "colour type " + std::to_string(s.colourType) + " with bit depth " + std::to_string(s.depth) +
               " is no PNG colour format";
    }
    if (s.compression != 0 || s.filter != 0 || s.interlace > 1) {
        return "its compression, filter or interlace method (" + std::to_string(s.compression) + ", " +
               std::to_string(s.filter) + ", " + std::to_string(s.interlace) + ") is not a standard one";
    }
    if (!s.imageData) return "it has no image data (IDAT)";
    if (s.colourType == kPngPalette && !s.palette) return "it is a palette picture without a palette (PLTE)";
    uint64_t needed = pngImageDataSize(s.width, s.height, bits, s.interlace == 1);
    if (needed > kPngMaxImageData) {
        return std::to_string(s.width) + " x " + std::to_string(s.height) + " pixels make " +
               std::to_string(needed >> 20) + " MiB of image data; the player takes at most " +
               std::to_string(kPngMaxImageData >> 20) + " MiB: make the picture smaller";
    }
    return status == PngError::Unsupported ? "it uses a PNG feature the player does not read"
                                           : "it is damaged";
}

std::string decoderSays(PngError status, const char* step) {
    return std::string(" (PNG decoder: ") + statusName(status) + ", " + step + ")";
}

}  // namespace

bool checkPngPicture(const uint8_t* bytes, size_t size, std::string* why) {
    why->clear();
    PngDecoder decoder;
    resetPngDecoder(&decoder);
    if (!loadPngFromMemory(&decoder, bytes, size)) {
        *why = loadFailure(bytes, size, decoder.error) + decoderSays(decoder.error, "reading the chunks");
        return false;
    }
    if (!decodePng(&decoder)) {
        PngError status = decoder.error;
        *why = (status == PngError::NoMemory ? std::string("there is not enough memory to decode it")
                                             : "its image data (IDAT) is damaged: the compressed data is broken, or "
                                               "holds more or less than " +
                                                   std::to_string(decoder.width) + " x " +
                                                   std::to_string(decoder.height) + " pixels need") +
               decoderSays(status, "inflating the image data");
        releasePngDecoder(&decoder);
        return false;
    }
    PngPixelFormat format;
    PngError status = pngPixelFormat(&decoder, &format);
    size_t workSize = pngRowWorkSize(&decoder);
    std::unique_ptr<uint8_t[]> pixels, work;
    if (status == PngError::Ok) {
        if (format.size <= SIZE_MAX) pixels.reset(new (std::nothrow) uint8_t[static_cast<size_t>(format.size)]);
        work.reset(new (std::nothrow) uint8_t[workSize ? workSize : 1]);
        status = pixels && work ? convertPngRows(&decoder, &format, pixels.get(), static_cast<size_t>(format.size),
                                                 work.get(), workSize)
                                : PngError::NoMemory;
    }
    releasePngDecoder(&decoder);
    if (status == PngError::Ok) return true;
    *why = (status == PngError::NoMemory ? std::string("there is not enough memory to convert its rows")
                                         : std::string("its image rows are damaged: a row starts with a filter "
                                                       "type above 4")) +
           decoderSays(status, "converting the rows");
    return false;
}
