// Any picture file into plain pixels, by the platform's own decoders:
// picture_decoding_win.cpp uses the Windows Imaging Component (JPEG, GIF, PNG,
// BMP, TIFF, ICO and whatever codecs the system has); picture_decoding_native.cpp
// stands in with stb_image for the native tests (no TIFF). The first frame of an
// animated or multi-page file, as the player shows it; orientation tags are
// ignored, as the player ignores them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "memory_budget.h"

// Larger pictures are refused before their pixels are allocated (4 bytes each).
constexpr uint64_t kMaxPicturePixels = 50u * 1000 * 1000;

struct PicturePixels {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;  // width x height x 4 bytes, rows top-down, alpha not premultiplied
    // Their share of pictureMemoryBudget(), taken before decoding, held while they live.
    std::unique_ptr<MemoryBudget::Reservation> memory;
};

enum class DecodeStatus {
    Ok,
    NotAPicture,  // no decoder of this system knows the bytes
    Damaged,      // a decoder knows the format but cannot read the pixels
    TooLarge,     // more than kMaxPicturePixels
};

// Decodes the `size` bytes into `out` (replaced; empty unless Ok), waiting
// first, when other pictures hold too much of pictureMemoryBudget(), for them.
DecodeStatus decodePicturePixels(const uint8_t* bytes, size_t size, PicturePixels* out);

// The same, but a decoder that scales while it decodes (WIC's JPEG decoder, by
// 1/2, 1/4 or 1/8 through IWICBitmapSourceTransform) may give a smaller picture
// of the same proportions, never narrower than `minWidth` nor lower than
// `minHeight`; `out` holds the size decoded. Where no decoder scales, the
// picture comes whole.
DecodeStatus decodePicturePixelsAtLeast(const uint8_t* bytes, size_t size, int minWidth, int minHeight,
                                        PicturePixels* out);
