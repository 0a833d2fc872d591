// inflateZlib / inflateRaw against zlib, over split input, and on hand-built bad streams.
#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "images/inflate.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Has no default label, so a compiler that warns about unhandled enumerators points here when
// InflateStatus grows. The final return serves a value outside the enumeration.
const char* statusName(InflateStatus s) {
    switch (s) {
        case InflateStatus::Ok: return "Ok";
        case InflateStatus::BadHeader: return "BadHeader";
        case InflateStatus::BadBlockType: return "BadBlockType";
        case InflateStatus::BadStoredLength: return "BadStoredLength";
        case InflateStatus::BadCodeLengths: return "BadCodeLengths";
        case InflateStatus::BadSymbol: return "BadSymbol";
        case InflateStatus::DistanceTooFar: return "DistanceTooFar";
        case InflateStatus::OutputFull: return "OutputFull";
        case InflateStatus::InputEnded: return "InputEnded";
    }
    return "?";
}

// ---- data ----

Bytes textData(size_t n, unsigned seed) {
    // Draws from a small vocabulary, so the text is full of repeated words that a compressor can
    // turn into matches at varied distances. The same seed gives the same bytes, and n = 0 gives
    // none.
    static const char* words[] = {"le", "quiz", "de", "la", "question", "BRAVO", "Presque", "image", "et",
                                  "une", "r\xE9ponse", "trop", "court", "long", "un", "les", "des", "pas", "loin"};
    std::mt19937 rng(seed);
    Bytes out;
    while (out.size() < n) {
        const char* w = words[rng() % (sizeof words / sizeof *words)];
        out.insert(out.end(), w, w + std::strlen(w));
        out.push_back(rng() % 11 == 0 ? '\n' : rng() % 7 == 0 ? ',' : ' ');
    }
    // The loop adds whole words and may overshoot; the cut makes the length exactly n.
    out.resize(n);
    return out;
}

// Offers a compressor almost nothing to match, the opposite extreme to runData.
Bytes randomData(size_t n, unsigned seed) {
    std::mt19937 rng(seed);
    Bytes out(n);
    for (auto& b : out) b = uint8_t(rng());
    return out;
}

// Runs and short periods (distances 1 to 7 matter to the match copy).
Bytes runData(size_t n, unsigned seed) {
    std::mt19937 rng(seed);
    Bytes out;
    while (out.size() < n) {
        // A pattern of 1 to 9 bytes is repeated for 1 to 400 bytes, so a match can lie as close as
        // the period and overlap the bytes it is producing.
        unsigned period = 1 + rng() % 9, count = 1 + rng() % 400;
        uint8_t pattern[9];
        // Fills all nine entries whatever the period, with values 0 to 3 only, so short repeats
        // also turn up inside a pattern.
        for (auto& p : pattern) p = uint8_t(rng() % 4);
        for (unsigned i = 0; i < count; ++i) out.push_back(pattern[i % period]);
        // A stray byte after about a third of the runs breaks the chain of matches.
        if (rng() % 3 == 0) out.push_back(uint8_t(rng()));
    }
    out.resize(n);
    return out;
}

// Filtered RGBA rows of a smooth picture with noise, like PNG image data.
Bytes pixelData(size_t n, unsigned seed) {
    std::mt19937 rng(seed);
    Bytes out;
    const unsigned width = 317;
    for (unsigned y = 0; out.size() < n; ++y) {
        // Each row opens with a byte from 0 to 4, the range of PNG filter types, which makes a row
        // 1 + 317 * 4 = 1269 bytes long.
        out.push_back(uint8_t(y % 5));
        for (unsigned x = 0; x < width; ++x) {
            out.push_back(uint8_t(x + y + rng() % 3));
            out.push_back(uint8_t(x * 2 - y));
            // The sums are unsigned and wrap; only the low 8 bits are kept. One pixel in 16 on
            // average gets a random value here.
            out.push_back(uint8_t((x ^ y) + (rng() % 16 == 0 ? rng() : 0)));
            out.push_back(255);
        }
    }
    out.resize(n);
    return out;
}

// A generator with the name that failure messages show. make(n, seed) returns exactly n bytes and
// depends on nothing but its two arguments.
struct DataKind {
    const char* name;
    Bytes (*make)(size_t, unsigned);
};
const DataKind kKinds[] = {{"text", textData}, {"random", randomData}, {"runs", runData}, {"pixels", pixelData}};

