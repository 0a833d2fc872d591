// PNG files read in place: the chunk scan and the inflating of the image data
// into one buffer of exactly the size the header implies. Turning that data into
// pixels is png_rows.h; the Win32 entry points are png_bitmap_win.h.
//
// The calls run in the order reset, load, decode, (convert,) release; each step
// checks the state it needs and leaves its reason in `error` when it fails.
//
// Ownership: the file bytes belong to the caller and must outlive the decoder
// (nothing is copied). `decodePng` makes the decoder's one allocation, the
// image-data buffer (malloc), which `releasePngDecoder` frees; a failed decode
// frees it at once.
//
// What is read:
// - The signature, then IHDR first (its first letter's case ignored, like every
//   chunk type), at least 13 bytes, width and height non-zero.
// - Every chunk that fits in the file, IEND included and past it: the first PLTE
//   gives the palette, the first IDAT starts the image data, other ancillary
//   chunks (lower-case first letter) and later PLTEs are skipped, an unknown
//   critical chunk is Unsupported. The first chunk that does not fit ends the
//   scan silently. CRCs and the Adler-32 are not verified.
// - The fifteen standard depth/colour-type pairs, compression and filter method
//   0, interlace 0 or 1 (Adam7).
// - Limit: images whose filtered image data would exceed kPngMaxImageData bytes
//   are Unsupported at load, before anything is allocated.
// - Image data that ends (final deflate block) before the buffer is full is
//   BadData: a short image is damaged, and no pixel is left undefined.
#pragma once

#include <cstddef>
#include <cstdint>

enum class PngError : uint32_t {
    Ok = 0,                      // the last step succeeded
    NoMemory = 0x1001,           // the image-data allocation failed
    AlreadyLoaded = 0x1002,      // loading into a decoder that is not empty
    BadData = 0x2000,            // not a PNG file, a damaged header, or undecodable image data
    Unsupported = 0x2001,        // a refused variant, an unknown critical chunk, or over the size limit
    WrongState = 0x2003,         // decoding before loading, or converting before decoding
    BitmapFailed = 0x2006,       // the system failed to create the bitmap
    ResourceMissing = 0x3001,    // no RT_RCDATA resource of that number
    ResourceUnreadable = 0x3002, // the resource fails to load or is empty
};

enum class PngState : uint32_t {
    Empty = 0,    // after reset or release
    Loaded = 1,   // file found and chunks scanned
    Decoded = 2,  // image data inflated into imageData
};

// `source` values: 0 nothing loaded; 2 the bytes are borrowed (a resource or a
// caller's buffer), never freed by the decoder.
constexpr uint32_t kPngSourceNone = 0;
constexpr uint32_t kPngSourceBorrowed = 2;

// The largest filtered image data accepted (height x (row bytes + 1), summed over
// the Adam7 passes): 64 MiB, e.g. 4096 x 4095 RGBA. The bitmap made from it is at
// most about twice that (2-bit samples become 4-bit ones).
constexpr uint64_t kPngMaxImageData = 64u << 20;

enum PngColourType : uint8_t {
    kPngGrey = 0,
    kPngRgb = 2,
    kPngPalette = 3,
    kPngGreyAlpha = 4,
    kPngRgbAlpha = 6,
};

// One decoding. Create it zeroed (or resetPngDecoder). After a failed load the
// decoder is Empty again; after a failed decode it stays Loaded.
struct PngDecoder {
    uint32_t width;                  // from IHDR
    uint32_t height;                 // from IHDR
    PngError error;                  // the last step's result
    uint32_t paletteCount;           // first PLTE's length / 3
    uint8_t colourType;              // PngColourType
    uint8_t bitDepth;                // 1, 2, 4, 8 or 16
    uint8_t interlace;               // 0 none, 1 Adam7
    const uint8_t* data;             // first byte of the file (borrowed)
    uint32_t dataSize;               // file length
    const uint8_t* cursor;           // the chunk being examined during the scan
    uint8_t* imageData;              // inflated, still filtered image data (owned once Decoded)
    uint32_t imageDataSize;          // its size in bytes
    const uint8_t* palette;          // first PLTE's data (RGB triples), or null
    uint32_t source;                 // kPngSourceNone or kPngSourceBorrowed
    const uint8_t* header;           // IHDR's data
    const uint8_t* firstImageChunk;  // start (length field) of the first IDAT chunk
    PngState state;
};

// Sets every field to zero (Empty). Frees nothing: use releasePngDecoder for that.
void resetPngDecoder(PngDecoder* decoder);

// Points an Empty decoder at a PNG file in memory and scans its chunks. False with
// AlreadyLoaded, BadData or Unsupported; the decoder is then Empty again (its
// error set). `bytes` must stay valid until the decoder is released.
bool loadPngFromMemory(PngDecoder* decoder, const uint8_t* bytes, size_t size);

// The chunk scan alone, over the bytes a load step has recorded in `data` and
// `dataSize` (the Win32 resource loader uses it). Sets error; true when it is Ok.
bool scanPngChunks(PngDecoder* decoder);

// Bits per pixel of a depth/colour-type pair (channels x depth), 0 for a pair
// outside the fifteen the format allows.
unsigned pngBitsPerPixel(uint8_t colourType, uint8_t bitDepth);

// The size of the filtered image data for these dimensions: ceil(w x bits / 8) + 1
// bytes a row, with Adam7 summed over the passes that have pixels. Saturates at
// UINT64_MAX instead of overflowing.
uint64_t pngImageDataSize(uint32_t width, uint32_t height, unsigned bitsPerPixel, bool adam7);

// Inflates the IDAT chain (the first IDAT and the chunks directly after it whose
// type is IDAT with its last letter's case ignored) into a new buffer of the
// expected size. Loaded -> Decoded. False with WrongState, NoMemory or BadData
// (bad zlib/deflate data, too much or too little of it); nothing stays allocated.
bool decodePng(PngDecoder* decoder);

// Frees the image data when Decoded and zeroes every field. The file bytes are
// not the decoder's and are left alone.
void releasePngDecoder(PngDecoder* decoder);

// The Adam7 passes: first column and row, and the log2 of the steps.
struct PngPass {
    uint8_t x0, y0, xShift, yShift;
};
extern const PngPass kAdam7Passes[7];

// Columns (or rows) of a pass over `size` pixels starting at `start` with step
// 2^shift.
inline uint32_t pngPassExtent(uint32_t size, unsigned start, unsigned shift) {
    return size > start ? ((size - start - 1) >> shift) + 1 : 0;
}
