// The size a picture file claims, read from its own header (JPEG frame header,
// GIF logical screen and image descriptors, PNG IHDR, BMP info header, TIFF
// image file directories) before any decoder sees it. Decoders allocate for
// what the header claims, some of them before they can be asked the size, so
// a 1 KB file claiming 60000 x 60000 pixels must be stopped here. Portable;
// reads only the `size` bytes it is given and allocates nothing.
#pragma once

#include <cstddef>
#include <cstdint>

enum class HeaderFormat { Unknown, Jpeg, Gif, Png, Bmp, Tiff };

struct PictureHeader {
    HeaderFormat format = HeaderFormat::Unknown;
    // The largest area the file claims: the picture, or for a GIF its logical
    // screen or its largest frame, for a TIFF its largest image.
    uint32_t width = 0;
    uint32_t height = 0;
};

enum class HeaderStatus {
    Ok,        // `out` holds the format and the largest claimed size
    Unknown,   // not one of the five formats above
    Damaged,   // one of them, but its header is cut short, inconsistent, or claims a side of 0
    TooLarge,  // some image of the file claims more than `maxPixels` pixels (`out` says which size)
};

// Reads the header of the `size` bytes at `bytes`; `out` is replaced (its
// format is set from Damaged on).
HeaderStatus readPictureHeader(const uint8_t* bytes, size_t size, uint64_t maxPixels, PictureHeader* out);

// The EXIF orientation of a JPEG file (tag 274 of its APP1 "Exif" segment),
// as phones record how they were held: 1 (as stored) to 8; 1 when the file
// has none or it cannot be read. The player ignores it, so the picture
// preparation turns the pixels instead.
int jpegOrientation(const uint8_t* bytes, size_t size);

// "JPEG", "GIF", "PNG", "BMP", "TIFF"; "picture" for Unknown.
const char* headerFormatName(HeaderFormat format);