Bytes deflateWith(const Bytes& data, int level, int strategy, bool zlibWrapper) {
    z_stream z{};
    // The sign of the window bits picks the format: 15 writes a zlib header and checksum, -15
    // writes bare deflate data.
    EXPECT_EQ(deflateInit2(&z, level, Z_DEFLATED, zlibWrapper ? 15 : -15, 9, strategy), Z_OK);
    // deflateBound is an upper limit for this setup, so the single deflate call with Z_FINISH can
    // end the stream; Z_STREAM_END below confirms it.
    Bytes out(deflateBound(&z, data.size()) + 16);
    // The cast is needed because next_in may be declared without const; zlib only reads through
    // it.
    z.next_in = const_cast<uint8_t*>(data.data());
    z.avail_in = unsigned(data.size());
    z.next_out = out.data();
    z.avail_out = unsigned(out.size());
    EXPECT_EQ(deflate(&z, Z_FINISH), Z_STREAM_END);
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

// ---- running the inflater over separately allocated pieces, so that ASan sees
// any read past a segment and any write past the output ----

struct Result {
    // What one run gave. `out` stays empty unless the status is Ok.
    InflateStatus status;
    Bytes out;
};

// N cuts make N + 1 segments: for 10 bytes, cuts {3, 3, 7} give lengths 3, 0, 4 and 3. The cuts
// must ascend and stay within the stream, since end - start is unsigned and would wrap.
Result inflatePieces(const Bytes& stream, const std::vector<size_t>& cuts, size_t capacity, bool zlibWrapper) {
    std::vector<std::unique_ptr<uint8_t[]>> pieces;
    std::vector<InflateSegment> segments;
    size_t start = 0;
    for (size_t i = 0; i <= cuts.size(); ++i) {
        size_t end = i < cuts.size() ? cuts[i] : stream.size();
        pieces.emplace_back(new uint8_t[end > start ? end - start : 1]);  // exact: ASan sees any over-read
        // An empty piece is not copied, so memcpy never sees the null pointer that an empty vector
        // may return.
        if (end > start) std::memcpy(pieces.back().get(), stream.data() + start, end - start);
        // The segment points at the heap array, not at its unique_ptr, so it stays valid when
        // `pieces` grows and moves its elements. `pieces` has to outlive the inflate call.
        segments.push_back({pieces.back().get(), end - start});
        start = end;
    }
    // A capacity of 0 still gets a real pointer, but the inflater is told 0 and may write nothing.
    std::unique_ptr<uint8_t[]> out(new uint8_t[capacity ? capacity : 1]);
    // A value no failure should leave behind: the inflater must reset it to 0 when it refuses a
    // stream, which is checked below.
    size_t written = 12345;
    InflateStatus st = zlibWrapper ? inflateZlib(segments.data(), segments.size(), out.get(), capacity, &written)
                                   : inflateRaw(segments.data(), segments.size(), out.get(), capacity, &written);
    Result r{st, {}};
    if (st == InflateStatus::Ok) r.out.assign(out.get(), out.get() + written);
    else EXPECT_EQ(written, 0u);
    return r;
}

Result inflateWhole(const Bytes& stream, size_t capacity, bool zlibWrapper = true) {
    return inflatePieces(stream, {}, capacity, zlibWrapper);
}

// Cuts in ascending order and below `size`, as inflatePieces requires; size 0 gives none. maxPiece
// must be at least 1, because with 0 the position would never advance.
std::vector<size_t> randomCuts(size_t size, unsigned seed, size_t maxPiece) {
    std::mt19937 rng(seed);
    std::vector<size_t> cuts;
    for (size_t at = 0;;) {
        at += rng() % (maxPiece + 1);  // 0 now and then: empty segments
        if (at >= size) break;
        cuts.push_back(at);
    }
    return cuts;
}

// The do-while makes the macro a single statement. Its arguments are pasted in at each use, so an
// inflate call given as `have` runs several times and must give the same result each time. The
// ASSERTs return from the calling function, which therefore has to return void. Contents are
// compared with EXPECT_TRUE so that a mismatch does not print whole buffers.
#define EXPECT_SAME_OUTPUT(have, want)                                                           \
    do {                                                                                         \
        ASSERT_EQ((have).status, InflateStatus::Ok) << "have " << statusName((have).status);    \
        ASSERT_EQ((have).out.size(), (want).size());                                             \
        EXPECT_TRUE((have).out == (want)) << "output differs";                                   \
    } while (0)

// ---- round trips ----

TEST(Inflate, MatchesZlibForEveryLevelAndStrategy) {
    // The strategies steer zlib to different streams: Z_HUFFMAN_ONLY uses no matches, Z_RLE only
    // distance 1, and Z_FIXED no dynamic codes.
    const int strategies[] = {Z_DEFAULT_STRATEGY, Z_FILTERED, Z_HUFFMAN_ONLY, Z_RLE, Z_FIXED};
    // 70000 is more than one stored block can hold (65535) and more than the 32 KiB window; 0
    // checks an empty result with no output room at all.
    const size_t sizes[] = {0, 1, 300, 70000};
    for (const DataKind& kind : kKinds) {
        for (size_t size : sizes) {
            Bytes data = kind.make(size, unsigned(size) + 7);
            for (int level = 0; level <= 9; ++level) {
                for (int strategy : strategies) {
                    SCOPED_TRACE(std::string(kind.name) + " size " + std::to_string(size) + " level " +
                                 std::to_string(level) + " strategy " + std::to_string(strategy));
                    Bytes z = deflateWith(data, level, strategy, true);
                    // The capacity is exactly the size of the data, so the last byte has to fit
                    // without any slack.
                    EXPECT_SAME_OUTPUT(inflateWhole(z, data.size()), data);
                    // Room to spare changes nothing.
                    EXPECT_SAME_OUTPUT(inflateWhole(z, data.size() + 1000), data);
                    Bytes raw = deflateWith(data, level, strategy, false);
                    EXPECT_SAME_OUTPUT(inflateWhole(raw, data.size(), false), data);
                }
            }
        }
    }
}

TEST(Inflate, MatchesZlibOnLargeInputs) {
    struct Case {
        int level, strategy;
    } cases[] = {{1, Z_DEFAULT_STRATEGY}, {6, Z_DEFAULT_STRATEGY}, {9, Z_DEFAULT_STRATEGY},
                 {6, Z_HUFFMAN_ONLY},    {6, Z_RLE},             {0, Z_DEFAULT_STRATEGY}};
    for (const DataKind& kind : kKinds) {
        // 3 MiB, enough for many blocks and for matches far from the start of the output.
        Bytes data = kind.make(3 << 20, 99);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(kind.name) + " level " + std::to_string(c.level) + " strategy " +
                         std::to_string(c.strategy));
            Bytes z = deflateWith(data, c.level, c.strategy, true);
            uLongf zlibSize = uLongf(data.size());
            Bytes viaZlib(data.size());
            // zlib has to read its own stream back first, so a difference after this belongs to
            // the inflater under test.
            ASSERT_EQ(uncompress(viaZlib.data(), &zlibSize, z.data(), uLong(z.size())), Z_OK);
            EXPECT_SAME_OUTPUT(inflateWhole(z, data.size()), viaZlib);
            EXPECT_SAME_OUTPUT(inflatePieces(z, randomCuts(z.size(), 5, 9000), data.size(), true), data);
        }
    }
}

