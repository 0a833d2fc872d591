// PNG row filters undone and rows converted to bitmap pixels (see png_rows.h).
//
// Each row is unfiltered into a small buffer that stays in the cache and is
// converted from there, so the image data is read once and the bitmap written
// once. Rows whose conversion is a plain copy are unfiltered straight into the
// bitmap, the bitmap's previous row serving as the filters' previous row.
// Sub, Average and Paeth depend on the pixel to the left; for pixels of 2 to 8
// bytes they run a pixel at a time in SSE2 registers (16-bit lanes for Paeth).
#include "images/png_rows.h"

#include <cstring>

#if defined(__SSE2__) && defined(__x86_64__)
#include <emmintrin.h>
#define VEXAL_PNG_SSE2 1
#endif

// Every validity check of the conversion goes through this: it leaves the
// function with `code`.
#define ROWS_CHECK(condition, code)      \
    do {                                 \
        if (!(condition)) return (code); \
    } while (0)

namespace {

enum class Conversion {
    Copy,      // bitmap bits = PNG bits: grey 1/4/8, palette 1/4/8
    TwoToFour, // 2-bit samples or indices into 4-bit values
    Every2nd,  // first byte of each 2: grey 16 (high byte), grey+alpha 8 (grey)
    Every4th,  // first byte of each 4: grey+alpha 16
    Rgb8,      // R, G, B -> B, G, R
    Rgb16,     // high bytes, -> B, G, R
    Rgba8,     // R, G, B, A -> B, G, R, A
    Rgba16,    // high bytes, -> B, G, R, A
};

struct Layout {
    Conversion conversion;
    unsigned outputBits;
};

Layout layoutFor(uint8_t colourType, uint8_t bitDepth) {
    switch (colourType) {
    case kPngGrey:
    case kPngPalette:
        if (bitDepth == 2) return {Conversion::TwoToFour, 4};
        if (bitDepth == 16) return {Conversion::Every2nd, 8};
        return {Conversion::Copy, bitDepth};
    case kPngRgb:
        return bitDepth == 16 ? Layout{Conversion::Rgb16, 24} : Layout{Conversion::Rgb8, 24};
    case kPngGreyAlpha:
        return bitDepth == 16 ? Layout{Conversion::Every4th, 8} : Layout{Conversion::Every2nd, 8};
    default:
        return bitDepth == 16 ? Layout{Conversion::Rgba16, 32} : Layout{Conversion::Rgba8, 32};
    }
}

uint64_t packedBytes(uint64_t pixels, unsigned bits) { return (pixels * bits + 7) / 8; }

// ---- Filters ---------------------------------------------------------------

// Paeth's predictor with the format's tie-break: left, then up, then upper-left.
inline uint8_t paeth(int a, int b, int c) {
    int pa = b - c;
    int pb = a - c;
    int pc = pa + pb;
    pa = pa < 0 ? -pa : pa;
    pb = pb < 0 ? -pb : pb;
    pc = pc < 0 ? -pc : pc;
    if (pa <= pb && pa <= pc) return static_cast<uint8_t>(a);
    return static_cast<uint8_t>(pb <= pc ? b : c);
}

void unfilterUp(const uint8_t* __restrict src, const uint8_t* __restrict prev, uint8_t* __restrict out, size_t n) {
    for (size_t i = 0; i < n; ++i) out[i] = static_cast<uint8_t>(src[i] + prev[i]);
}

// Byte at a time, any pixel size.
void unfilterSubBytes(const uint8_t* __restrict src, uint8_t* __restrict out, size_t n, size_t bpp) {
    size_t first = bpp < n ? bpp : n;
    std::memcpy(out, src, first);
    for (size_t i = bpp; i < n; ++i) out[i] = static_cast<uint8_t>(src[i] + out[i - bpp]);
}

void unfilterAverageBytes(const uint8_t* __restrict src, const uint8_t* __restrict prev, uint8_t* __restrict out,
                          size_t n, size_t bpp) {
    size_t first = bpp < n ? bpp : n;
    for (size_t i = 0; i < first; ++i) out[i] = static_cast<uint8_t>(src[i] + (prev[i] >> 1));
    for (size_t i = bpp; i < n; ++i) out[i] = static_cast<uint8_t>(src[i] + ((out[i - bpp] + prev[i]) >> 1));
}

void unfilterPaethBytes(const uint8_t* __restrict src, const uint8_t* __restrict prev, uint8_t* __restrict out,
                        size_t n, size_t bpp) {
    size_t first = bpp < n ? bpp : n;
    for (size_t i = 0; i < first; ++i) out[i] = static_cast<uint8_t>(src[i] + prev[i]);  // paeth(0, b, 0) = b
    for (size_t i = bpp; i < n; ++i) out[i] = static_cast<uint8_t>(src[i] + paeth(out[i - bpp], prev[i], prev[i - bpp]));
}

#if VEXAL_PNG_SSE2
// W bytes of a row in the low bytes of a register. Inside a row a pixel of B
// bytes is moved W >= B bytes wide (4 or 8: one plain load or store), the bytes
// past it being the next pixel's, which the next step overwrites; the row's last
// pixels move exactly B bytes so nothing past the row is touched.
template <size_t W>
inline __m128i loadBytes(const uint8_t* p) {
    uint64_t v = 0;
    std::memcpy(&v, p, W);
    return _mm_cvtsi64_si128(static_cast<long long>(v));
}

template <size_t W>
inline void storeBytes(uint8_t* p, __m128i v) {
    uint64_t x = static_cast<uint64_t>(_mm_cvtsi128_si64(v));
    std::memcpy(p, &x, W);
}

inline __m128i abs16(__m128i v) { return _mm_max_epi16(v, _mm_sub_epi16(_mm_setzero_si128(), v)); }

inline __m128i select(__m128i mask, __m128i yes, __m128i no) {
    return _mm_or_si128(_mm_and_si128(mask, yes), _mm_andnot_si128(mask, no));
}

// The left pixel (and for Paeth the upper-left one) carried along a row.
struct Carry {
    __m128i a = _mm_setzero_si128();
    __m128i c = _mm_setzero_si128();
};

template <size_t B, size_t W>
void subRun(const uint8_t* __restrict src, uint8_t* __restrict out, size_t i, size_t end, Carry* k) {
    __m128i a = k->a;
    for (; i < end; i += B) {
        a = _mm_add_epi8(loadBytes<W>(src + i), a);
        storeBytes<W>(out + i, a);
    }
    k->a = a;
}

template <size_t B, size_t W>
void averageRun(const uint8_t* __restrict src, const uint8_t* __restrict prev, uint8_t* __restrict out, size_t i,
                size_t end, Carry* k) {
    const __m128i one = _mm_set1_epi8(1);
    __m128i a = k->a;
    for (; i < end; i += B) {
        __m128i b = loadBytes<W>(prev + i);
        // floor((a + b) / 2): the rounding-up average less the carried low bit
        __m128i average = _mm_sub_epi8(_mm_avg_epu8(a, b), _mm_and_si128(_mm_xor_si128(a, b), one));
        a = _mm_add_epi8(loadBytes<W>(src + i), average);
        storeBytes<W>(out + i, a);
    }
    k->a = a;
}

// Paeth in 16-bit lanes. Only the distances from the left pixel depend on the
// previous step; the choice is made with two comparisons against |b - c|.
template <size_t B, size_t W>
void paethRun(const uint8_t* __restrict src, const uint8_t* __restrict prev, uint8_t* __restrict out, size_t i,
              size_t end, Carry* k) {
    const __m128i zero = _mm_setzero_si128();
    __m128i a = k->a, c = k->c;
    for (; i < end; i += B) {
        __m128i b = _mm_unpacklo_epi8(loadBytes<W>(prev + i), zero);
        __m128i x = _mm_unpacklo_epi8(loadBytes<W>(src + i), zero);
        __m128i bc = _mm_sub_epi16(b, c);
        __m128i ac = _mm_sub_epi16(a, c);
        __m128i pa = abs16(bc);
        __m128i pb = abs16(ac);
        __m128i pc = abs16(_mm_add_epi16(bc, ac));
        __m128i notLeft = _mm_or_si128(_mm_cmpgt_epi16(pa, pb), _mm_cmpgt_epi16(pa, pc));
        __m128i upOrCorner = select(_mm_cmpgt_epi16(pb, pc), c, b);
        // Adding bytewise keeps each lane's high byte 0: the sum wraps at 256 by itself.
        a = _mm_add_epi8(x, select(notLeft, upOrCorner, a));
        c = b;
        storeBytes<W>(out + i, _mm_packus_epi16(a, a));
    }
    k->a = a;
    k->c = c;
}

template <size_t B>
void unfilterPixels(unsigned filter, const uint8_t* src, const uint8_t* prev, uint8_t* out, size_t n) {
    constexpr size_t W = B <= 4 ? 4 : 8;
    size_t wide = n >= W ? ((n - W) / B + 1) * B : 0;  // pixels starting before this can move W bytes
    Carry k;
    if (filter == 1) {
        subRun<B, W>(src, out, 0, wide, &k);
        subRun<B, B>(src, out, wide, n, &k);
    } else if (filter == 3) {
        averageRun<B, W>(src, prev, out, 0, wide, &k);
        averageRun<B, B>(src, prev, out, wide, n, &k);
    } else {
        paethRun<B, W>(src, prev, out, 0, wide, &k);
        paethRun<B, B>(src, prev, out, wide, n, &k);
    }
}
#endif

// Rebuilds one row of `n` bytes; pixels are `bpp` bytes apart (at least 1). For
// pixels of 2 bytes or more `n` is a multiple of `bpp`. False for a filter above 4.
bool unfilterRow(unsigned filter, const uint8_t* src, const uint8_t* prev, uint8_t* out, size_t n, size_t bpp) {
    switch (filter) {
    case 0:
        std::memcpy(out, src, n);
        return true;
    case 2:
        unfilterUp(src, prev, out, n);
        return true;
    case 1:
    case 3:
    case 4:
        break;
    default:
        return false;
    }
#if VEXAL_PNG_SSE2
    switch (bpp) {
    case 2: unfilterPixels<2>(filter, src, prev, out, n); return true;
    case 3: unfilterPixels<3>(filter, src, prev, out, n); return true;
    case 4: unfilterPixels<4>(filter, src, prev, out, n); return true;
    case 6: unfilterPixels<6>(filter, src, prev, out, n); return true;
    case 8: unfilterPixels<8>(filter, src, prev, out, n); return true;
    default: break;
    }
#endif
    if (filter == 1) unfilterSubBytes(src, out, n, bpp);
    else if (filter == 3) unfilterAverageBytes(src, prev, out, n, bpp);
    else unfilterPaethBytes(src, prev, out, n, bpp);
    return true;
}

// ---- Conversions -------------------------------------------------------------

inline uint32_t load32(const uint8_t* p) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

inline void store32(uint8_t* p, uint32_t v) { std::memcpy(p, &v, 4); }

// 2-bit samples or indices of a row into 4-bit ones, packed.
void twoToFour(const uint8_t* __restrict in, uint8_t* __restrict out, size_t width) {
    size_t whole = width / 4;
    for (size_t i = 0; i < whole; ++i) {
        unsigned v = in[i];
        out[2 * i] = static_cast<uint8_t>(((v >> 2) & 0x30) | ((v >> 4) & 0x03));
        out[2 * i + 1] = static_cast<uint8_t>(((v << 2) & 0x30) | (v & 0x03));
    }
    if (width % 4) {
        unsigned v = in[whole];
        out[2 * whole] = static_cast<uint8_t>(((v >> 2) & 0x30) | ((v >> 4) & 0x03));
        if (width % 4 == 3) out[2 * whole + 1] = static_cast<uint8_t>((v << 2) & 0x30);
    }
}

// A row of `count` unfiltered pixels into bitmap pixels of 8 bits or more, the
// first at `out` and each next `step` bytes further: the pixel size for a whole
// row (Packed), 2^shift pixel sizes for an Adam7 pass.
template <bool Packed>
void convertPixels(Conversion conversion, const uint8_t* __restrict in, uint8_t* __restrict out, size_t count,
                   size_t step) {
    switch (conversion) {
    case Conversion::Copy:  // 8-bit grey or indices
        if (Packed) {
            std::memcpy(out, in, count);
        } else {
            for (size_t i = 0; i < count; ++i) out[i * step] = in[i];
        }
        break;
    case Conversion::TwoToFour:
        break;  // below 8 bits: twoToFour
    case Conversion::Every2nd:
        for (size_t i = 0; i < count; ++i) out[i * (Packed ? 1 : step)] = in[2 * i];
        break;
    case Conversion::Every4th:
        for (size_t i = 0; i < count; ++i) out[i * (Packed ? 1 : step)] = in[4 * i];
        break;
    case Conversion::Rgb8: {
        // R G B and the next byte, byte-swapped and shifted: B G R 0. In a whole
        // row the fourth byte lands on the next pixel, written right after.
        size_t i = 0;
        if (Packed) {
            for (; i + 1 < count; ++i) store32(out + 3 * i, __builtin_bswap32(load32(in + 3 * i)) >> 8);
        }
        for (; i < count; ++i) {
            uint8_t* to = out + i * (Packed ? 3 : step);
            to[0] = in[3 * i + 2];
            to[1] = in[3 * i + 1];
            to[2] = in[3 * i];
        }
        break;
    }
    case Conversion::Rgb16:
        for (size_t i = 0; i < count; ++i) {
            uint8_t* to = out + i * (Packed ? 3 : step);
            to[0] = in[6 * i + 4];
            to[1] = in[6 * i + 2];
            to[2] = in[6 * i];
        }
        break;
    case Conversion::Rgba8:
        for (size_t i = 0; i < count; ++i) {
            uint32_t v = load32(in + 4 * i);  // little-endian: A B G R from the top
            store32(out + i * (Packed ? 4 : step), (v & 0xFF00FF00u) | ((v >> 16) & 0xFFu) | ((v & 0xFFu) << 16));
        }
        break;
    case Conversion::Rgba16:
        for (size_t i = 0; i < count; ++i) {
            uint8_t* to = out + i * (Packed ? 4 : step);
            to[0] = in[8 * i + 4];
            to[1] = in[8 * i + 2];
            to[2] = in[8 * i];
            to[3] = in[8 * i + 6];
        }
        break;
    }
}

// Packed 1- or 4-bit pixels of an Adam7 pass row ORed into a cleared bitmap row
// at columns x0, x0 + 2^shift, ...
void placeSubBytePixels(const uint8_t* packed, uint8_t* row, size_t count, unsigned x0, unsigned shift,
                        unsigned bits) {
    if (bits == 1) {
        for (size_t i = 0; i < count; ++i) {
            unsigned v = (packed[i >> 3] >> (7 - (i & 7))) & 1;
            size_t x = x0 + (i << shift);
            row[x >> 3] |= static_cast<uint8_t>(v << (7 - (x & 7)));
        }
    } else {
        for (size_t i = 0; i < count; ++i) {
            unsigned v = (packed[i >> 1] >> ((i & 1) ? 0 : 4)) & 15;
            size_t x = x0 + (i << shift);
            row[x >> 1] |= static_cast<uint8_t>(v << ((x & 1) ? 0 : 4));
        }
    }
}

}  // namespace

