// PNG chunk scan and image-data inflating (see png_decoder.h).
#include "images/png_decoder.h"

#include <cstdlib>
#include <cstring>

#include "images/inflate.h"

// Checks a PNG's chunk structure in place and inflates its image data into one malloc block,
// leaving the row filters still applied. Loading records the borrowed bytes and runs the scan,
// which fills the header fields and notes where the palette and the first IDAT start; decoding
// then walks the chunks again from that IDAT. Load and decode compute the image size with the same
// function, so the limit is tested on the very size the output gets. PngDecoder holds what passes
// between calls, and its state field enforces their order.
const PngPass kAdam7Passes[7] = {
    {0, 0, 3, 3}, {4, 0, 3, 3}, {0, 4, 2, 3}, {2, 0, 2, 2}, {0, 2, 1, 2}, {1, 0, 1, 1}, {0, 1, 0, 1},
};

namespace {

const uint8_t kSignature[8] = {137, 80, 78, 71, 13, 10, 26, 10};

// Every validity check of the decoder goes through this: on failure the step
// records `code` and returns false.
#define PNG_CHECK(condition, code)       \
    do {                                 \
        if (!(condition)) {              \
            decoder->error = (code);     \
            return false;                \
        }                                \
    } while (0)

uint32_t readBig32(const uint8_t* p) {
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
}

// Chunk type compared with the case of its first letter ignored (bit 5 is case).
bool typeIs(const uint8_t* type, const char* name) {
    return (type[0] | 0x20) == (uint8_t(name[0]) | 0x20) && type[1] == uint8_t(name[1]) &&
           type[2] == uint8_t(name[2]) && type[3] == uint8_t(name[3]);
}

// The chaining rule of the image data: IDAT with its last letter's case ignored.
bool continuesImageData(const uint8_t* type) {
    return type[0] == 'I' && type[1] == 'D' && type[2] == 'A' && (type[3] | 0x20) == 't';
}

// Offset of the chunk after the one at `at`, or 0 when the chunk at `at` does not
// fit in the file (12 bytes of framing plus its data).
uint64_t chunkEnd(const PngDecoder* decoder, uint64_t at) {
    // The sums are 64-bit, so a length near 2^32 cannot wrap past the check. An IHDR of 13 bytes
    // at offset 8 ends at 33; a real end is at least 12, which leaves 0 free to mean failure.
    if (at + 12 > decoder->dataSize) return 0;
    uint64_t end = at + 12 + readBig32(decoder->data + at);
    return end <= decoder->dataSize ? end : 0;
}

uint64_t saturatingMul(uint64_t a, uint64_t b) {
    // Saturation keeps an oversized total above kPngMaxImageData, where a wrapped one could pass
    // the limit.
    if (a != 0 && b > UINT64_MAX / a) return UINT64_MAX;
    return a * b;
}

uint64_t saturatingAdd(uint64_t a, uint64_t b) { return a > UINT64_MAX - b ? UINT64_MAX : a + b; }

uint64_t rowsSize(uint64_t columns, uint64_t rows, unsigned bitsPerPixel) {
    // An empty pass has no rows, hence no filter bytes either. Otherwise 5 columns of 1 bit take
    // (5 + 7) / 8 = 1 byte plus the filter byte, 2 in all.
    if (columns == 0 || rows == 0) return 0;
    uint64_t rowBytes = (columns * bitsPerPixel + 7) / 8 + 1;  // columns < 2^32, bits <= 64
    return saturatingMul(rowBytes, rows);
}

}  // namespace

void resetPngDecoder(PngDecoder* decoder) { std::memset(decoder, 0, sizeof *decoder); }