// The bit reader must cross segment boundaries at any bit position.
TEST(Inflate, SplitInputAtEveryPosition) {
    const int levels[] = {0, 1, 6, 9};
    for (const DataKind& kind : kKinds) {
        // Kept small because the whole stream is inflated again for each possible cut, several
        // times over.
        Bytes data = kind.make(3000, 3);
        for (int level : levels) {
            SCOPED_TRACE(std::string(kind.name) + " level " + std::to_string(level));
            Bytes z = deflateWith(data, level, Z_DEFAULT_STRATEGY, true);
            // Both ends are included: cut 0 makes the first segment empty, and a cut at z.size()
            // makes the last one empty.
            for (size_t cut = 0; cut <= z.size(); ++cut) {
                SCOPED_TRACE("cut at " + std::to_string(cut));
                EXPECT_SAME_OUTPUT(inflatePieces(z, {cut}, data.size(), true), data);
            }
        }
    }
}

TEST(Inflate, SplitInputIntoSmallAndRandomPieces) {
    const size_t maxPieces[] = {1, 2, 7, 20, 300, 5000};
    for (const DataKind& kind : kKinds) {
        Bytes data = kind.make(200000, 11);
        for (int level : {1, 6, 9}) {
            for (int strategy : {Z_DEFAULT_STRATEGY, Z_FIXED, Z_RLE}) {
                Bytes z = deflateWith(data, level, strategy, true);
                for (size_t maxPiece : maxPieces) {
                    SCOPED_TRACE(std::string(kind.name) + " level " + std::to_string(level) + " strategy " +
                                 std::to_string(strategy) + " pieces up to " + std::to_string(maxPiece));
                    std::vector<size_t> cuts;
                    // Pieces of exactly one byte. randomCuts with a limit of 1 would step by 0 or
                    // 1 and mix empty segments in.
                    if (maxPiece == 1)
                        for (size_t i = 1; i < z.size(); ++i) cuts.push_back(i);
                    else
                        cuts = randomCuts(z.size(), unsigned(maxPiece), maxPiece);
                    EXPECT_SAME_OUTPUT(inflatePieces(z, cuts, data.size(), true), data);
                }
            }
        }
    }
}

// zlib's raw inflate: the reference for damaged streams. `message` gets zlib's
// reason for a refusal.
bool zlibInflateRaw(const Bytes& stream, size_t capacity, Bytes* out, std::string* message) {
    z_stream z{};
    // Negative window bits select raw deflate, with no header and no checksum. This must match
    // what deflateWith writes when zlibWrapper is false.
    if (inflateInit2(&z, -15) != Z_OK) return false;
    out->assign(capacity, 0);
    z.next_in = const_cast<uint8_t*>(stream.data());
    z.avail_in = unsigned(stream.size());
    z.next_out = out->data();
    z.avail_out = unsigned(capacity);
    // With Z_FINISH anything but Z_STREAM_END counts as a refusal: bad data, input that ends
    // early, or more output than `capacity`. In the last two cases there may be no message.
    const bool ok = inflate(&z, Z_FINISH) == Z_STREAM_END;
    *message = z.msg ? z.msg : "";
    // Cuts the buffer to the bytes produced, so that it can be compared directly with the other
    // inflater's output.
    out->resize(z.total_out);
    inflateEnd(&z);
    return ok;
}

// Damaged raw streams: whenever zlib accepts one, the result must be the same,
// and whenever zlib refuses one, it must be refused here too. The one exception:
// zlib refuses headers announcing more than 286 literal/length or 30 distance
// codes outright, which this inflater accepts (it refuses those symbols only
// when they are used).
TEST(Inflate, AgreesWithZlibOnDamagedStreams) {
    std::mt19937 rng(2024);
    size_t accepted = 0, refused = 0;
    for (int round = 0; round < 4000; ++round) {
        // Takes the four kinds in turn. The round number also seeds the data and the cuts, so the
        // round in the trace identifies them.
        const DataKind& kind = kKinds[round % 4];
        Bytes data = kind.make(200 + rng() % 3000, unsigned(round));
        const int strategies[] = {Z_DEFAULT_STRATEGY, Z_FIXED, Z_HUFFMAN_ONLY, Z_RLE};
        Bytes z = deflateWith(data, int(rng() % 10), strategies[rng() % 4], false);
        const int damage = 1 + int(rng() % 3);
        // Stops when a truncation has left one byte or none; rng() % z.size() needs a stream that
        // is not empty.
        for (int d = 0; d < damage && z.size() > 1; ++d) {
            size_t at = rng() % z.size();
            // Flips one bit, replaces one byte, or cuts the stream at a random point. The cut may
            // be at 0 and leave nothing.
            switch (rng() % 3) {
                case 0: z[at] ^= uint8_t(1u << (rng() % 8)); break;
                case 1: z[at] = uint8_t(rng()); break;
                default: z.resize(at); break;
            }
        }
        // Damage can make a stream yield more than the data it came from. Both inflaters get the
        // same 64 spare bytes, so both meet the same limit.
        const size_t capacity = data.size() + 64;
        Bytes viaZlib;
        std::string zlibMessage;
        const bool zlibTakes = zlibInflateRaw(z, capacity, &viaZlib, &zlibMessage);
        SCOPED_TRACE("round " + std::to_string(round));
        Result ours = inflatePieces(z, randomCuts(z.size(), unsigned(round), 40), capacity, false);
        if (zlibTakes) {
            ++accepted;
            EXPECT_SAME_OUTPUT(ours, viaZlib);
        } else if (zlibMessage != "too many length or distance symbols") {
            ++refused;
            // Only the refusal has to agree. Which status is given is left open, since zlib's
            // reasons do not map one to one onto InflateStatus.
            EXPECT_NE(ours.status, InflateStatus::Ok) << "zlib refuses it: " << zlibMessage;
        }
    }
    // The damage must leave some streams zlib still takes, and break others.
    EXPECT_GT(accepted, 100u);
    // Without these two floors the test would still pass if the damage were so mild or so heavy
    // that one of the branches hardly ran.
    EXPECT_GT(refused, 1000u);
}

