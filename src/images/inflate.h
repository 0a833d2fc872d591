// zlib (RFC 1950) and raw deflate (RFC 1951) decompression into a buffer the
// caller owns. The input may be split over several segments (the image-data
// chunks of a PNG file) and is read in place. Nothing is allocated; Huffman
// tables live in the call's own storage.
#pragma once

#include <cstddef>
#include <cstdint>

struct InflateSegment {
    const uint8_t* data;
    size_t size;
};

enum class InflateStatus : int {
    Ok = 0,             // the final block was decoded; *written holds the output size
    BadHeader,          // zlib header: method not 8, window field above 7, or a preset dictionary
    BadBlockType,       // block type 3
    BadStoredLength,    // a stored block's length is not the complement of its second field
    BadCodeLengths,     // a Huffman code description that builds no valid code
    BadSymbol,          // literal/length 286 or 287, distance 30 or 31, or a code left unused
    DistanceTooFar,     // a back-reference before the start of the output
    OutputFull,         // the output would exceed the buffer
    InputEnded,         // the stream ended before the final block
};

// Inflates a zlib stream. The 4-byte Adler-32 after the final block is skipped,
// not verified (a missing or short one is accepted). After a failure the
// output holds undefined bytes and *written is 0.
InflateStatus inflateZlib(const InflateSegment* segments, size_t segmentCount,
                          uint8_t* out, size_t outCapacity, size_t* written);

// The same for a raw deflate stream (no zlib header or checksum).
InflateStatus inflateRaw(const InflateSegment* segments, size_t segmentCount,
                         uint8_t* out, size_t outCapacity, size_t* written);
