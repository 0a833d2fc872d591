// LZW expansion of the package streams (format notes in lzw_decoder.h).
//
// Every dictionary string is a run of bytes already in the output (or about to
// be: an entry's last byte is the first byte of the next string written), so
// an entry is just an offset and a length there. A reset therefore never
// invalidates the string the next entry is built on, and copying out an entry
// is a plain copy.
#include "quizdata/lzw_decoder.h"

#include <cstring>

#define LZW_CHECK(condition)                       \
    do {                                           \
        if (!(condition)) return kLzwBadStream;    \
    } while (0)

namespace {

struct BitReader {
    const uint8_t* next;
    const uint8_t* end;
    uint64_t bits;  // unread bits, left-aligned
    int count;      // how many of them are valid
};

inline void refill(BitReader* r) {
    while (r->count <= 56 && r->next < r->end) {
        r->bits |= static_cast<uint64_t>(*r->next++) << (56 - r->count);
        r->count += 8;
    }
}

// Takes the next `width` bits (width <= 32). When fewer remain, returns false
// with `*value` holding the bits that were left.
inline bool readCode(BitReader* r, int width, uint32_t* value) {
    if (r->count < width) refill(r);
    if (r->count < width) {
        *value = r->count ? static_cast<uint32_t>(r->bits >> (64 - r->count)) : 0;
        return false;
    }
    *value = static_cast<uint32_t>(r->bits >> (64 - width));
    r->bits <<= width;
    r->count -= width;
    return true;
}

struct Entry {
    uint32_t offset;  // in the output
    uint32_t length;
};

struct Dictionary {
    Entry entries[kLzwMaxCode + 1];  // only codes from kLzwFirstEntry are used
};

struct ByteTable {
    uint8_t b[256];
    constexpr ByteTable() : b() {
        for (int i = 0; i < 256; ++i) b[i] = static_cast<uint8_t>(i);
    }
};
constexpr ByteTable kSingleBytes;

inline const uint8_t* singleByte(uint32_t value) { return &kSingleBytes.b[value & 0xFF]; }

// Appends `length` bytes from `source` at `destination`, with `room` bytes of
// the output area from there. A single byte may come from kSingleBytes; longer
// strings lie earlier in the output. The source may end past the destination
// (the entry built on the string being written), and then the copy goes
// forward byte by byte. Short strings are copied as one 16-byte block when the
// area has room: the bytes past the string are rewritten before anything
// reads them.
inline void appendString(uint8_t* destination, uint32_t room, const uint8_t* source, uint32_t length) {
    if (length == 1) {
        *destination = *source;
    } else if (source + length > destination) {
        for (uint32_t i = 0; i < length; ++i) destination[i] = source[i];
    } else if (length <= 16 && room >= 16) {
        uint8_t block[16];
        std::memcpy(block, source, 16);
        std::memcpy(destination, block, 16);
    } else {
        std::memcpy(destination, source, length);
    }
}

}  // namespace

int lzwExpand(const uint8_t* input, int inputSize, uint8_t* output, int outputCapacity, int* outputSize) {
    *outputSize = 0;
    if (!output || outputCapacity < kLzwMaxOutput) return kLzwNoMemory;
    LZW_CHECK(inputSize <= kLzwMaxInput);
    if (!input || inputSize <= 0) return kLzwNoFirstCode;

    BitReader reader{input, input + inputSize, 0, 0};
    Dictionary dictionary;  // entries are written before they are read
    uint32_t nextCode = kLzwFirstEntry;
    int width = 9;
    uint32_t position = 0;  // bytes written so far
    const uint32_t capacity = static_cast<uint32_t>(outputCapacity);

    uint32_t code;
    if (!readCode(&reader, width, &code)) return kLzwNoFirstCode;
    const uint8_t* w = singleByte(code);  // the previous string
    uint32_t wLength = 1;

    for (;;) {
        LZW_CHECK(width <= kLzwMaxWidth);
        if (!readCode(&reader, width, &code)) {
            LZW_CHECK(code == kLzwEndCode);
            code = kLzwEndCode;  // the input ended inside the end code
        }
        if (code == kLzwEndCode) {
            LZW_CHECK(wLength <= kLzwMaxOutput - position);
            appendString(output + position, capacity - position, w, wLength);
            *outputSize = static_cast<int>(position + wLength);
            return kLzwOk;
        }
        if (code == kLzwResetCode) {
            nextCode = kLzwFirstEntry;
            width = 9;
            continue;
        }
        if (code == kLzwWidenCode) {
            ++width;
            continue;
        }

        LZW_CHECK(code <= nextCode);
        LZW_CHECK(nextCode <= static_cast<uint32_t>(kLzwMaxCode));
        LZW_CHECK(wLength < static_cast<uint32_t>(kLzwMaxString));
        LZW_CHECK(wLength <= kLzwMaxOutput - position);
        // The first byte of the new string (w itself when the code is the entry
        // being made) is already in the output, or is a single byte.
        appendString(output + position, capacity - position, w, wLength);
        dictionary.entries[nextCode] = Entry{position, wLength + 1};
        ++nextCode;
        position += wLength;
        if (code < 256) {
            w = singleByte(code);
            wLength = 1;
        } else {
            const Entry& e = dictionary.entries[code];
            w = output + e.offset;
            wLength = e.length;
        }
    }
}