// ---- limits of the output and the input ----

TEST(Inflate, OutputOneByteShortIsOutputFull) {
    for (const DataKind& kind : kKinds) {
        // No size is 0, because the capacity below is data.size() - 1. Size 1 tests a first byte
        // with no room for it.
        for (size_t size : {1, 500, 100000}) {
            Bytes data = kind.make(size, 1);
            for (int level : {0, 1, 9}) {
                for (int strategy : {Z_DEFAULT_STRATEGY, Z_FIXED}) {
                    Bytes z = deflateWith(data, level, strategy, true);
                    Result r = inflateWhole(z, data.size() - 1);
                    EXPECT_EQ(r.status, InflateStatus::OutputFull)
                        << kind.name << " size " << size << " level " << level << " have " << statusName(r.status);
                }
            }
        }
    }
}

TEST(Inflate, CutInputIsInputEndedButAMissingChecksumIsTolerated) {
    for (const DataKind& kind : kKinds) {
        Bytes data = kind.make(20000, 2);
        for (int level : {0, 1, 9}) {
            for (int strategy : {Z_DEFAULT_STRATEGY, Z_FIXED}) {
                Bytes z = deflateWith(data, level, strategy, true);
                // The last 4 bytes of a zlib stream are its Adler-32 checksum, so the compressed
                // data ends here. A cut before this point loses data; a cut from here on loses
                // only part or all of the checksum.
                const size_t deflateEnd = z.size() - 4;
                // Goes byte by byte through the first 64 lengths and the last ones, where header
                // and trailer lie, and in steps of 37 between them. The complete stream is not
                // among the lengths.
                for (size_t n = 0; n < z.size(); n += (n < 64 || n + 64 > z.size()) ? 1 : 37) {
                    Bytes cut(z.begin(), z.begin() + n);
                    Result r = inflatePieces(cut, randomCuts(n, unsigned(n), 3000), data.size(), true);
                    InflateStatus want = n < deflateEnd ? InflateStatus::InputEnded : InflateStatus::Ok;
                    ASSERT_EQ(r.status, want) << kind.name << " level " << level << " cut to " << n << " of "
                                              << z.size() << ": have " << statusName(r.status);
                }
                Bytes raw = deflateWith(data, level, strategy, false);
                // A raw stream has no trailer, so losing its last byte always loses part of the
                // data or of the end code.
                Bytes cut(raw.begin(), raw.end() - 1);
                EXPECT_EQ(inflateWhole(cut, data.size(), false).status, InflateStatus::InputEnded);
            }
        }
    }
}

// Neither a null list of no segments nor a list of empty ones may be read from; an empty segment
// may even have a null pointer.
TEST(Inflate, NoInputIsInputEnded) {
    uint8_t out[4];
    size_t written = 7;
    EXPECT_EQ(inflateZlib(nullptr, 0, out, sizeof out, &written), InflateStatus::InputEnded);
    InflateSegment empty[3] = {{out, 0}, {nullptr, 0}, {out, 0}};
    EXPECT_EQ(inflateRaw(empty, 3, out, sizeof out, &written), InflateStatus::InputEnded);
}

// ---- hand-built streams ----

// Writes bits least significant first, as deflate packs them.
struct BitWriter {
    Bytes bytes;
    uint32_t acc = 0;
    unsigned count = 0;
    // Each bit goes in above those already held: bits(1, 1) followed by bits(1, 2) leaves acc = 3
    // and count = 3. Between calls count stays below 8. Returns the writer so that calls can be
    // chained.
    BitWriter& bits(uint32_t value, unsigned n) {
        for (unsigned i = 0; i < n; ++i) {
            acc |= ((value >> i) & 1u) << count;
            if (++count == 8) flush();
        }
        return *this;
    }
    // Huffman codes go most significant bit first.
    BitWriter& code(uint32_t value, unsigned n) {
        // Writes the bits one at a time from the top, so code(6, 3) puts 1, 1, 0 into the stream,
        // where bits(6, 3) would put 0, 1, 1.
        for (unsigned i = n; i-- > 0;) bits((value >> i) & 1u, 1);
        return *this;
    }
    // Fills the rest of a started byte with zero bits. On a byte boundary it adds nothing, because
    // flush() alone would append a zero byte.
    BitWriter& align() {
        if (count) flush();
        return *this;
    }
    BitWriter& byte(uint8_t b) { return align().bits(b, 8); }
    void flush() {
        bytes.push_back(uint8_t(acc));
        acc = 0;
        count = 0;
    }
    Bytes done() {
        align();
        return bytes;
    }
};

