// zlib and raw deflate decompression. Notes on the choices made where the
// formats leave room are in inflate_notes.md beside this file.
#include "images/inflate.h"

#include <cstring>

#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ != __ORDER_LITTLE_ENDIAN__
#error "the bit reader loads input words little-endian"
#endif

namespace {

// ---------------------------------------------------------------------------
// Decode table entries, 32 bits (literal/length entries are 64 bits, this in
// their lower half; the upper half is for the fast loop, see DecodeTables):
//   bits 0-7    bits to consume: code length plus extra bits (a subtable link: the root bits)
//   bits 8-11   code length alone, where the extra bits start (a link: the subtable's index bits;
//               literals: how many, 1 or 2)
//   bit 12      end of block
//   bit 13      subtable link
//   bit 14      exceptional: a link, the end of block, or a code that stands for no symbol
//   bit 15      literal
//   bits 16-31  the literal byte(s), first in bits 16-23; the length or distance base; or the
//               subtable's offset
// A root entry holds two literals when both codes fit in the root bits: one
// lookup then yields two bytes, which halves the chain of dependent lookups
// that bounds the speed on literal-heavy data. A root length entry whose code
// and extra bits fit in the root bits holds the final length (its code-length
// field then equals its bit count); other length entries, in the root or in a
// subtable, are marked exceptional and carry the base. An exceptional entry
// with value 0 and no link or end-of-block flag stands for no symbol.
// A root entry may also hold a final length and the distance code after it,
// when both codes and the length's extra bits fit in the root (bit 31, none of
// bits 12-15): bits 0-7 then count the distance's extra bits too, so one shift
// consumes the whole match; bits 8-11 say where those extra bits start, bits
// 16-24 hold the length and bits 25-29 the distance symbol. The distance table
// is then not consulted, which takes its load off the chain of dependent
// lookups.
constexpr uint32_t kLiteral = 1u << 15;
constexpr uint32_t kExceptional = 1u << 14;
constexpr uint32_t kSubtable = 1u << 13;
constexpr uint32_t kEndOfBlock = 1u << 12;
constexpr uint32_t kWithDistance = 1u << 31;  // a length and a distance code
constexpr unsigned kMaxJoinedLength = 32;

constexpr unsigned kLitRootBits = 11;
constexpr unsigned kDistRootBits = 8;
constexpr unsigned kPreRootBits = 7;  // code-length codes are at most 7 bits: no subtables
// Worst-case sizes of a root table plus its subtables (zlib's "enough" for 288
// symbols / 11 root bits and 32 symbols / 8 root bits, codes up to 15 bits).
constexpr unsigned kLitTableSize = 2342;
constexpr unsigned kDistTableSize = 402;
constexpr unsigned kPreTableSize = 1u << kPreRootBits;

constexpr unsigned kMaxLitSymbols = 288;
constexpr unsigned kMaxDistSymbols = 32;
constexpr unsigned kPreSymbols = 19;

struct SymbolEntries {
    uint32_t lit[kMaxLitSymbols];
    uint32_t dist[kMaxDistSymbols];
    uint32_t pre[kPreSymbols];
};

// What each symbol's entries hold before the code length is added in.
constexpr SymbolEntries makeSymbolEntries() {
    constexpr uint16_t lengthBase[29] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                         31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
    constexpr uint8_t lengthExtra[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                         2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
    constexpr uint16_t distBase[30] = {1,   2,   3,   4,   5,   7,    9,    13,   17,   25,   33,   49,   65,    97,    129,
                                       193, 257, 385, 513, 769, 1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
    constexpr uint8_t distExtra[30] = {0, 0, 0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6,
                                       6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};
    SymbolEntries e{};
    for (unsigned s = 0; s < 256; ++s) e.lit[s] = kLiteral | (s << 16);
    e.lit[256] = kExceptional | kEndOfBlock;
    for (unsigned s = 257; s < 286; ++s) e.lit[s] = (uint32_t(lengthBase[s - 257]) << 16) | lengthExtra[s - 257];
    e.lit[286] = e.lit[287] = kExceptional;  // never valid in a stream
    for (unsigned s = 0; s < 30; ++s) e.dist[s] = (uint32_t(distBase[s]) << 16) | distExtra[s];
    e.dist[30] = e.dist[31] = kExceptional;
    for (unsigned s = 0; s < kPreSymbols; ++s) e.pre[s] = s << 16;
    return e;
}

constexpr SymbolEntries kSymbolEntries = makeSymbolEntries();

// Distance bases indexed by bits 25-31 of an entry that carries a distance
// symbol (bit 31 set), which saves masking the flag off.
struct DistBases {
    uint16_t base[128];
    constexpr uint16_t operator[](unsigned index) const { return base[index]; }
};
constexpr DistBases makeDistBases() {
    DistBases d{};
    for (unsigned s = 0; s < 30; ++s) d.base[(kWithDistance >> 25) + s] = uint16_t(kSymbolEntries.dist[s] >> 16);
    return d;
}
constexpr DistBases kDistBase = makeDistBases();

enum class CodeKind { Precode, Litlen, Distance };

// Builds the decode table of the canonical Huffman code whose code lengths are
// lens[0..count): a root table indexed by the next rootBits input bits and,
// behind it, one level of subtables for longer codes. Returns false for a set
// of lengths that makes no usable code (see inflate_notes.md).
// The fast loop's fields of a root literal entry (see DecodeTables): its bits
// and its count are where the extra bits start and what is output.
template <typename Entry>
constexpr Entry withFastFields(uint32_t entry) {
    if constexpr (sizeof(Entry) == 8)
        return (entry & kLiteral) ? entry | (uint64_t(entry & 0xfff) << 32) : entry;
    else
        return entry;
}

template <typename Entry>
constexpr bool buildTable(Entry* table, unsigned capacity, unsigned rootBits, const uint8_t* lens,
                          unsigned count, const uint32_t* symbolEntries, CodeKind kind,
                          uint16_t* rootCodes = nullptr, uint8_t* rootSymbols = nullptr) {
    unsigned lenCount[16] = {};
    for (unsigned s = 0; s < count; ++s) lenCount[lens[s]]++;
    unsigned maxLen = 15;
    while (maxLen > 0 && lenCount[maxLen] == 0) --maxLen;

    int room = 1;  // unused code space, in units of 2^-len
    for (unsigned len = 1; len <= 15; ++len) {
        room = 2 * room - int(lenCount[len]);
        if (room < 0) return false;  // over-subscribed
    }
    const unsigned rootSize = 1u << rootBits;
    if (room > 0) {
        // Incomplete: only an empty distance code or a single 1-bit code (zlib's rule).
        bool usable = kind != CodeKind::Precode && (maxLen == 1 || (maxLen == 0 && kind == CodeKind::Distance));
        if (!usable) return false;
        if (maxLen == 0) {
            for (unsigned i = 0; i < rootSize; ++i) table[i] = kExceptional;  // no codes at all
            if (rootSymbols)
                for (unsigned i = 0; i < rootSize; ++i) rootSymbols[i] = 0;
            return true;
        }
    }

    unsigned offset[16] = {};
    for (unsigned len = 1; len < 15; ++len) offset[len + 1] = offset[len] + lenCount[len];
    uint16_t sorted[kMaxLitSymbols] = {};
    unsigned used = 0;
    for (unsigned s = 0; s < count; ++s) {
        if (lens[s] != 0) {
            sorted[offset[lens[s]]++] = uint16_t(s);
            ++used;
        }
    }

    // Literals count themselves in bits 8-11; others keep their code length
    // there. Lengths are exceptional unless the root fills their extra bits in.
    auto isLength = [&](unsigned sym) { return kind == CodeKind::Litlen && sym > 256 && sym < 286; };
    auto entryFor = [&](unsigned sym, unsigned len) {
        const uint32_t base = symbolEntries[sym];
        return base + (((base & kLiteral) ? 1u : len) << 8) + len + (isLength(sym) ? kExceptional : 0);
    };
    // Next code of the same or a greater length, bits reversed: flip the
    // highest zero bit below the length, clear the bits above it.
    auto nextCode = [](unsigned code, unsigned len) {
        const unsigned zeros = ~code & ((1u << len) - 1);
        if (zeros == 0) return 0u;  // that was the last code
        const unsigned top = 31u - unsigned(__builtin_clz(zeros));
        return (code & ((1u << top) - 1)) | (1u << top);
    };

    // Root codes by increasing length into a table that doubles as the length
    // grows: copying its first half repeats every shorter code in the new half,
    // so each code is written once. Lengths whose extra bits are folded in
    // differ from slot to slot; they are written when the root is complete.
    unsigned code = 0;  // the current code, bits reversed (the order they arrive in)
    unsigned i = 0;
    unsigned tableBits = 1;
    // Until a code covers them, slots hold "no symbol" (1 bit: all that is left
    // uncovered of an incomplete code is the other half of a single 1-bit code).
    table[0] = table[1] = kExceptional | (1u << 8) | 1;
    if (rootSymbols) rootSymbols[0] = rootSymbols[1] = 0;
    uint16_t folded[32] = {}, foldedCode[32] = {};
    unsigned foldedCount = 0;
    const unsigned rootMax = maxLen < rootBits ? maxLen : rootBits;
    for (unsigned len = 1; len <= rootBits; ++len) {
        if (len > tableBits) {
            for (unsigned j = 0; j < (1u << tableBits); ++j) table[j + (1u << tableBits)] = table[j];
            if (rootSymbols)
                for (unsigned j = 0; j < (1u << tableBits); ++j) rootSymbols[j + (1u << tableBits)] = rootSymbols[j];
            ++tableBits;
        }
        if (len > rootMax) continue;
        for (; i < used && lens[sorted[i]] == len; ++i) {
            const unsigned sym = sorted[i];
            uint32_t entry = entryFor(sym, len);
            if (isLength(sym)) {
                const unsigned extra = symbolEntries[sym] & 0xff;
                if (extra == 0) {
                    entry &= ~kExceptional;  // no extra bits: final as it stands
                } else if (len + extra <= rootBits) {
                    folded[foldedCount] = uint16_t(sym);
                    foldedCode[foldedCount++] = uint16_t(code);
                }
            }
            if (rootCodes) rootCodes[sym] = uint16_t(code);
            if (rootSymbols) rootSymbols[code] = uint8_t(sym);
            table[code] = withFastFields<Entry>(entry);
            code = nextCode(code, len);
        }
    }
    for (unsigned f = 0; f < foldedCount; ++f) {
        // The slots for this code differ in the bits after it: its extra bits.
        const unsigned sym = folded[f], len = lens[sym];
        const uint32_t extra = symbolEntries[sym] & 0xff, base = symbolEntries[sym] >> 16, bits = len + extra;
        for (unsigned j = foldedCode[f]; j < rootSize; j += 1u << len)
            table[j] = ((base + ((j >> len) & ((1u << extra) - 1))) << 16) | (bits << 8) | bits;
    }

    // Longer codes go to subtables behind their root prefix.
    unsigned nextFree = rootSize;
    unsigned prefix = ~0u, subStart = 0, subBits = 0;
    for (; i < used; ++i) {
        const unsigned sym = sorted[i];
        const unsigned len = lens[sym];
        if ((code & (rootSize - 1)) != prefix) {
            // A new subtable: wide enough for every remaining code under this prefix.
            prefix = code & (rootSize - 1);
            unsigned bits = len - rootBits;
            int left = 1 << bits;
            while (bits + rootBits < maxLen) {
                left -= int(lenCount[bits + rootBits]);
                if (left <= 0) break;
                ++bits;
                left <<= 1;
            }
            if (nextFree + (1u << bits) > capacity) return false;
            subStart = nextFree;
            subBits = bits;
            nextFree += 1u << bits;
            table[prefix] = kExceptional | kSubtable | (subStart << 16) | (bits << 8) | rootBits;
        }
        const unsigned subLen = len - rootBits;
        const uint32_t entry = entryFor(sym, subLen);
        for (unsigned j = code >> rootBits; j < (1u << subBits); j += 1u << subLen) table[subStart + j] = entry;
        lenCount[len]--;  // from here on it counts the codes still to place
        code = nextCode(code, len);
    }

    return true;
}

// Pairs each root literal with the literal whose code follows it, where both
// codes fit in the root bits. Only literals short enough to leave room for the
// shortest literal code are visited. For each length of the first code, what
// pairing adds to each slot of its room is worked out once from a copy of the
// table's start taken before any pairing; each slot then takes one addition. No
// branches on the data: the outcomes would be mispredicted.
void pairLiterals(uint64_t* table, unsigned rootBits, const uint8_t* lens, const uint16_t* literalCodes) {
    unsigned minLen = 16;
    for (unsigned s = 0; s < 256; ++s)
        if (lens[s] != 0 && lens[s] < minLen) minLen = lens[s];
    if (2 * minLen > rootBits) return;
    const unsigned span = 1u << (rootBits - minLen);
    uint32_t single[1u << (kLitRootBits - 1)];
    uint64_t second[1u << (kLitRootBits - 1)];
    for (unsigned m = 0; m < span; ++m) single[m] = uint32_t(table[m]);
    for (unsigned len1 = minLen; len1 + minLen <= rootBits; ++len1) {
        const unsigned room = rootBits - len1;
        for (unsigned m = 0; m < (1u << room); ++m) {
            const uint32_t e = single[m];
            const unsigned len2 = e & 0xff;
            const bool fits = (e & kLiteral) != 0 && len2 <= room;
            const uint32_t low = (1u << 8) + len2;
            second[m] = fits ? low + ((e & 0x00ff0000) << 8) + (uint64_t(low) << 32) : 0;
        }
        for (unsigned s = 0; s < 256; ++s) {
            if (lens[s] != len1) continue;
            const unsigned code = literalCodes[s];
            const uint64_t alone = withFastFields<uint64_t>(kLiteral | (s << 16) | (1u << 8) | len1);
            for (unsigned m = 0; m < (1u << room); ++m) table[code | (m << len1)] = alone + second[m];
        }
    }
}

// Joins each final root length with the distance code after it where both
// fit in the root bits. Only the slots of length codes are visited. A final
// length entry is (length << 16) | (bits << 8) | bits, so the joined entry is
// that plus what the distance code adds: worked out once for each number of
// length bits, then one addition per slot. Lengths above kMaxJoinedLength
// stay alone: the fast loop copies a joined match with two 16-byte moves.
void fuseDistances(uint64_t* lit, const uint8_t* lens, unsigned litCount, unsigned distCount,
                   const uint16_t* rootCodes, const uint32_t* dist, const uint8_t* distSymbols) {
    unsigned minDist = 16;
    for (unsigned d = 0; d < distCount; ++d)
        if (lens[litCount + d] != 0 && lens[litCount + d] < minDist) minDist = lens[litCount + d];
    if (minDist > kLitRootBits) return;
    uint64_t add[1u << kDistRootBits];
    for (unsigned used = 1; used + minDist <= kLitRootBits; ++used) {
        const unsigned room = kLitRootBits - used;
        const unsigned slots = room < kDistRootBits ? 1u << room : 1u << kDistRootBits;
        bool any = false;
        for (unsigned sym = 257; sym < litCount && sym < 286; ++sym)
            any |= lens[sym] != 0 && lens[sym] + (kSymbolEntries.lit[sym] & 0xff) == used;
        if (!any) continue;
        for (unsigned at = 0; at < slots; ++at) {
            const uint32_t d = dist[at];
            const unsigned dLen = (d >> 8) & 0xf;
            const bool fits = !(d & kExceptional) && dLen <= room;
            const uint64_t fast = (uint64_t(used + dLen) << 32) | (uint64_t(d >> 16) << 48);
            add[at] = fits ? (kWithDistance | (uint32_t(distSymbols[at]) << 25) | (dLen << 8) | (d & 0xff)) | fast : 0;
        }
        for (unsigned sym = 257; sym < litCount && sym < 286; ++sym) {
            const unsigned len = lens[sym];
            if (len == 0 || len + (kSymbolEntries.lit[sym] & 0xff) != used) continue;
            for (unsigned j = rootCodes[sym]; j < (1u << kLitRootBits); j += 1u << len) {
                const uint64_t length = lit[j] >> 16, a = add[(j >> used) & (slots - 1)];
                lit[j] += length <= kMaxJoinedLength && a != 0 ? a + (length << 40) : 0;
            }
        }
    }
}

// The fast loop's view of a root entry that is a literal entry or a joined
// match, in the upper half of a 64-bit entry (the lower half as above; other
// entries have none): bits 32-39 where the distance's extra bits start (for
// literals the bits consumed, so the extra bits read as 0), bits 40-47 the
// bytes output, bits 48-63 the distance base (0 for literals). A literal then
// takes the match's path with distance 0 and no selects. The table builders
// set them as they write the entries.
// A block's two decode tables, side by side: the fast loop reaches both from
// one register.
struct DecodeTables {
    uint64_t lit[kLitTableSize];
    uint32_t dist[kDistTableSize];
};

constexpr DecodeTables makeFixedTables() {
    DecodeTables t{};
    uint8_t lens[kMaxLitSymbols + kMaxDistSymbols] = {};
    for (unsigned s = 0; s < kMaxLitSymbols; ++s) lens[s] = s < 144 ? 8 : s < 256 ? 9 : s < 280 ? 7 : 8;
    for (unsigned s = 0; s < kMaxDistSymbols; ++s) lens[kMaxLitSymbols + s] = 5;
    buildTable(t.lit, kLitTableSize, kLitRootBits, lens, kMaxLitSymbols, kSymbolEntries.lit, CodeKind::Litlen);
    buildTable(t.dist, kDistTableSize, kDistRootBits, lens + kMaxLitSymbols, kMaxDistSymbols, kSymbolEntries.dist,
               CodeKind::Distance);
    return t;
}

// Built by the compiler: shared by every call and thread without locking.
constexpr DecodeTables kFixedTables = makeFixedTables();

// ---------------------------------------------------------------------------
// Decoder state. The bit buffer holds `bitsleft` unread input bits at its low
// end; the bits above them are zero or the input bits that follow, so a refill
// may OR whole words over them.

struct Inflater {
    uint64_t bitbuf;
    unsigned bitsleft;
    unsigned phantom;  // zero bytes fed after the input ran out (the topmost of the buffered bits)
    const uint8_t* in;
    const uint8_t* inEnd;
    const InflateSegment* nextSegment;
    const InflateSegment* segmentsEnd;
    uint8_t* outStart;
    uint8_t* out;
    uint8_t* outEnd;
    DecodeTables tables;
    uint32_t pre[kPreTableSize];
    uint8_t lens[kMaxLitSymbols + kMaxDistSymbols];
};

// Every check on the data goes through this: it leaves the function with the status.
#define INFLATE_CHECK(cond, status)     \
    do {                                \
        if (!(cond)) return (status);   \
    } while (0)

inline uint64_t load64(const uint8_t* p) {
    uint64_t v;
    std::memcpy(&v, p, 8);
    return v;
}

inline void store64(uint8_t* p, uint64_t v) { std::memcpy(p, &v, 8); }

inline void copy16(uint8_t* dst, const uint8_t* src) {
    uint64_t a = load64(src), b = load64(src + 8);
    store64(dst, a);
    store64(dst + 8, b);
}

// True once the decoder has used bits of the zero bytes fed past the end.
inline bool ranPastEnd(const Inflater& s) { return s.phantom * 8 > s.bitsleft; }

bool advanceSegment(Inflater& s) {
    while (s.nextSegment != s.segmentsEnd) {
        const InflateSegment& seg = *s.nextSegment++;
        if (seg.size != 0) {
            s.in = seg.data;
            s.inEnd = seg.data + seg.size;
            return true;
        }
    }
    return false;
}

// Tops the buffer up to at least 56 bits byte by byte, crossing segments. Past
// the end of the input it feeds zero bytes; false once any of them was used.
bool refillSlow(Inflater& s) {
    while (s.bitsleft < 56) {
        if (s.in == s.inEnd && !advanceSegment(s)) {
            if (ranPastEnd(s)) return false;
            s.phantom++;
            s.bitsleft += 8;
            continue;
        }
        s.bitbuf |= uint64_t(*s.in++) << s.bitsleft;
        s.bitsleft += 8;
    }
    return true;
}

// One unaligned word load tops the buffer up to 56-63 bits without branches;
// it needs 8 readable bytes at `in`.
#define REFILL_WORD(bitbuf, bitsleft, in)            \
    do {                                             \
        (bitbuf) |= load64(in) << (bitsleft);        \
        (in) += (63 - (bitsleft)) >> 3;              \
        (bitsleft) |= 56;                            \
    } while (0)

inline bool refill(Inflater& s) {
    if (s.inEnd - s.in >= 8) {
        REFILL_WORD(s.bitbuf, s.bitsleft, s.in);
        return true;
    }
    return refillSlow(s);
}

// Takes n bits (the caller made sure they are buffered).
inline unsigned takeBits(Inflater& s, unsigned n) {
    unsigned v = unsigned(s.bitbuf & ((uint64_t(1) << n) - 1));
    s.bitbuf >>= n;
    s.bitsleft -= n;
    return v;
}

inline uint64_t lowBits(uint64_t v, unsigned n) { return v & ((uint64_t(1) << n) - 1); }

// The value of a length or distance entry: base plus extra bits, read from the
// bit buffer as it was before the entry was consumed.
inline unsigned entryValue(uint32_t entry, uint64_t saved) {
    return (entry >> 16) + unsigned(lowBits(saved, entry & 0xff) >> ((entry >> 8) & 0xf));
}

// ---------------------------------------------------------------------------
// Match copy for the fast loop, which keeps enough room after the output for
// whole words past the end of the match (later output overwrites them).

// Matches closer than 16 bytes, off the common path. Inlined: a call in the
// fast loop makes the compiler shuffle and spill the loop's registers.
__attribute__((always_inline)) inline void copyMatchNear(uint8_t* dst, const uint8_t* src, const uint8_t* end,
                                                         unsigned distance) {
    if (distance >= 8) {
        store64(dst, load64(src));
        store64(dst + 8, load64(src + 8));
        store64(dst + 16, load64(src + 16));
        store64(dst + 24, load64(src + 24));
        dst += 32;
        src += 32;
        while (dst < end) {
            store64(dst, load64(src));
            dst += 8;
            src += 8;
        }
    } else if (distance == 1) {
        const uint64_t v = uint64_t(src[0]) * 0x0101010101010101ull;
        store64(dst, v);
        store64(dst + 8, v);
        store64(dst + 16, v);
        store64(dst + 24, v);
        dst += 32;
        while (dst < end) {
            store64(dst, v);
            dst += 8;
        }
    } else {
        // The pattern repeated into a word held in a register, stored every
        // whole number of periods that fits in 8 bytes. Stores that read no
        // earlier store do not wait for it (as loads spanning two would).
        constexpr uint8_t kStep[8] = {0, 8, 8, 6, 8, 5, 6, 7};
        uint64_t v = load64(src) & ((uint64_t(1) << (8 * distance)) - 1);
        for (unsigned k = distance; k < 8; k *= 2) v |= v << (8 * k);
        const unsigned step = kStep[distance];
        do {
            store64(dst, v);
            dst += step;
        } while (dst < end);
    }
}

// Most matches are short and at least 16 bytes back: two 16-byte copies, with
// the loop branch left to the long ones (whether a match is longer than 16
// is a coin toss on some data; longer than 32 seldom is).
inline void copyMatchFast(uint8_t* dst, const uint8_t* src, unsigned length, unsigned distance) {
    if (__builtin_expect(distance >= 16, 1)) {
        copy16(dst, src);
        copy16(dst + 16, src + 16);
        if (length > 32) {
            uint8_t* const end = dst + length;
            dst += 32;
            src += 32;
            do {
                copy16(dst, src);
                dst += 16;
                src += 16;
            } while (dst < end);
        }
        return;
    }
    copyMatchNear(dst, src, dst + length, distance);
}

// Each iteration of the fast loop decodes one symbol (a literal entry or a
// match), with at most three word refills: it reads at most 7 * 3 bytes past
// `in` and moves it at most 21, and writes below out + 258 + 32. The loop runs in stretches
// whose length these bounds allow, which leaves one counter to test instead of
// two pointers.
constexpr ptrdiff_t kInStep = 7 * 3;
constexpr ptrdiff_t kInMargin = 8 + kInStep;       // the entry refill, then one iteration
constexpr ptrdiff_t kOutSlack = 32;                // word overshoot past a match
constexpr ptrdiff_t kOutStep = 258;                // the longest match
constexpr ptrdiff_t kOutMargin = kOutStep + kOutSlack;
constexpr unsigned kMaxDistBits = 15 + 13;  // longest distance code with its extra bits
constexpr uintptr_t kMaxDistance = 32768;
constexpr uint64_t kLitMask = (1u << kLitRootBits) - 1;
constexpr uint64_t kDistMask = (1u << kDistRootBits) - 1;

// The fast loop's refill. Its bit count is a byte, from which the low byte of
// each entry is subtracted as it stands.
#define REFILL_FAST(bitbuf, bitsleft, in)                  \
    do {                                                   \
        (bitbuf) |= load64(in) << uint8_t(bitsleft);       \
        (in) += (uint8_t(bitsleft) ^ 63) >> 3;             \
        (bitsleft) |= 56;                                  \
    } while (0)

#define CONSUME(entry)               \
    do {                             \
        bitbuf >>= uint8_t(entry);   \
        bitsleft -= uint8_t(entry);  \
    } while (0)

// Decodes symbols while both margins hold. Returns Ok with *endOfBlock set when
// the block ended, Ok with it clear when a margin ran out, or an error.
// Compiled twice (below): for any x86-64 and with BMI2.
template <bool kBmi2>
__attribute__((always_inline)) inline InflateStatus decodeFastBody(Inflater& s, const DecodeTables* tables,
                                                                   bool* endOfBlock) {
    const uint64_t* const lit = tables->lit;
    const uint32_t* const dist = tables->dist;
    uint64_t bitbuf = s.bitbuf;
    uint8_t bitsleft = uint8_t(s.bitsleft);
    const uint8_t* in = s.in;
    const uint8_t* const inEnd = s.inEnd;
    uint8_t* out = s.out;
    uint8_t* const outEnd = s.outEnd;
    uint8_t* const outStart = s.outStart;
    InflateStatus status = InflateStatus::Ok;
    *endOfBlock = false;

    REFILL_FAST(bitbuf, bitsleft, in);
    uint64_t entry = lit[bitbuf & kLitMask];
    for (;;) {
        // How many iterations surely fit: at least one on entry (the margins).
        const size_t inSteps = size_t(inEnd - in - 1) / kInStep;
        const size_t outSteps = size_t(outEnd - out - kOutSlack) / kOutStep;
        size_t steps = inSteps < outSteps ? inSteps : outSteps;
        if (steps == 0) break;
        do {
            // Here at least 56 bits are buffered: enough for a length and a
            // distance with their extra bits, and the lookup after them.
            if (__builtin_expect((entry & (kLiteral | kWithDistance)) != 0, 1)) {
                // A literal entry or a whole match, on one path without a
                // branch on which it is: that test is a coin toss on data
                // where literals and matches alternate. A literal is "copied"
                // like a match, from the tables (readable, never written),
                // with its bytes put into the first word. Joined matches are
                // at most 32 bytes long: two 16-byte moves copy them.
                const uint64_t saved = bitbuf;
                CONSUME(entry);
                const bool isMatch = !(entry & kLiteral);
                const unsigned length = uint8_t(entry >> 40);
                // The bits just consumed: those of saved not in bitbuf (one
                // BZHI, or without it a shift and an exclusive or).
                const uint64_t consumed =
                    kBmi2 ? lowBits(saved, uint8_t(entry)) : saved ^ (bitbuf << uint8_t(entry));
                const unsigned distance = unsigned(entry >> 48) + unsigned(consumed >> ((entry >> 32) & 63));
                const uint64_t literals = entry >> 16;
                entry = lit[bitbuf & kLitMask];
                REFILL_FAST(bitbuf, bitsleft, in);
                const uintptr_t from = uintptr_t(out) - distance;
                if (from < uintptr_t(outStart)) goto tooFar;
                if (__builtin_expect(distance - 1 < 15, 0)) {
                    copyMatchNear(out, reinterpret_cast<const uint8_t*>(from), out + length, distance);
                } else {
                    const uint8_t* src =
                        isMatch ? reinterpret_cast<const uint8_t*>(from) : reinterpret_cast<const uint8_t*>(lit);
                    uint64_t w0 = load64(src), w1 = load64(src + 8);
                    w0 = isMatch ? w0 : literals;
                    store64(out, w0);
                    store64(out + 8, w1);
                    copy16(out + 16, src + 16);
                }
                out += length;
                continue;
            }
            // A length whose distance needs the distance table, a longer
            // code, the end of the block, or no symbol.
            unsigned length, distance;
            if (!(entry & kExceptional)) {
                CONSUME(entry);
                length = entry >> 16;  // extra bits already folded in
            } else {
                if (entry & kSubtable) {
                    CONSUME(entry);
                    entry = lit[(entry >> 16) + lowBits(bitbuf, (entry >> 8) & 0xf)];
                    if (entry & kLiteral) {
                        CONSUME(entry);
                        *out++ = uint8_t(entry >> 16);
                        entry = lit[bitbuf & kLitMask];
                        REFILL_FAST(bitbuf, bitsleft, in);
                        continue;
                    }
                }
                // The end of block, no symbol, or a length with its extra bits to read.
                if (entry & kEndOfBlock) {
                    CONSUME(entry);
                    *endOfBlock = true;
                    goto done;
                }
                if ((entry >> 16) == 0) goto badSymbol;
                const uint64_t saved = bitbuf;
                CONSUME(entry);
                length = entryValue(entry, saved);
            }

            // The next literal/length entry is looked up before the refill
            // after the distance, off the critical path; that needs its root
            // bits to be buffered already. Only long length codes make this
            // refill necessary.
            if (uint8_t(bitsleft) < kMaxDistBits + kLitRootBits) REFILL_FAST(bitbuf, bitsleft, in);
            entry = dist[bitbuf & kDistMask];
            if (entry & kExceptional) {
                if (entry & kSubtable) {
                    CONSUME(entry);
                    entry = dist[(entry >> 16) + lowBits(bitbuf, (entry >> 8) & 0xf)];
                }
                if (entry & kExceptional) goto badSymbol;
            }
            const uint64_t saved = bitbuf;
            CONSUME(entry);
            distance = entryValue(entry, saved);
            entry = lit[bitbuf & kLitMask];
            REFILL_FAST(bitbuf, bitsleft, in);
            // No wrap-around: the output starts above the farthest distance
            // (checked before entering).
            const uintptr_t from = uintptr_t(out) - distance;
            if (from < uintptr_t(outStart)) goto tooFar;
            copyMatchFast(out, reinterpret_cast<const uint8_t*>(from), length, distance);
            out += length;
        } while (--steps != 0);
    }
    goto done;
badSymbol:
    status = InflateStatus::BadSymbol;
    goto done;
tooFar:
    status = InflateStatus::DistanceTooFar;
done:
    s.bitbuf = bitbuf;
    s.bitsleft = uint8_t(bitsleft);
    s.in = in;
    s.out = out;
    return status;
}

__attribute__((noinline)) InflateStatus decodeFastPortable(Inflater& s, const DecodeTables* tables,
                                                          bool* endOfBlock) {
    return decodeFastBody<false>(s, tables, endOfBlock);
}

#if defined(__x86_64__) || defined(__i386__)
// BMI2 shifts take their count from any register and leave the flags alone,
// which saves a move into CL for each of the loop's variable shifts.
__attribute__((noinline, target("bmi2"))) InflateStatus decodeFastBmi2(Inflater& s, const DecodeTables* tables,
                                                                      bool* endOfBlock) {
    return decodeFastBody<true>(s, tables, endOfBlock);
}

InflateStatus decodeFast(Inflater& s, const DecodeTables* tables, bool* endOfBlock) {
    static const bool bmi2 = __builtin_cpu_supports("bmi2");
    return bmi2 ? decodeFastBmi2(s, tables, endOfBlock) : decodeFastPortable(s, tables, endOfBlock);
}
#else
InflateStatus decodeFast(Inflater& s, const DecodeTables* tables, bool* endOfBlock) {
    return decodeFastPortable(s, tables, endOfBlock);
}
#endif

// Decodes one symbol with every bound checked, for the stretches near the end
// of a segment or of the output.
InflateStatus decodeSlow(Inflater& s, const DecodeTables* tables, bool* endOfBlock) {
    const uint64_t* const lit = tables->lit;
    const uint32_t* const dist = tables->dist;
    INFLATE_CHECK(refill(s), InflateStatus::InputEnded);
    uint32_t entry = uint32_t(lit[s.bitbuf & kLitMask]);
    if ((entry & (kExceptional | kSubtable)) == (kExceptional | kSubtable)) {
        takeBits(s, entry & 0xff);
        entry = uint32_t(lit[(entry >> 16) + lowBits(s.bitbuf, (entry >> 8) & 0xf)]);
    }
    // Each symbol's bits are taken before it is checked, so that an error in
    // bits fed past the end reads as the end of the input.
    if (entry & kLiteral) {
        takeBits(s, entry & 0xff);
        const unsigned count = (entry >> 8) & 0xf;
        INFLATE_CHECK(count <= size_t(s.outEnd - s.out), InflateStatus::OutputFull);
        s.out[0] = uint8_t(entry >> 16);
        if (count == 2) s.out[1] = uint8_t(entry >> 24);
        s.out += count;
        return InflateStatus::Ok;
    }
    if (entry & kEndOfBlock) {
        takeBits(s, entry & 0xff);
        *endOfBlock = true;
        return InflateStatus::Ok;
    }
    uint64_t saved = s.bitbuf;
    takeBits(s, entry & 0xff);
    unsigned length, distance;
    if (entry & kWithDistance) {
        length = (entry >> 16) & 0x1ff;
        distance = kDistBase[entry >> 25] + unsigned(lowBits(saved, entry & 0xff) >> ((entry >> 8) & 0xf));
    } else {
        INFLATE_CHECK((entry >> 16) != 0, InflateStatus::BadSymbol);
        length = entryValue(entry, saved);  // whether or not its extra bits were folded in

        entry = dist[s.bitbuf & kDistMask];
        if (entry & kSubtable) {
            takeBits(s, entry & 0xff);
            entry = dist[(entry >> 16) + lowBits(s.bitbuf, (entry >> 8) & 0xf)];
        }
        saved = s.bitbuf;
        takeBits(s, entry & 0xff);
        INFLATE_CHECK(!(entry & kExceptional), InflateStatus::BadSymbol);
        distance = entryValue(entry, saved);
    }

    INFLATE_CHECK(distance <= size_t(s.out - s.outStart), InflateStatus::DistanceTooFar);
    INFLATE_CHECK(length <= size_t(s.outEnd - s.out), InflateStatus::OutputFull);
    const uint8_t* src = s.out - distance;
    for (unsigned i = 0; i < length; ++i) s.out[i] = src[i];
    s.out += length;
    return InflateStatus::Ok;
}

InflateStatus decodeHuffmanBlock(Inflater& s, const DecodeTables* tables) {
    bool endOfBlock = false;
    while (!endOfBlock) {
        InflateStatus status;
        if (s.inEnd - s.in >= kInMargin && s.outEnd - s.out >= kOutMargin && uintptr_t(s.outStart) > kMaxDistance)
            status = decodeFast(s, tables, &endOfBlock);
        else
            status = decodeSlow(s, tables, &endOfBlock);
        if (status != InflateStatus::Ok) return status;
    }
    return InflateStatus::Ok;
}

InflateStatus copyStoredBlock(Inflater& s) {
    takeBits(s, s.bitsleft & 7);
    INFLATE_CHECK(refill(s), InflateStatus::InputEnded);
    const unsigned length = takeBits(s, 16);
    const unsigned complement = takeBits(s, 16);
    INFLATE_CHECK(!ranPastEnd(s), InflateStatus::InputEnded);
    INFLATE_CHECK(length == (~complement & 0xffff), InflateStatus::BadStoredLength);
    INFLATE_CHECK(length <= size_t(s.outEnd - s.out), InflateStatus::OutputFull);

    // The whole bytes still in the bit buffer come first, then the segments.
    size_t left = length;
    while (left != 0 && s.bitsleft >= 8) {
        INFLATE_CHECK(s.bitsleft >= 8 * s.phantom + 8, InflateStatus::InputEnded);
        *s.out++ = uint8_t(s.bitbuf);
        s.bitbuf >>= 8;
        s.bitsleft -= 8;
        --left;
    }
    if (left == 0) return InflateStatus::Ok;
    s.bitbuf = 0;
    s.bitsleft = 0;
    while (left != 0) {
        INFLATE_CHECK(s.in != s.inEnd || advanceSegment(s), InflateStatus::InputEnded);
        size_t n = size_t(s.inEnd - s.in);
        if (n > left) n = left;
        std::memcpy(s.out, s.in, n);
        s.out += n;
        s.in += n;
        left -= n;
    }
    return InflateStatus::Ok;
}

InflateStatus readDynamicTables(Inflater& s) {
    static constexpr uint8_t kPreOrder[kPreSymbols] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};
    INFLATE_CHECK(refill(s), InflateStatus::InputEnded);
    const unsigned litCount = takeBits(s, 5) + 257;
    const unsigned distCount = takeBits(s, 5) + 1;
    const unsigned preCount = takeBits(s, 4) + 4;

    uint8_t preLens[kPreSymbols] = {};
    for (unsigned i = 0; i < preCount; ++i) {
        if (s.bitsleft < 3) INFLATE_CHECK(refill(s), InflateStatus::InputEnded);
        preLens[kPreOrder[i]] = uint8_t(takeBits(s, 3));
    }
    INFLATE_CHECK(buildTable(s.pre, kPreTableSize, kPreRootBits, preLens, kPreSymbols, kSymbolEntries.pre,
                             CodeKind::Precode),
                  InflateStatus::BadCodeLengths);

    // Literal/length and distance code lengths form one sequence; repeats may
    // run from one into the other.
    const unsigned total = litCount + distCount;
    unsigned i = 0;
    while (i < total) {
        if (s.bitsleft < 14) INFLATE_CHECK(refill(s), InflateStatus::InputEnded);
        const uint32_t entry = s.pre[s.bitbuf & (kPreTableSize - 1)];
        takeBits(s, entry & 0xff);
        const unsigned sym = entry >> 16;
        if (sym < 16) {
            s.lens[i++] = uint8_t(sym);
            continue;
        }
        uint8_t value = 0;
        unsigned repeat;
        if (sym == 16) {
            INFLATE_CHECK(i != 0, InflateStatus::BadCodeLengths);
            value = s.lens[i - 1];
            repeat = 3 + takeBits(s, 2);
        } else if (sym == 17) {
            repeat = 3 + takeBits(s, 3);
        } else {
            repeat = 11 + takeBits(s, 7);
        }
        INFLATE_CHECK(repeat <= total - i, InflateStatus::BadCodeLengths);
        std::memset(s.lens + i, value, repeat);
        i += repeat;
    }
    INFLATE_CHECK(!ranPastEnd(s), InflateStatus::InputEnded);
    INFLATE_CHECK(s.lens[256] != 0, InflateStatus::BadCodeLengths);  // a block must be able to end
    uint16_t rootCodes[kMaxLitSymbols];
    uint8_t distSymbols[1u << kDistRootBits];
    INFLATE_CHECK(buildTable(s.tables.lit, kLitTableSize, kLitRootBits, s.lens, litCount, kSymbolEntries.lit,
                             CodeKind::Litlen, rootCodes),
                  InflateStatus::BadCodeLengths);
    INFLATE_CHECK(buildTable(s.tables.dist, kDistTableSize, kDistRootBits, s.lens + litCount, distCount,
                             kSymbolEntries.dist, CodeKind::Distance, nullptr, distSymbols),
                  InflateStatus::BadCodeLengths);
    fuseDistances(s.tables.lit, s.lens, litCount, distCount, rootCodes, s.tables.dist, distSymbols);
    pairLiterals(s.tables.lit, kLitRootBits, s.lens, rootCodes);
    return InflateStatus::Ok;
}

InflateStatus inflateBlocks(Inflater& s) {
    bool final = false;
    while (!final) {
        INFLATE_CHECK(refill(s), InflateStatus::InputEnded);
        final = takeBits(s, 1) != 0;
        const unsigned type = takeBits(s, 2);
        InflateStatus status;
        if (type == 0) {
            status = copyStoredBlock(s);
        } else if (type == 1) {
            status = decodeHuffmanBlock(s, &kFixedTables);
        } else if (type == 2) {
            status = readDynamicTables(s);
            if (status == InflateStatus::Ok) status = decodeHuffmanBlock(s, &s.tables);
        } else {
            status = InflateStatus::BadBlockType;
        }
        if (status != InflateStatus::Ok) return status;
    }
    INFLATE_CHECK(!ranPastEnd(s), InflateStatus::InputEnded);
    return InflateStatus::Ok;
}

InflateStatus zlibHeader(Inflater& s) {
    INFLATE_CHECK(refill(s), InflateStatus::InputEnded);
    const unsigned cmf = takeBits(s, 8);
    const unsigned flg = takeBits(s, 8);
    INFLATE_CHECK(!ranPastEnd(s), InflateStatus::InputEnded);
    INFLATE_CHECK((cmf & 0x0f) == 8, InflateStatus::BadHeader);
    INFLATE_CHECK((cmf >> 4) <= 7, InflateStatus::BadHeader);
    INFLATE_CHECK((flg & 0x20) == 0, InflateStatus::BadHeader);
    return InflateStatus::Ok;
}

InflateStatus run(const InflateSegment* segments, size_t segmentCount, uint8_t* out, size_t outCapacity,
                  size_t* written, bool zlib) {
    Inflater s;
    s.bitbuf = 0;
    s.bitsleft = 0;
    s.phantom = 0;
    s.in = s.inEnd = nullptr;
    s.nextSegment = segments;
    s.segmentsEnd = segments + segmentCount;
    s.outStart = s.out = out;
    s.outEnd = out + outCapacity;
    advanceSegment(s);

    InflateStatus status = zlib ? zlibHeader(s) : InflateStatus::Ok;
    if (status == InflateStatus::Ok) status = inflateBlocks(s);
    // An error met while reading the zeros fed past the end is the input's end.
    if (status != InflateStatus::Ok && ranPastEnd(s)) status = InflateStatus::InputEnded;
    // The Adler-32 that follows is not verified, so it is not read either.
    if (written) *written = status == InflateStatus::Ok ? size_t(s.out - s.outStart) : 0;
    return status;
}

}  // namespace

InflateStatus inflateZlib(const InflateSegment* segments, size_t segmentCount, uint8_t* out, size_t outCapacity,
                          size_t* written) {
    return run(segments, segmentCount, out, outCapacity, written, true);
}

InflateStatus inflateRaw(const InflateSegment* segments, size_t segmentCount, uint8_t* out, size_t outCapacity,
                         size_t* written) {
    return run(segments, segmentCount, out, outCapacity, written, false);
}
