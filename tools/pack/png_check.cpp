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
Wording loadFailure(const uint8_t* bytes, size_t size, PngError status) {
    ChunkSummary s = summariseChunks(bytes, size);
    if (!s.header) {
        return {"its header (IHDR) is missing, damaged or cut short", "son en-tête (IHDR) manque, est abîmé ou coupé"};
    }
    if (s.width == 0 || s.height == 0) {
        return {"its header gives a width or height of 0", "son en-tête donne une largeur ou une hauteur de 0"};
    }
    if (!s.unknownCritical.empty()) {
        return {"it holds the chunk \"" + s.unknownCritical + "\", which a reader must understand and the player does not",
                "il contient le bloc « " + s.unknownCritical +
                    " », qu'un lecteur doit comprendre et que le lecteur de quiz ne comprend pas"};
    }
    unsigned bits = pngBitsPerPixel(s.colourType, s.depth);
    if (bits == 0) {
        const std::string type = std::to_string(s.colourType), depth = std::to_string(s.depth);
        return {"colour type " + type + " with bit depth " + depth + " is no PNG colour format",
                "le type de couleur " + type + " en " + depth + " bits n'est pas un format de couleur PNG"};
    }
    if (s.compression != 0 || s.filter != 0 || s.interlace > 1) {
        const std::string methods =
            std::to_string(s.compression) + ", " + std::to_string(s.filter) + ", " + std::to_string(s.interlace);
        return {"its compression, filter or interlace method (" + methods + ") is not a standard one",
                "sa méthode de compression, de filtre ou d'entrelacement (" + methods + ") n'est pas standard"};
    }
    if (!s.imageData) return {"it has no image data (IDAT)", "il n'a pas de données d'image (IDAT)"};
    if (s.colourType == kPngPalette && !s.palette) {
        return {"it is a palette picture without a palette (PLTE)", "c'est une image à palette sans palette (PLTE)"};
    }
    uint64_t needed = pngImageDataSize(s.width, s.height, bits, s.interlace == 1);
    if (needed > kPngMaxImageData) {
        const std::string pixels = std::to_string(s.width) + " x " + std::to_string(s.height);
        const std::string mib = std::to_string(needed >> 20), most = std::to_string(kPngMaxImageData >> 20);
        return {pixels + " pixels make " + mib + " MiB of image data; the player takes at most " + most +
                    " MiB: make the picture smaller",
                pixels + " pixels font " + mib + " Mio de données d'image ; le lecteur en prend " + most +
                    " Mio au plus : réduisez l'image"};
    }
    if (status == PngError::Unsupported) {
        return {"it uses a PNG feature the player does not read", "il utilise une possibilité de PNG que le lecteur ne lit pas"};
    }
    return {"it is damaged", "il est abîmé"};
}

Wording decoderSays(PngError status, const char* step, const char* etape) {
    return {std::string(" (PNG decoder: ") + statusName(status) + ", " + step + ")",
            std::string(" (décodeur PNG : ") + statusName(status) + ", " + etape + ")"};
}

}  // namespace

bool checkPngPicture(const uint8_t* bytes, size_t size, Wording* why) {
    *why = Wording();
    PngDecoder decoder;
    resetPngDecoder(&decoder);
    if (!loadPngFromMemory(&decoder, bytes, size)) {
        *why = loadFailure(bytes, size, decoder.error) +
               decoderSays(decoder.error, "reading the chunks", "lecture des blocs");
        return false;
    }
    if (!decodePng(&decoder)) {
        PngError status = decoder.error;
        const std::string pixels = std::to_string(decoder.width) + " x " + std::to_string(decoder.height);
        *why = (status == PngError::NoMemory
                    ? Wording{"there is not enough memory to decode it", "la mémoire manque pour le décoder"}
                    : Wording{"its image data (IDAT) is damaged: the compressed data is broken, or holds more or less "
                              "than " + pixels + " pixels need",
                              "ses données d'image (IDAT) sont abîmées : les données compressées sont cassées, ou "
                              "contiennent plus ou moins que ce qu'il faut pour " + pixels + " pixels"}) +
               decoderSays(status, "inflating the image data", "décompression des données d'image");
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
    *why = (status == PngError::NoMemory
                ? Wording{"there is not enough memory to convert its rows", "la mémoire manque pour convertir ses lignes"}
                : Wording{"its image rows are damaged: a row starts with a filter type above 4",
                          "ses lignes d'image sont abîmées : une ligne commence par un type de filtre supérieur à 4"}) +
           decoderSays(status, "converting the rows", "conversion des lignes");
    return false;
}