// Fixed-code symbols.
void fixedLit(BitWriter& w, unsigned sym) {
    // The four ranges of the fixed code: 'a' is 0x91 in 8 bits, the end of block 256 is 0 in 7
    // bits, and 285 is 0xC5 in 8 bits. 286 and 287 also have codes, 0xC6 and 0xC7, which lets the
    // tests write symbols an inflater has to refuse.
    if (sym < 144) w.code(0x30 + sym, 8);
    else if (sym < 256) w.code(0x190 + sym - 144, 9);
    else if (sym < 280) w.code(sym - 256, 7);
    else w.code(0xC0 + sym - 280, 8);
}
void fixedDist(BitWriter& w, unsigned sym) { w.code(sym, 5); }

// A distance as its fixed code and extra bits.
void fixedDistance(BitWriter& w, unsigned distance) {
    static const uint16_t base[30] = {1,    2,    3,    4,    5,    7,    9,    13,    17,    25,
                                      33,   49,   65,   97,   129,  193,  257,  385,   513,   769,
                                      1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
    // Walks down to the last base that is not above the distance, which must be at least 1 for the
    // walk to stop. Distance 24 stops at symbol 8 (base 17) and is followed by 24 - 17 = 7 in 8 /
    // 2 - 1 = 3 extra bits.
    unsigned sym = 29;
    while (base[sym] > distance) --sym;
    fixedDist(w, sym);
    w.bits(distance - base[sym], sym < 4 ? 0 : sym / 2 - 1);
}

// Canonical codes for a set of lengths (RFC 1951, 3.2.2).
std::vector<uint32_t> canonicalCodes(const std::vector<uint8_t>& lens) {
    unsigned count[16] = {}, next[16] = {};
    for (uint8_t l : lens) count[l]++;
    // Length 0 means the symbol has no code, so those entries must not shift the first code of
    // length 1.
    count[0] = 0;
    // next[b] becomes the first code of length b. Lengths {2, 1, 0, 2} give next[1] = 0 and
    // next[2] = (0 + 1) << 1 = 2, so symbol 1 gets 0, symbol 0 gets 10 and symbol 3 gets 11 in
    // binary.
    for (unsigned b = 1, c = 0; b < 16; ++b) next[b] = c = (c + count[b - 1]) << 1;
    std::vector<uint32_t> codes(lens.size());
    for (size_t s = 0; s < lens.size(); ++s)
        if (lens[s]) codes[s] = next[lens[s]]++;
    return codes;
}

// A dynamic block header for the given code lengths, sent with a complete
// 4-bit code-length code and no repeats. Returns the literal/length codes.
struct DynamicCodes {
    std::vector<uint8_t> litLens, distLens;
    std::vector<uint32_t> lit, dist;
};
DynamicCodes dynamicHeader(BitWriter& w, bool final, std::vector<uint8_t> litLens, std::vector<uint8_t> distLens) {
    w.bits(final, 1).bits(2, 2);
    // The counts are sent less their minimum, so litLens must hold 257 to 288 lengths and distLens
    // 1 to 32. All 19 code-length lengths are sent.
    w.bits(unsigned(litLens.size() - 257), 5).bits(unsigned(distLens.size() - 1), 5).bits(19 - 4, 4);
    static const uint8_t order[19] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};
    // Sixteen symbols of 4 bits fill the code exactly. The repeat symbols 16 to 18 get length 0,
    // so they cannot occur.
    for (uint8_t sym : order) w.bits(sym < 16 ? 4 : 0, 3);
    for (uint8_t l : litLens) w.code(l, 4);  // lengths 0-15 with equal 4-bit codes: code == symbol
    for (uint8_t l : distLens) w.code(l, 4);
    return {litLens, distLens, canonicalCodes(litLens), canonicalCodes(distLens)};
}

// The four zero bytes stand where the checksum belongs and do not match the data, so an Ok for a
// wrapped stream also shows that the checksum is not compared.
Bytes zlibWrap(Bytes deflate, uint8_t cmf = 0x78, uint8_t flg = 0x9C) {
    deflate.insert(deflate.begin(), {cmf, flg});
    deflate.insert(deflate.end(), {0, 0, 0, 0});
    return deflate;
}

// A fixed block "ab" + a match, final, after what `w` holds.
Bytes fixedStream(unsigned lengthSym, unsigned distSym, BitWriter w = BitWriter()) {
    // Final block, fixed codes. No extra bits are written after the two symbols, so valid use is
    // limited to those that have none, such as length 257 or 285 and distances 0 to 3. `w` is a
    // copy, so the caller's writer can be used again.
    w.bits(1, 1).bits(1, 2);
    fixedLit(w, 'a');
    fixedLit(w, 'b');
    fixedLit(w, lengthSym);
    fixedDist(w, distSym);
    fixedLit(w, 256);
    return w.done();
}

// The same with a 3-byte match at any distance; without "ab" when `literals` is false.
Bytes fixedMatchStream(unsigned distance, BitWriter w, bool literals = true) {
    w.bits(1, 1).bits(1, 2);
    if (literals) {
        fixedLit(w, 'a');
        fixedLit(w, 'b');
    }
    // Length 3. When the literals are left out, this match is the first thing in its block.
    fixedLit(w, 257);
    fixedDistance(w, distance);
    fixedLit(w, 256);
    return w.done();
}

// A lead-in for the hand-built streams: a non-final fixed block of literals and
// matches, so that what follows meets output already written and starts off a
// byte boundary. It writes kLeadInBytes.
constexpr unsigned kLeadInBytes = 24 + 2 * 258 + 3;
BitWriter leadIn() {
    BitWriter w;
    w.bits(0, 1).bits(1, 2);
    // Writes 'A' to 'X'. The two matches at distance 24 then repeat these letters, and the last
    // match repeats the final byte three times: 24 + 516 + 3 = 543 bytes. The block takes 246
    // bits, so what follows starts at bit 6 of a byte.
    for (unsigned i = 0; i < 24; ++i) fixedLit(w, 'A' + i);
    for (int i = 0; i < 2; ++i) {
        fixedLit(w, 285);  // length 258
        fixedDistance(w, 24);
    }
    fixedLit(w, 257);
    fixedDistance(w, 1);
    fixedLit(w, 256);
    return w;
}