unsigned pngBitsPerPixel(uint8_t colourType, uint8_t bitDepth) {
    switch (colourType) {
    case kPngGrey:
        return (bitDepth == 1 || bitDepth == 2 || bitDepth == 4 || bitDepth == 8 || bitDepth == 16) ? bitDepth : 0;
    case kPngRgb:
        return (bitDepth == 8 || bitDepth == 16) ? 3u * bitDepth : 0;
    case kPngPalette:
        return (bitDepth == 1 || bitDepth == 2 || bitDepth == 4 || bitDepth == 8) ? bitDepth : 0;
    case kPngGreyAlpha:
        return (bitDepth == 8 || bitDepth == 16) ? 2u * bitDepth : 0;
    case kPngRgbAlpha:
        return (bitDepth == 8 || bitDepth == 16) ? 4u * bitDepth : 0;
    default:
        return 0;
    }
}

// Each pass row has its own filter byte and rounding, so interlacing can cost more: 5 x 5 at 8
// bits is 5 x 6 = 30 bytes plain, but 25 pixels plus 11 pass rows = 36 with Adam7.
uint64_t pngImageDataSize(uint32_t width, uint32_t height, unsigned bitsPerPixel, bool adam7) {
    if (!adam7) return rowsSize(width, height, bitsPerPixel);
    uint64_t total = 0;
    for (const PngPass& pass : kAdam7Passes) {
        total = saturatingAdd(total, rowsSize(pngPassExtent(width, pass.x0, pass.xShift),
                                              pngPassExtent(height, pass.y0, pass.yShift), bitsPerPixel));
    }
    return total;
}

bool scanPngChunks(PngDecoder* decoder) {
    decoder->cursor = nullptr;
    decoder->header = nullptr;
    decoder->palette = nullptr;
    decoder->paletteCount = 0;
    decoder->firstImageChunk = nullptr;
    decoder->error = PngError::Ok;

    const uint8_t* data = decoder->data;
    PNG_CHECK(data && decoder->dataSize >= 16 && std::memcmp(data, kSignature, 8) == 0, PngError::BadData);

    // IHDR: the first chunk, whole inside the file.
    uint64_t next = chunkEnd(decoder, 8);
    // The length test guarantees that header[8] to header[12], read after the loop, lie inside the
    // chunk.
    PNG_CHECK(next != 0 && typeIs(data + 12, "IHDR") && readBig32(data + 8) >= 13, PngError::BadData);
    const uint8_t* header = data + 16;
    decoder->header = header;
    decoder->width = readBig32(header);
    decoder->height = readBig32(header + 4);
    PNG_CHECK(decoder->width != 0 && decoder->height != 0, PngError::BadData);

    for (uint64_t at = next; (next = chunkEnd(decoder, at)) != 0; at = next) {
        const uint8_t* chunk = data + at;
        const uint8_t* type = chunk + 4;
        decoder->cursor = chunk;
        if (typeIs(type, "PLTE")) {
            if (!decoder->palette) {
                decoder->palette = chunk + 8;
                // Rounds down, so a 10-byte PLTE gives 3 entries. The count may exceed what the
                // bit depth can index; pngPixelFormat stops at its table size.
                decoder->paletteCount = readBig32(chunk) / 3;
            }
        } else if (typeIs(type, "IDAT")) {
            if (!decoder->firstImageChunk) decoder->firstImageChunk = chunk;
        } else if (typeIs(type, "IHDR") || typeIs(type, "IEND")) {
            // a second header, or the end: nothing to take, the scan goes on
        } else {
            PNG_CHECK((type[0] & 0x20) != 0, PngError::Unsupported);  // unknown critical chunk
        }
    }

    decoder->bitDepth = header[8];
    decoder->colourType = header[9];
    decoder->interlace = header[12];
    unsigned bits = pngBitsPerPixel(decoder->colourType, decoder->bitDepth);
    PNG_CHECK(bits != 0 && header[10] == 0 && header[11] == 0 && decoder->interlace <= 1, PngError::Unsupported);
    PNG_CHECK(decoder->firstImageChunk != nullptr, PngError::BadData);
    PNG_CHECK(decoder->colourType != kPngPalette || decoder->palette != nullptr, PngError::BadData);
    // decodePng narrows this size to size_t and uint32_t, which the limit makes lossless.
    PNG_CHECK(pngImageDataSize(decoder->width, decoder->height, bits, decoder->interlace == 1) <= kPngMaxImageData,
              PngError::Unsupported);
    return true;
}

