// Picture decoding for the native build (see picture_decoding.h): stb_image,
// which reads JPEG, PNG, GIF and BMP but no TIFF.
#include "picture_decoding.h"

#include <cstring>

#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#define STBI_NO_STDIO
#define STBI_NO_FAILURE_STRINGS  // its failure reason is a global, and pictures are decoded on several threads
#include "stb_image.h"

DecodeStatus decodePicturePixels(const uint8_t* bytes, size_t size, PicturePixels* out) {
    *out = PicturePixels();
    if (size > 0x7FFFFFFF) return DecodeStatus::TooLarge;
    int width = 0, height = 0, channels = 0;
    const int length = static_cast<int>(size);
    if (!stbi_info_from_memory(bytes, length, &width, &height, &channels)) return DecodeStatus::NotAPicture;
    if (width <= 0 || height <= 0) return DecodeStatus::Damaged;
    if (static_cast<uint64_t>(width) * static_cast<uint64_t>(height) > kMaxPicturePixels) return DecodeStatus::TooLarge;
    out->memory.reset(new MemoryBudget::Reservation(&pictureMemoryBudget(), pictureDecodingBytes(width, height)));
    uint8_t* pixels = stbi_load_from_memory(bytes, length, &width, &height, &channels, 4);
    if (!pixels) {
        out->memory.reset();
        return DecodeStatus::Damaged;
    }
    out->width = width;
    out->height = height;
    out->rgba.assign(pixels, pixels + static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    stbi_image_free(pixels);
    return DecodeStatus::Ok;
}

// stb_image does not scale while decoding.
DecodeStatus decodePicturePixelsAtLeast(const uint8_t* bytes, size_t size, int, int, PicturePixels* out) {
    return decodePicturePixels(bytes, size, out);
}