// Litlen lengths: literals 'a' and 'b', end of block and length 257 (3 bytes),
// all 2 bits: a complete code.
std::vector<uint8_t> smallLitLens(size_t count = 258) {
    // In symbol order the codes come out as 'a' 00, 'b' 01, 256 10 and 257 11. `count` must be at
    // least 258 for symbol 257 to have a place.
    std::vector<uint8_t> l(count, 0);
    l['a'] = l['b'] = l[256] = l[257] = 2;
    return l;
}

struct StreamCase {
    const char* name;
    Bytes stream;  // raw deflate unless zlib is set
    InflateStatus want;
    bool zlib = false;
};

// The cases alone, or each after the lead-in (which moves the distances that
// reach the output's start by kLeadInBytes).
std::vector<StreamCase> badStreams(bool withLeadIn = false) {
    std::vector<StreamCase> cases;
    auto add = [&](const char* name, Bytes s, InflateStatus want, bool zlib = false) {
        cases.push_back({name, std::move(s), want, zlib});
    };
    // Each case copies this writer, so no case sees bits written by another.
    const BitWriter start = withLeadIn ? leadIn() : BitWriter();
    const unsigned before = withLeadIn ? kLeadInBytes : 0;
    {
        BitWriter w = start;
        // The 13 zero bits fill two bytes, so when the case runs alone the refusal is for the type
        // and not for a lack of input.
        w.bits(1, 1).bits(3, 2).bits(0, 13);
        add("block type 3", w.done(), InflateStatus::BadBlockType);
    }
    {
        BitWriter w = start;
        // The second 16 bits should be the complement of the length, 0xFFFC for 3; one flipped bit
        // makes it 0xFFFD.
        w.bits(1, 1).bits(0, 2).align().bits(3, 16).bits(0xFFFC ^ 1, 16).byte('x').byte('y').byte('z');
        add("stored complement wrong", w.done(), InflateStatus::BadStoredLength);
    }
    {
        BitWriter w = start;
        w.bits(1, 1).bits(0, 2).align().bits(3, 16).bits(0xFFFC, 16).byte('x').byte('y').byte('z');
        add("stored good", w.done(), InflateStatus::Ok);
    }
    {
        BitWriter w = start;
        w.bits(1, 1).bits(0, 2).align().bits(5, 16).bits(0xFFFA, 16).byte('x').byte('y');
        add("stored data cut", w.done(), InflateStatus::InputEnded);
    }
    add("literal/length 286", fixedStream(286, 0, start), InflateStatus::BadSymbol);
    add("literal/length 287", fixedStream(287, 0, start), InflateStatus::BadSymbol);
    add("distance 30", fixedStream(257, 30, start), InflateStatus::BadSymbol);
    add("distance 31", fixedStream(257, 31, start), InflateStatus::BadSymbol);
    // With the two literals there are before + 2 bytes of output, so this distance reaches exactly
    // the first byte, and one more in the next case reaches outside. After the lead-in that is 545
    // against 546.
    add("distance back to the first byte", fixedMatchStream(before + 2, start), InflateStatus::Ok);
    add("distance one byte before the output", fixedMatchStream(before + 3, start), InflateStatus::DistanceTooFar);
    add("match first in its block, one byte before the output", fixedMatchStream(before + 1, start, false),
        InflateStatus::DistanceTooFar);
    {
        BitWriter w = start;
        // A complete block that is not marked final makes the inflater look for another one. Run
        // alone, the 6 padding bits even read as the start of a stored block, whose length is then
        // missing.
        w.bits(0, 1).bits(1, 2);
        fixedLit(w, 'a');
        fixedLit(w, 256);
        add("no final block", w.done(), InflateStatus::InputEnded);
    }
    // zlib headers around a good stream.
    Bytes good = fixedStream(257, 1, start);
    add("zlib good", zlibWrap(good), InflateStatus::Ok, true);
    // A zlib header read as a big-endian number should be a multiple of 31. 0x7800 is not, 0x7801
    // is, and both are accepted.
    add("zlib check bits not tested", zlibWrap(good, 0x78, 0x00), InflateStatus::Ok, true);
    add("zlib window 7", zlibWrap(good, 0x78, 0x01), InflateStatus::Ok, true);
    add("zlib method 7", zlibWrap(good, 0x77, 0x01), InflateStatus::BadHeader, true);
    // The high four bits of the first byte give the window size and may be at most 7, which means
    // 32 KiB.
    add("zlib window 8", zlibWrap(good, 0x88, 0x01), InflateStatus::BadHeader, true);
    // 0x78BB passes the multiple-of-31 rule, so the preset-dictionary bit (0x20) is the only
    // reason to refuse it.
    add("zlib preset dictionary", zlibWrap(good, 0x78, 0xBB), InflateStatus::BadHeader, true);
    add("zlib header cut", Bytes{0x78}, InflateStatus::InputEnded, true);
    {
        Bytes noAdler = zlibWrap(good);
        // Leaves one of the four checksum bytes.
        noAdler.resize(noAdler.size() - 3);
        add("zlib short checksum", noAdler, InflateStatus::Ok, true);
    }

    // Dynamic blocks.
    {
        BitWriter w = start;
        // A lone 1-bit distance code uses half of the code space but is allowed. The stream writes
        // "ab" and a match at distance 1, giving "abbbb".
        DynamicCodes c = dynamicHeader(w, true, smallLitLens(), {1});
        w.code(c.lit['a'], 2).code(c.lit['b'], 2).code(c.lit[257], 2).code(c.dist[0], 1).code(c.lit[256], 2);
        add("dynamic, single distance code", w.done(), InflateStatus::Ok);
    }
    {
        BitWriter w = start;
        DynamicCodes c = dynamicHeader(w, true, smallLitLens(), {0, 1});
        // The one distance symbol has code 0; the 1 written here belongs to no symbol.
        w.code(c.lit['a'], 2).code(c.lit[257], 2).code(1, 1).code(c.lit[256], 2);
        add("dynamic, unused half of a single distance code", w.done(), InflateStatus::BadSymbol);
    }
    {
        BitWriter w = start;
        std::vector<uint8_t> lits(257, 0);
        lits['a'] = lits[256] = 1;
        // A single length of 0 announces a block without any distance code, which is valid as long
        // as no match follows.
        DynamicCodes c = dynamicHeader(w, true, lits, {0});
        w.code(c.lit['a'], 1).code(c.lit['a'], 1).code(c.lit[256], 1);
        add("dynamic, no distance codes", w.done(), InflateStatus::Ok);
    }
    {
        BitWriter w = start;
        std::vector<uint8_t> lits(257, 0);
        // The literal/length code may also consist of one 1-bit code. The block is valid and
        // produces nothing.
        lits[256] = 1;
        dynamicHeader(w, true, lits, {0});
        w.code(0, 1);
        add("dynamic, only end of block", w.done(), InflateStatus::Ok);
    }
    {
        BitWriter w = start;
        std::vector<uint8_t> lits(257, 0);
        // The two codes fill the code space, so the refusal can only be for the missing symbol
        // 256: such a block could never end.
        lits['a'] = 1;
        lits['b'] = 1;
        dynamicHeader(w, true, lits, {1});
        w.code(0, 1);
        add("dynamic, no end-of-block code", w.done(), InflateStatus::BadCodeLengths);
    }
    {
        BitWriter w = start;
        std::vector<uint8_t> lits = smallLitLens();
        // Five 2-bit codes need five quarters of the code space.
        lits['c'] = 2;
        dynamicHeader(w, true, lits, {1});
        add("dynamic, over-subscribed literal/length code", w.done(), InflateStatus::BadCodeLengths);
    }
    {
        BitWriter w = start;
        std::vector<uint8_t> lits = smallLitLens();
        // Three 2-bit codes leave a quarter unused. The exception for an incomplete code covers a
        // single 1-bit code, not this.
        lits['b'] = 0;
        dynamicHeader(w, true, lits, {1});
        add("dynamic, incomplete literal/length code", w.done(), InflateStatus::BadCodeLengths);
    }
    {
        BitWriter w = start;
        dynamicHeader(w, true, smallLitLens(), {1, 1, 1});
        add("dynamic, over-subscribed distance code", w.done(), InflateStatus::BadCodeLengths);
    }
    {
        BitWriter w = start;
        // Half and a quarter leave a quarter unused, and with two codes the single-code exception
        // does not apply.
        dynamicHeader(w, true, smallLitLens(), {1, 2});
        add("dynamic, incomplete distance code", w.done(), InflateStatus::BadCodeLengths);
    }
    {
        // 288 literal/length lengths: 286 and 287 may have codes as long as they are not used.
        std::vector<uint8_t> lits(288, 0);
        // Gives the codes 'a' 00, 256 01, 257 10 and 287 11. The next two cases share these
        // lengths: the header is accepted in both, and only using 287 is refused.
        lits['a'] = lits[256] = lits[257] = lits[287] = 2;
        BitWriter w = start;
        DynamicCodes c = dynamicHeader(w, true, lits, {1});
        w.code(c.lit['a'], 2).code(c.lit[257], 2).code(c.dist[0], 1).code(c.lit[256], 2);
        add("dynamic, 288 lengths, 287 unused", w.done(), InflateStatus::Ok);
        BitWriter v = start;
        c = dynamicHeader(v, true, lits, {1});
        v.code(c.lit['a'], 2).code(c.lit[287], 2);
        add("dynamic, 287 used", v.done(), InflateStatus::BadSymbol);
    }
    {
        std::vector<uint8_t> dists(32, 0);
        // Symbol 0 gets code 0 and symbol 31 gets code 1, a complete code; the refusal must wait
        // until 31 is used.
        dists[0] = dists[31] = 1;
        BitWriter w = start;
        DynamicCodes c = dynamicHeader(w, true, smallLitLens(), dists);
        w.code(c.lit['a'], 2).code(c.lit[257], 2).code(c.dist[31], 1);
        add("dynamic, distance 31 used", w.done(), InflateStatus::BadSymbol);
    }
    // Code-length codes written by hand.
    auto preHeader = [](BitWriter& w, const std::vector<uint8_t>& preLensInOrder) {
        // Announces the smallest block, 257 literal/length lengths and 1 distance length, 258 in
        // all. At least four code-length lengths must be given, and they belong to symbols 16, 17,
        // 18 and 0 in that order.
        w.bits(1, 1).bits(2, 2).bits(0, 5).bits(0, 5).bits(unsigned(preLensInOrder.size() - 4), 4);
        for (uint8_t l : preLensInOrder) w.bits(l, 3);
    };
    {
        BitWriter w = start;
        // Four 1-bit codes need twice the code space.
        preHeader(w, {1, 1, 1, 1});
        add("code-length code over-subscribed", w.done(), InflateStatus::BadCodeLengths);
    }
    {
        BitWriter w = start;
        preHeader(w, {0, 0, 0, 1});  // only symbol 0, one bit: incomplete
        // Gives the inflater enough to read on, so that the verdict is about the code and not
        // about missing input. Unlike the other two codes, this one gets no exception for a single
        // 1-bit code.
        w.bits(0, 32);
        add("code-length code incomplete", w.done(), InflateStatus::BadCodeLengths);
    }
    {
        // Symbols 16, 17, 18, 0: lengths 2 each (complete), so 0 is code 0, 16 is 1,
        // 17 is 2 and 18 is 3. Starts with a repeat.
        BitWriter w = start;
        preHeader(w, {2, 2, 2, 2});
        w.code(1, 2).bits(0, 2);  // nothing to repeat
        w.bits(0, 32);
        add("repeat with nothing before it", w.done(), InflateStatus::BadCodeLengths);
    }
    {
        BitWriter w = start;
        preHeader(w, {2, 2, 2, 2});
        // Code 3 is symbol 18, which stands for 11 + 127 = 138 zeros; two of them make 276.
        w.code(3, 2).bits(127, 7).code(3, 2).bits(127, 7);  // 2 x 138 zeros > 258
        w.bits(0, 32);
        add("repeat past the end of the lengths", w.done(), InflateStatus::BadCodeLengths);
    }
    return cases;
}