bool loadPngFromMemory(PngDecoder* decoder, const uint8_t* bytes, size_t size) {
    PNG_CHECK(decoder->state == PngState::Empty && decoder->source == kPngSourceNone, PngError::AlreadyLoaded);
    PNG_CHECK(size <= UINT32_MAX, PngError::Unsupported);
    decoder->data = bytes;
    decoder->dataSize = static_cast<uint32_t>(size);
    decoder->source = kPngSourceBorrowed;
    if (!scanPngChunks(decoder)) {
        // A failed scan has left state at Empty; clearing source as well lets the same decoder
        // load again, since loading demands both.
        decoder->source = kPngSourceNone;
        return false;
    }
    decoder->state = PngState::Loaded;
    return true;
}

bool decodePng(PngDecoder* decoder) {
    PNG_CHECK(decoder->state == PngState::Loaded, PngError::WrongState);
    uint64_t size = pngImageDataSize(decoder->width, decoder->height,
                                     pngBitsPerPixel(decoder->colourType, decoder->bitDepth),
                                     decoder->interlace == 1);
    PNG_CHECK(size <= kPngMaxImageData, PngError::Unsupported);  // the scan checked; a hand-filled record may not

    // The IDAT chain as inflate segments. They live at the end of the one
    // allocation, after the image data, so a file of many tiny chunks costs no
    // second allocation.
    const uint8_t* data = decoder->data;
    uint64_t first = static_cast<uint64_t>(decoder->firstImageChunk - data);
    size_t segmentCount = 0;
    for (uint64_t at = first, next; (next = chunkEnd(decoder, at)) != 0; at = next) {
        // The first chunk is exempt because the scan accepted it under a different rule: iDAT may
        // start the data but would not match here. Any other chunk ends the chain, so a later
        // separate IDAT is not read.
        if (at != first && !continuesImageData(data + at + 4)) break;
        ++segmentCount;
    }
    PNG_CHECK(segmentCount > 0, PngError::BadData);

    // Rounds up to the segment's alignment, a power of two: with alignment 8, 10 bytes of image
    // data put the segments at offset 16.
    size_t segmentsAt = (static_cast<size_t>(size) + alignof(InflateSegment) - 1) & ~(alignof(InflateSegment) - 1);
    void* block = std::malloc(segmentsAt + segmentCount * sizeof(InflateSegment));
    PNG_CHECK(block != nullptr, PngError::NoMemory);
    uint8_t* out = static_cast<uint8_t*>(block);
    InflateSegment* segments = reinterpret_cast<InflateSegment*>(out + segmentsAt);
    size_t n = 0;
    for (uint64_t at = first; n < segmentCount; at = chunkEnd(decoder, at)) {
        segments[n].data = data + at + 8;
        segments[n].size = readBig32(data + at);
        ++n;
    }

    size_t written = 0;
    // The capacity is exactly the image size, so output cannot run into the segment list that
    // inflating still reads from the same block. Surplus data ends as OutputFull, and a final
    // block that comes too early leaves written below size.
    InflateStatus status = inflateZlib(segments, segmentCount, out, static_cast<size_t>(size), &written);
    if (status != InflateStatus::Ok || written != size) {
        std::free(block);
        decoder->error = PngError::BadData;
        return false;
    }
    decoder->imageData = out;
    decoder->imageDataSize = static_cast<uint32_t>(size);
    decoder->error = PngError::Ok;
    decoder->state = PngState::Decoded;
    return true;
}

void releasePngDecoder(PngDecoder* decoder) {
    // imageData is owned in the Decoded state only; a failed decode has freed its block and never
    // stored the pointer.
    if (decoder->state == PngState::Decoded) std::free(decoder->imageData);
    resetPngDecoder(decoder);
}
