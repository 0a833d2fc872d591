// PNG image data into device-independent bitmap pixels: the row filters undone
// and each row converted to the bitmap's native format in the same pass, Adam7
// images included. Portable: the Win32 glue (png_bitmap_win.cpp) makes the DIB
// section from the format computed here and hands its pixels in.
//
// Output formats (top-down rows, each starting at a multiple of 4 bytes; colour
// table entries blue, green, red, 0):
//   grey 1 / 2 / 4 / 8   -> 1 / 4 / 4 / 8 bits, 2 / 4 / 16 / 256 greys i x 255 / (n - 1)
//                           (2-bit samples become 4-bit values)
//   grey 16              -> 8 bits, the high byte, 256 greys
//   grey+alpha 8 / 16    -> 8 bits, grey (high byte), alpha dropped, 256 greys
//   RGB 8 / 16           -> 24 bits B, G, R (high bytes)
//   RGB+alpha 8 / 16     -> 32 bits B, G, R, A (high bytes), alpha not premultiplied
//   palette 1 / 2 / 4 / 8 -> 1 / 4 / 4 / 8 bits, the PLTE entries, entries past the
//                           palette black
// tRNS, bKGD, gAMA and the other ancillary chunks have no effect.
#pragma once

#include <cstddef>
#include <cstdint>

#include "images/png_decoder.h"

// One colour table entry, laid out like RGBQUAD.
struct PngColour {
    uint8_t blue, green, red, reserved;
};

struct PngPixelFormat {
    unsigned bitsPerPixel;  // 1, 4, 8, 24 or 32
    uint32_t stride;        // bytes from one bitmap row to the next, a multiple of 4
    uint64_t size;          // stride x height: the pixel buffer's size
    unsigned colourCount;   // entries of `colours` in use (0 for 24 and 32 bits)
    unsigned coloursUsed;   // the bitmap header's colours-used field: the grey count, 0 for palettes
    PngColour colours[256];
};

// The bitmap format for a Loaded or Decoded decoder. WrongState otherwise, with
// `format` untouched.
PngError pngPixelFormat(const PngDecoder* decoder, PngPixelFormat* format);

// The scratch memory convertPngRows needs: two rows of filtered image data and,
// for Adam7, one bitmap row.
size_t pngRowWorkSize(const PngDecoder* decoder);

// Undoes the filters of a Decoded decoder's image data and writes every row into
// `pixels` in the format pngPixelFormat gave (`pixels` holds at least format.size
// bytes, `work` at least pngRowWorkSize bytes; both are the caller's). Returns Ok,
// WrongState (not Decoded), BadData (a filter type above 4, or image data not of
// the size the header gives) or NoMemory (a buffer too small, or a format whose
// rows would not fit in it). After a failure the
// pixels hold a partial image. The decoder is not changed.
PngError convertPngRows(const PngDecoder* decoder, const PngPixelFormat* format, uint8_t* pixels,
                        size_t pixelsSize, uint8_t* work, size_t workSize);