TEST(Inflate, HandBuiltStreams) {
    for (const StreamCase& c : badStreams()) {
        // 64 bytes are ample here: without the lead-in the good streams write five bytes at most,
        // so OutputFull cannot hide the expected verdict.
        Result r = inflateWhole(c.stream, 64, c.zlib);
        EXPECT_EQ(r.status, c.want) << c.name << ": have " << statusName(r.status) << ", want "
                                    << statusName(c.want);
        // Split into single bytes the verdict is the same.
        std::vector<size_t> cuts;
        for (size_t i = 1; i < c.stream.size(); ++i) cuts.push_back(i);
        EXPECT_EQ(inflatePieces(c.stream, cuts, 64, c.zlib).status, c.want) << c.name << " in 1-byte pieces";
    }
}

// The fast loop takes over only with 16 bytes of input and 290 of output room
// to spare, which the streams above never give it. Here they get both (padding
// after the stream, a large output), alone and after the lead-in; after the
// lead-in they also run in 1-byte pieces. Padding would hand the streams that end
// too early the input they lack, so those run unpadded.
TEST(Inflate, HandBuiltStreamsInTheFastLoop) {
    Bytes lead;  // what the lead-in writes
    // Rebuilds the lead-in's output without the inflater: the letters, copies from 24 bytes back
    // up to 540 bytes, then three more of the last byte. The size check below catches a change to
    // leadIn() that misses kLeadInBytes.
    for (unsigned i = 0; i < 24; ++i) lead.push_back(uint8_t('A' + i));
    while (lead.size() < 24 + 2 * 258) lead.push_back(lead[lead.size() - 24]);
    lead.insert(lead.end(), 3, lead.back());
    ASSERT_EQ(lead.size(), kLeadInBytes);
    for (bool withLeadIn : {false, true}) {
        for (StreamCase& c : badStreams(withLeadIn)) {
            const char* where = withLeadIn ? " after the lead-in" : "";
            // For streams that end properly the 64 zero bytes lie after the end and must be
            // ignored.
            if (c.want != InflateStatus::InputEnded) c.stream.resize(c.stream.size() + 64, 0);
            Result r = inflateWhole(c.stream, 1 << 16, c.zlib);
            EXPECT_EQ(r.status, c.want) << c.name << where << ": have " << statusName(r.status) << ", want "
                                        << statusName(c.want);
            if (r.status == InflateStatus::Ok && withLeadIn) {
                // std::equal reads as many bytes from r.out as `lead` holds, so the length has to
                // be checked first. What follows the lead-in differs from case to case and is not
                // compared.
                ASSERT_GE(r.out.size(), lead.size()) << c.name;
                EXPECT_TRUE(std::equal(lead.begin(), lead.end(), r.out.begin()))
                    << c.name << ": the lead-in's output differs";
            }
            if (!withLeadIn) continue;
            std::vector<size_t> cuts;
            for (size_t i = 1; i < c.stream.size(); ++i) cuts.push_back(i);
            r = inflatePieces(c.stream, cuts, 1 << 16, c.zlib);
            EXPECT_EQ(r.status, c.want) << c.name << where << " in 1-byte pieces: have " << statusName(r.status);
        }
    }
}