PngError pngPixelFormat(const PngDecoder* decoder, PngPixelFormat* format) {
    ROWS_CHECK(decoder->state == PngState::Loaded || decoder->state == PngState::Decoded, PngError::WrongState);
    Layout layout = layoutFor(decoder->colourType, decoder->bitDepth);
    std::memset(format, 0, sizeof *format);
    format->bitsPerPixel = layout.outputBits;
    format->stride = static_cast<uint32_t>((uint64_t(decoder->width) * layout.outputBits + 31) / 32 * 4);
    format->size = uint64_t(format->stride) * decoder->height;
    if (layout.outputBits > 8) return PngError::Ok;

    if (decoder->colourType == kPngPalette) {
        unsigned entries = 1u << layout.outputBits;
        format->colourCount = entries;
        format->coloursUsed = 0;
        for (unsigned i = 0; i < entries && i < decoder->paletteCount; ++i) {
            const uint8_t* rgb = decoder->palette + 3 * i;
            format->colours[i] = PngColour{rgb[2], rgb[1], rgb[0], 0};
        }
    } else {
        unsigned entries = decoder->bitDepth < 8 ? 1u << decoder->bitDepth : 256u;
        format->colourCount = entries;
        format->coloursUsed = entries;
        for (unsigned i = 0; i < entries; ++i) {
            uint8_t grey = static_cast<uint8_t>(i * 255 / (entries - 1));
            format->colours[i] = PngColour{grey, grey, grey, 0};
        }
    }
    return PngError::Ok;
}

