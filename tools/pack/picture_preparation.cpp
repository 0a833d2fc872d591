// Scaling, choosing the format and encoding of prepared pictures (see
// picture_preparation.h). Resampling is stb_image_resize's (Mitchell filter
// for reduction, in linear light); JPEG and PNG are written by stb_image_write,
// which gives the same bytes on every system and honours the JPEG quality.
#include "picture_preparation.h"

#include <cstdio>
#include <cstring>

#include "picture_decoding.h"
#include "picture_header.h"

#define STB_IMAGE_RESIZE_IMPLEMENTATION
#define STB_IMAGE_RESIZE_STATIC
#include "stb_image_resize.h"
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#define STBI_WRITE_NO_STDIO
#include "stb_image_write.h"

namespace {

const char* formatName(PictureFormat format) {
    switch (format) {
    case PictureFormat::Jpeg: return "JPEG";
    case PictureFormat::Gif: return "GIF";
    case PictureFormat::Png: return "PNG";
    default: return "picture";
    }
}

bool hasTransparency(const uint8_t* rgba, size_t pixels) {
    for (size_t i = 0; i < pixels; ++i) {
        if (rgba[i * 4 + 3] != 255) return true;
    }
    return false;
}

void appendBytes(void* context, void* data, int size) {
    auto* out = static_cast<std::vector<uint8_t>*>(context);
    out->insert(out->end(), static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
}

// Writes `pixels` as PNG (with alpha when it has transparency) or JPEG.
bool encode(const PicturePixels& pixels, bool png, std::vector<uint8_t>* out) {
    out->clear();
    const size_t count = static_cast<size_t>(pixels.width) * static_cast<size_t>(pixels.height);
    const bool alpha = hasTransparency(pixels.rgba.data(), count);
    std::vector<uint8_t> rgb;
    if (!alpha) {
        rgb.resize(count * 3);
        for (size_t i = 0; i < count; ++i) std::memcpy(&rgb[i * 3], &pixels.rgba[i * 4], 3);
    }
    if (png) {
        const int channels = alpha ? 4 : 3;
        const uint8_t* data = alpha ? pixels.rgba.data() : rgb.data();
        return stbi_write_png_to_func(appendBytes, out, pixels.width, pixels.height, channels, data,
                                      pixels.width * channels) != 0;
    }
    if (alpha) return false;  // a transparent picture is never a JPEG
    return stbi_write_jpg_to_func(appendBytes, out, pixels.width, pixels.height, 3, rgb.data(),
                                  kPreparedJpegQuality) != 0;
}

// The pixels turned as EXIF orientation `orientation` (2 to 8) says the
// picture is meant to be seen: mirrored, turned, or both.
PicturePixels oriented(const PicturePixels& from, int orientation) {
    const int w = from.width, h = from.height;
    const bool across = orientation >= 5;  // sides exchanged
    PicturePixels out;
    out.width = across ? h : w;
    out.height = across ? w : h;
    out.rgba.resize(from.rgba.size());
    for (int y = 0; y < out.height; ++y) {
        for (int x = 0; x < out.width; ++x) {
            int sx = x, sy = y;
            switch (orientation) {
            case 2: sx = w - 1 - x; break;
            case 3: sx = w - 1 - x, sy = h - 1 - y; break;
            case 4: sy = h - 1 - y; break;
            case 5: sx = y, sy = x; break;
            case 6: sx = y, sy = h - 1 - x; break;
            case 7: sx = w - 1 - y, sy = h - 1 - x; break;
            case 8: sx = w - 1 - y, sy = x; break;
            default: break;
            }
            std::memcpy(&out.rgba[(static_cast<size_t>(y) * out.width + x) * 4],
                        &from.rgba[(static_cast<size_t>(sy) * w + sx) * 4], 4);
        }
    }
    return out;
}

bool scale(const PicturePixels& from, PictureSize to, PicturePixels* out) {
    out->width = to.width;
    out->height = to.height;
    out->rgba.assign(static_cast<size_t>(to.width) * static_cast<size_t>(to.height) * 4, 0);
    // Alpha in channel 3: colours are weighted by it, so transparent pixels do
    // not bleed their colour into the edges.
    return stbir_resize_uint8_srgb(from.rgba.data(), from.width, from.height, 0, out->rgba.data(), to.width,
                                   to.height, 0, 4, 3, 0) != 0;
}

}  // namespace

PictureSize preparedPictureSize(int width, int height, int box) {
    PictureSize size = fitPictureSize(width, height, box, box);
    // At most a few steps: a fitting that has a side equal to the box is kept.
    for (int i = 0; i < 4; ++i) {
        PictureSize again = fitPictureSize(size.width, size.height, box, box);
        if (again.width == size.width && again.height == size.height) break;
        size = again;
    }
    return size;
}

bool suitsPng(const uint8_t* rgba, int width, int height) {
    const size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
    if (hasTransparency(rgba, count)) return true;
    // Distinct colours, counted in a small open-addressed table until a 257th.
    constexpr size_t kSlots = 1024;
    uint32_t slots[kSlots];
    bool used[kSlots] = {};
    int colours = 0;
    for (size_t i = 0; i < count; ++i) {
        const uint8_t* p = rgba + i * 4;
        uint32_t c = static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16;
        size_t at = (c * 2654435761u) >> 22;  // 10 bits
        while (used[at] && slots[at] != c) at = (at + 1) % kSlots;
        if (used[at]) continue;
        if (++colours > 256) return false;
        used[at] = true;
        slots[at] = c;
    }
    return true;
}

bool preparePicture(const uint8_t* bytes, size_t size, int box, PreparedPicture* out, Wording* why) {
    *out = PreparedPicture();
    out->originalBytes = size;
    out->originalFormat = pictureFormat(bytes, size);
    const bool readable = out->originalFormat != PictureFormat::Unknown;
    // The header's own claim is judged before any decoder sees the file: some
    // allocate for it, or crash, before they can be asked the size.
    PictureHeader header;
    const HeaderStatus claim = readPictureHeader(bytes, size, kMaxPicturePixels, &header);
    const char* name = headerFormatName(header.format);
    out->originalFormatName = name;
    // A format without a name of its own reads "a damaged picture".
    const bool named = header.format != HeaderFormat::Unknown;
    const std::string en = named ? std::string(name) + " picture" : "picture";
    const std::string fr = named ? "image " + std::string(name) : "image";
    const std::string millions = std::to_string(kMaxPicturePixels / 1000000);
    const std::string claimed = std::to_string(header.width) + " x " + std::to_string(header.height);
    PicturePixels pixels;
    DecodeStatus decoded = DecodeStatus::NotAPicture;
    switch (claim) {
    case HeaderStatus::Ok: decoded = decodePicturePixels(bytes, size, &pixels); break;
    case HeaderStatus::Unknown: decoded = DecodeStatus::NotAPicture; break;
    case HeaderStatus::Damaged:
        *why = {"is a damaged " + en + ": its header does not say its size",
                "est une " + fr + " abîmée : son en-tête ne dit pas sa taille"};
        return false;
    case HeaderStatus::TooLarge:
        *why = {"is a " + en + " of " + claimed + " pixels, more than the " + millions + " million pixels a picture may have",
                "est une " + fr + " de " + claimed + " pixels, plus que les " + millions +
                    " millions de pixels permis pour une image"};
        return false;
    }
    // A decoder that refuses a file whose header is sound finds it damaged further on.
    if (decoded == DecodeStatus::NotAPicture && named) decoded = DecodeStatus::Damaged;
    switch (decoded) {
    case DecodeStatus::Ok: break;
    case DecodeStatus::NotAPicture:
        *why = {"is not a picture this system can read (JPEG, GIF, PNG, BMP or TIFF), judged by its content",
                "n'est pas une image que ce système sait lire (JPEG, GIF, PNG, BMP ou TIFF), à en juger par son "
                "contenu"};
        return false;
    case DecodeStatus::Damaged:
        *why = {"is a damaged " + en + ": its pixels cannot be read",
                "est une " + fr + " abîmée : ses pixels ne peuvent pas être lus"};
        return false;
    case DecodeStatus::TooLarge:
        *why = {"is a " + en + " of more than " + millions + " million pixels, too large to prepare",
                "est une " + fr + " de plus de " + millions + " millions de pixels, trop grande pour être préparée"};
        return false;
    }
    out->transparent = hasTransparency(pixels.rgba.data(), pixels.rgba.size() / 4);
    // Kept pictures were decoded too: what the player gets is a picture it can show.
    if (readable && box <= 0) {  // the originals as they are
        out->format = out->originalFormat;
        out->originalSize = out->size = {pixels.width, pixels.height};
        out->bytes.assign(bytes, bytes + size);
        out->preparedBytes = size;
        return true;
    }
    // Phones store a photograph as the sensor saw it and say in EXIF how it was
    // held; the player ignores that, so the pixels are turned here.
    const int orientation = header.format == HeaderFormat::Jpeg ? jpegOrientation(bytes, size) : 1;
    if (orientation != 1) pixels = oriented(pixels, orientation);
    out->originalSize = {pixels.width, pixels.height};
    PictureSize target = box > 0 ? preparedPictureSize(pixels.width, pixels.height, box) : out->originalSize;
    const bool smaller = target.width < pixels.width || target.height < pixels.height;
    if (!smaller && readable && orientation == 1) {
        out->format = out->originalFormat;
        out->size = out->originalSize;
        out->bytes.assign(bytes, bytes + size);
        out->preparedBytes = size;
        return true;
    }
    bool png = suitsPng(pixels.rgba.data(), pixels.width, pixels.height);
    PicturePixels scaled;
    if (smaller && !scale(pixels, target, &scaled)) {
        *why = {"could not be scaled", "n'a pas pu être mise à l'échelle"};
        return false;
    }
    const PicturePixels& result = smaller ? scaled : pixels;
    if (!encode(result, png, &out->bytes)) {
        *why = {"could not be written again once prepared", "n'a pas pu être réécrite une fois préparée"};
        out->bytes.clear();
        return false;
    }
    // Few colours that PNG still cannot pack are a dithered photograph (a GIF
    // of one, typically): JPEG suits it better.
    std::vector<uint8_t> jpeg;
    if (png && !hasTransparency(result.rgba.data(), result.rgba.size() / 4) && encode(result, false, &jpeg) &&
        jpeg.size() * 3 < out->bytes.size()) {
        out->bytes.swap(jpeg);
        png = false;
    }
    out->action = smaller ? PictureAction::Scaled : PictureAction::Converted;
    out->format = png ? PictureFormat::Png : PictureFormat::Jpeg;
    out->size = smaller ? target : out->originalSize;
    out->preparedBytes = out->bytes.size();
    return true;
}

std::string describeByteCount(size_t bytes) {
    char text[32];
    if (bytes >= 1000u * 1000u) std::snprintf(text, sizeof text, "%.1f MB", bytes / 1e6);
    else if (bytes >= 1000u) std::snprintf(text, sizeof text, "%.0f KB", bytes / 1e3);
    else std::snprintf(text, sizeof text, "%u bytes", static_cast<unsigned>(bytes));
    return text;
}

std::string describePreparedPicture(const PreparedPicture& p) {
    auto sized = [](PictureSize s, const char* format, size_t bytes) {
        std::string text = s.width > 0 ? std::to_string(s.width) + "x" + std::to_string(s.height) + " " : "";
        return text + format + ", " + describeByteCount(bytes);
    };
    const std::string after = sized(p.size, formatName(p.format), p.preparedBytes);
    if (p.action == PictureAction::Kept) return "kept: " + after;
    return sized(p.originalSize, p.originalFormatName.c_str(), p.originalBytes) + " -> " + after;
}