TEST(Inflate, HandBuiltOutputs) {
    auto longest = [] {
        BitWriter w;
        w.bits(1, 1).bits(1, 2);
        fixedLit(w, 'a');
        fixedLit(w, 'b');
        fixedLit(w, 285);  // length 258
        // Distance symbol 1 means distance 2, so the longest match repeats "ab" while reading
        // bytes it has just written. With the two literals that makes 260 bytes.
        fixedDist(w, 1);
        fixedLit(w, 256);
        return w.done();
    };
    std::string ab258 = "ab";
    while (ab258.size() < 260) ab258 += ab258[ab258.size() - 2];
    struct Case {
        Bytes stream;
        std::string want;
    } cases[] = {
        {fixedStream(257, 1), "ababa"},  // overlapping copy, distance 2
        {fixedStream(257, 0), "abbbb"},  // distance 1
        {longest(), ab258},
    };
    for (const Case& c : cases) {
        // The output is exactly as long as the expected text, so a copy that writes in larger
        // steps may not run past the end.
        Result r = inflateWhole(c.stream, c.want.size(), false);
        ASSERT_EQ(r.status, InflateStatus::Ok) << "have " << statusName(r.status);
        EXPECT_EQ(std::string(r.out.begin(), r.out.end()), c.want);
    }
}

}  // namespace