size_t pngRowWorkSize(const PngDecoder* decoder) {
    unsigned bits = pngBitsPerPixel(decoder->colourType, decoder->bitDepth);
    size_t rowBytes = static_cast<size_t>(packedBytes(decoder->width, bits));
    size_t size = 2 * rowBytes;
    if (decoder->interlace == 1) {
        size += static_cast<size_t>(packedBytes(decoder->width, layoutFor(decoder->colourType, decoder->bitDepth).outputBits));
    }
    return size;
}

PngError convertPngRows(const PngDecoder* decoder, const PngPixelFormat* format, uint8_t* pixels,
                        size_t pixelsSize, uint8_t* work, size_t workSize) {
    ROWS_CHECK(decoder->state == PngState::Decoded, PngError::WrongState);
    unsigned bits = pngBitsPerPixel(decoder->colourType, decoder->bitDepth);
    bool adam7 = decoder->interlace == 1;
    ROWS_CHECK(bits != 0 && decoder->imageDataSize == pngImageDataSize(decoder->width, decoder->height, bits, adam7),
               PngError::BadData);
    Layout layout = layoutFor(decoder->colourType, decoder->bitDepth);
    ROWS_CHECK(format->bitsPerPixel == layout.outputBits &&
                   format->stride >= packedBytes(decoder->width, layout.outputBits) &&
                   uint64_t(format->stride) * decoder->height == format->size && format->size <= pixelsSize &&
                   workSize >= pngRowWorkSize(decoder),
               PngError::NoMemory);

    const size_t bpp = bits >= 8 ? bits / 8 : 1;
    const size_t fullRow = static_cast<size_t>(packedBytes(decoder->width, bits));
    uint8_t* prev = work;
    uint8_t* cur = work + fullRow;
    const uint8_t* in = decoder->imageData;
    const size_t stride = format->stride;

    const unsigned outBits = layout.outputBits;
    const size_t pixelBytes = outBits / 8;  // 0 below 8 bits
    if (!adam7) {
        std::memset(prev, 0, fullRow);
        // Copies are unfiltered straight into the bitmap, the row above serving as `prev`.
        const bool direct = layout.conversion == Conversion::Copy;
        uint8_t* row = pixels;
        for (uint32_t y = 0; y < decoder->height; ++y, row += stride, in += fullRow + 1) {
            uint8_t* target = direct ? row : cur;
            ROWS_CHECK(unfilterRow(in[0], in + 1, prev, target, fullRow, bpp), PngError::BadData);
            if (direct) {
                prev = row;
                continue;
            }
            if (outBits < 8) twoToFour(cur, row, decoder->width);
            else convertPixels<true>(layout.conversion, cur, row, decoder->width, pixelBytes);
            uint8_t* t = prev;
            prev = cur;
            cur = t;
        }
        return PngError::Ok;
    }

    uint8_t* packed = work + 2 * fullRow;
    if (outBits < 8) std::memset(pixels, 0, static_cast<size_t>(format->size));
    for (const PngPass& pass : kAdam7Passes) {
        uint32_t columns = pngPassExtent(decoder->width, pass.x0, pass.xShift);
        uint32_t rows = pngPassExtent(decoder->height, pass.y0, pass.yShift);
        if (columns == 0 || rows == 0) continue;
        size_t rowBytes = static_cast<size_t>(packedBytes(columns, bits));
        std::memset(prev, 0, rowBytes);
        for (uint32_t r = 0; r < rows; ++r, in += rowBytes + 1) {
            ROWS_CHECK(unfilterRow(in[0], in + 1, prev, cur, rowBytes, bpp), PngError::BadData);
            uint8_t* row = pixels + (size_t(pass.y0) + (size_t(r) << pass.yShift)) * stride;
            if (outBits >= 8) {
                convertPixels<false>(layout.conversion, cur, row + pass.x0 * pixelBytes, columns,
                                     pixelBytes << pass.xShift);
            } else if (layout.conversion == Conversion::TwoToFour) {
                twoToFour(cur, packed, columns);
                placeSubBytePixels(packed, row, columns, pass.x0, pass.xShift, outBits);
            } else {
                placeSubBytePixels(cur, row, columns, pass.x0, pass.xShift, outBits);
            }
            uint8_t* t = prev;
            prev = cur;
            cur = t;
        }
    }
    return PngError::Ok;
}
