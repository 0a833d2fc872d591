// LZW expansion of hand-built streams (worked examples, every status and limit) and compress/expand round trips.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "quizdata/lzw_decoder.h"
#include "quizdata/package_writer.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Packs codes most significant bit first. data() widens first when a code does
// not fit, as a well-behaved encoder must; put() writes at the current width.
class StreamBuilder {
public:
    // A control code goes out at the old width and changes the width only for the code after it.
    // After put(257) at 9 bits, the next put() writes 10 bits; after put(258) the next one writes
    // 9 again.
    StreamBuilder& put(uint32_t code) {
        for (int i = width_ - 1; i >= 0; --i) bit((code >> i) & 1);
        if (code == kLzwWidenCode) ++width_;
        if (code == kLzwResetCode) width_ = 9;
        return *this;
    }
    // Code 600 at width 9 is not below 512, so one widen code goes out first, and 600 then follows
    // in 10 bits.
    StreamBuilder& data(uint32_t code) {
        while (code >= (1u << width_)) put(kLzwWidenCode);
        return put(code);
    }
    // Writes raw bits and leaves width_ alone, even when the value equals a control code. Tests
    // use it for codes cut short and for a 33-bit code, which put() cannot produce because it
    // shifts a 32-bit value.
    StreamBuilder& putBits(uint64_t value, int count) {
        for (int i = count - 1; i >= 0; --i) bit((value >> i) & 1);
        return *this;
    }
    int width() const { return width_; }
    size_t bitCount() const { return bits_; }
    Bytes bytes() const { return bytes_; }

private:
    void bit(uint32_t b) {
        // A new zero byte is opened at every eighth bit, so the unused low bits of the last byte
        // stay 0. Four 9-bit codes make 36 bits, hence five bytes with four zero bits at the end.
        if (bits_ % 8 == 0) bytes_.push_back(0);
        if (b) bytes_.back() |= static_cast<uint8_t>(0x80 >> (bits_ % 8));
        ++bits_;
    }
    Bytes bytes_;
    // Counts bits written, without the padding in the last byte, so bitCount() % 8 tells whether
    // the stream ends exactly on a byte.
    size_t bits_ = 0;
    int width_ = 9;
};

// The text is filled only when the status is kLzwOk; after any other status it is empty.
struct Expansion {
    int status;
    std::string text;
};

Expansion expand(const Bytes& stream) {
    // The 0xEE fill makes bytes that the decoder counts but never writes show up as wrong text.
    Bytes out(kLzwMaxOutput, 0xEE);
    int size = -1;
    int status = lzwExpand(stream.data(), static_cast<int>(stream.size()), out.data(), kLzwMaxOutput, &size);
    // Every failing status must come with size 0. Starting from -1 reveals a failure path that
    // leaves size untouched.
    EXPECT_TRUE(status == kLzwOk || size == 0) << "status " << status << " left size " << size;
    return {status, status == kLzwOk ? std::string(out.begin(), out.begin() + size) : std::string()};
}

std::string hex(const Bytes& b) {
    std::string s;
    // Two hex digits, a space and the terminator fill the four bytes exactly.
    char buf[4];
    for (uint8_t v : b) {
        std::snprintf(buf, sizeof buf, "%02X ", v);
        s += buf;
    }
    return s;
}

// A refusal fails the test but still returns, so the caller goes on with whatever is in out. Tests
// that accept a refusal call lzwCompress directly instead.
Bytes compress(const std::string& text) {
    Bytes out;
    std::string error;
    EXPECT_TRUE(lzwCompress(reinterpret_cast<const uint8_t*>(text.data()), text.size(), &out, &error)) << error;
    return out;
}

// Control codes of a stream, read with the decoder's width rules (for checking
// that round trips really exercised widening and resets).
struct ControlCounts {
    int widens = 0;
    int resets = 0;
    // Includes control codes and the end code, not just data codes.
    int codes = 0;
};

ControlCounts countControls(const Bytes& stream) {
    ControlCounts counts;
    size_t bit = 0;
    int width = 9;
    for (;;) {
        // Too few bits for a whole code ends the count with what was found so far, so a stream
        // without an end code cannot cause a read past its last byte.
        if (bit + width > stream.size() * 8) return counts;
        uint32_t code = 0;
        for (int i = 0; i < width; ++i, ++bit) code = (code << 1) | ((stream[bit / 8] >> (7 - bit % 8)) & 1);
        ++counts.codes;
        // The first code always stands for a byte, so 256 ends the stream only from the second
        // code on.
        if (counts.codes > 1 && code == kLzwEndCode) return counts;
        if (code == kLzwWidenCode) ++counts.widens, ++width;
        if (code == kLzwResetCode) ++counts.resets, width = 9;
    }
}

// In "ABAB", code 66 adds entry 259 as "AB", which the next code then repeats. In "reset keeps w",
// the reset empties the dictionary but "B" stays the previous string, so 67 adds 259 as "BC" and
// the output is "ABCBC".
TEST(LzwExpand, WorkedExamples) {
    struct Case {
        const char* name;
        std::vector<uint32_t> codes;  // put() in order
        Bytes want;
        const char* text;
    } cases[] = {
        {"ABAB", {65, 66, 259, 256}, {0x20, 0x90, 0xA0, 0x70, 0x00}, "ABAB"},
        {"AAA", {65, 259, 256}, {0x20, 0xC0, 0xE0, 0x00}, "AAA"},
        {"reset keeps w", {65, 66, 258, 67, 259, 256}, {0x20, 0x90, 0xA0, 0x44, 0x38, 0x1C, 0x00}, "ABCBC"},
        {"widen", {65, 257, 66, 256}, {0x20, 0xC0, 0x44, 0x24, 0x00}, "AB"},
    };
    for (const Case& c : cases) {
        StreamBuilder b;
        for (uint32_t code : c.codes) b.put(code);
        // Builder and decoder are both held against the same fixed bytes, so a mistake they shared
        // in bit order or width could not pass unnoticed.
        EXPECT_EQ(hex(b.bytes()), hex(c.want)) << c.name;
        Expansion e = expand(c.want);
        EXPECT_EQ(e.status, kLzwOk) << c.name;
        EXPECT_EQ(e.text, c.text) << c.name;
    }
}

TEST(LzwCompress, ReproducesTheWorkedExamples) {
    EXPECT_EQ(hex(compress("ABAB")), hex({0x20, 0x90, 0xA0, 0x70, 0x00}));
    // After the first A the compressor may use 259 before the decoder has that entry: the decoder
    // takes the previous string plus its first byte, "AA".
    EXPECT_EQ(hex(compress("AAA")), hex({0x20, 0xC0, 0xE0, 0x00}));
}

TEST(LzwExpand, StatusOfHandBuiltStreams) {
    Bytes abab = {0x20, 0x90, 0xA0, 0x70, 0x00};
    Bytes trailing = abab;
    trailing.back() |= 0x0F;  // the four bits after the end code
    trailing.insert(trailing.end(), {0xFF, 0x13, 0x00});

    StreamBuilder widen23, widen24;
    widen23.put(65).put(258);
    widen24.put(65).put(258);
    // The width starts at 9, so 23 widens give 32 bits, the widest code accepted, and 24 give 33.
    for (int i = 0; i < 23; ++i) widen23.put(kLzwWidenCode);
    for (int i = 0; i < 24; ++i) widen24.put(kLzwWidenCode);
    widen23.put(66).put(256);
    widen24.putBits(66, 33).putBits(256, 33);  // would be "AB" if 33 bits were allowed

    // Input ending inside a 10-bit code whose 9 bits read are 256: an end.
    StreamBuilder partialEnd;
    partialEnd.put(65).put(66).put(257).put(67).put(68).putBits(256, 9);
    // The lengths are 3 * 9 + 2 * 10 + 9 = 56 bits, exactly seven bytes. With any padding, zero
    // bits would complete the tenth bit and the code would no longer be cut short.
    ASSERT_EQ(partialEnd.bitCount() % 8, 0u);
    StreamBuilder partialOther;
    partialOther.put(65).put(66).put(257).put(67).put(68).putBits(255, 9);
    StreamBuilder codesEndAtByte;  // 65 66 ... then nothing: the next code has no bits
    // Eight 9-bit codes fill 72 bits, or nine bytes, so no leftover bits remain.
    codesEndAtByte.put(65).put(66).put(67).put(68).put(69).put(70).put(71).put(72);

    // With only 65 read, the next free code is 259: it expands to "AA", while 260 is refused.
    // After 65 66 67 the entries 259 and 260 exist, but the reset drops them, so 260 is again one
    // too high. A first code of 300 keeps its low byte 44, a comma.
    struct Case {
        const char* name;
        Bytes stream;
        int status;
        std::string text;
    } cases[] = {
        {"empty", {}, kLzwNoFirstCode, ""},
        {"one byte", {0x20}, kLzwNoFirstCode, ""},
        {"first code complete, nothing after", {0x20, 0x80}, kLzwBadStream, ""},
        {"last code cut short", {0x20, 0x90, 0xA0}, kLzwBadStream, ""},
        {"input ends on a code boundary", codesEndAtByte.bytes(), kLzwBadStream, ""},
        {"cut end code with value 256", partialEnd.bytes(), kLzwOk, "ABCD"},
        {"cut code with another value", partialOther.bytes(), kLzwBadStream, ""},
        {"code one above the next free", StreamBuilder().put(65).put(260).put(256).bytes(), kLzwBadStream, ""},
        {"code equal to the next free", StreamBuilder().put(65).put(259).put(256).bytes(), kLzwOk, "AAA"},
        {"23 widens reach 32 bits", widen23.bytes(), kLzwOk, "AB"},
        {"24 widens reach 33 bits", widen24.bytes(), kLzwBadStream, ""},
        {"bits and bytes after the end", trailing, kLzwOk, "ABAB"},
        {"first code 256 is byte 0", StreamBuilder().put(256).put(256).bytes(), kLzwOk, std::string(1, '\0')},
        {"first code 300 is its low byte", StreamBuilder().put(300).put(256).bytes(), kLzwOk, ","},
        {"old entry after a reset", StreamBuilder().put(65).put(66).put(67).put(258).put(260).put(256).bytes(),
         kLzwBadStream, ""},
    };
    for (const Case& c : cases) {
        Expansion e = expand(c.stream);
        EXPECT_EQ(e.status, c.status) << c.name << " stream " << hex(c.stream);
        EXPECT_EQ(e.text, c.text) << c.name;
    }
}

TEST(LzwExpand, RefusesOutputAreaThatIsMissingOrSmall) {
    Bytes abab = {0x20, 0x90, 0xA0, 0x70, 0x00};
    // The output area must hold kLzwMaxOutput bytes even though this stream expands to just four.
    Bytes small(kLzwMaxOutput - 1);
    // A nonzero start value shows that the refused call really sets size to 0.
    int size = 7;
    EXPECT_EQ(lzwExpand(abab.data(), 5, nullptr, kLzwMaxOutput, &size), kLzwNoMemory);
    EXPECT_EQ(size, 0);
    EXPECT_EQ(lzwExpand(abab.data(), 5, small.data(), static_cast<int>(small.size()), &size), kLzwNoMemory);
    Bytes out(kLzwMaxOutput);
    EXPECT_EQ(lzwExpand(nullptr, 0, out.data(), kLzwMaxOutput, &size), kLzwNoFirstCode);
    EXPECT_EQ(lzwExpand(abab.data(), -3, out.data(), kLzwMaxOutput, &size), kLzwNoFirstCode);
}

TEST(LzwExpand, InputLimit) {
    Bytes stream = {0x20, 0x90, 0xA0, 0x70, 0x00};
    stream.resize(kLzwMaxInput, 0);
    EXPECT_EQ(expand(stream).status, kLzwOk);
    // The end code sits in the first five bytes, yet one byte more than kLzwMaxInput gets the
    // whole stream refused: the limit applies to the length passed in, not to the bytes used.
    stream.push_back(0);
    EXPECT_EQ(expand(stream).status, kLzwBadStream);
}

// 'a', then codes equal to the next free one: each string one byte longer.
StreamBuilder growingRun(int chainCodes, int extraSingles) {
    StreamBuilder b;
    b.data('a');
    // The first code adds no entry and each later one adds one, so code 259 + i is the next free
    // code at step i and expands to i + 2 bytes.
    for (int i = 0; i < chainCodes; ++i) b.data(kLzwFirstEntry + i);
    for (int i = 0; i < extraSingles; ++i) b.data('a');
    return b;
}

TEST(LzwExpand, OutputLimitIsExactly120000Bytes) {
    // The strings are 1, 2, ... 489 bytes long (119,805 bytes), then single bytes.
    const int chain = 488;
    // 489 * 490 / 2 = 119,805, which leaves 195 single bytes. The run adds 488 + 195 = 683
    // entries, far below the dictionary's end, so only the output limit can stop it.
    const int singles = kLzwMaxOutput - (chain + 1) * (chain + 2) / 2;
    Expansion full = expand(growingRun(chain, singles).put(256).bytes());
    EXPECT_EQ(full.status, kLzwOk);
    EXPECT_TRUE(full.text == std::string(kLzwMaxOutput, 'a')) << "have " << full.text.size() << " bytes";
    EXPECT_EQ(expand(growingRun(chain, singles + 1).put(256).bytes()).status, kLzwBadStream);
}

TEST(LzwExpand, DictionaryEndsAtCode4095UnlessReset) {
    const int entries = kLzwMaxCode - static_cast<int>(kLzwFirstEntry) + 1;  // 3837
    auto build = [&](int singles, bool resetFirst) {
        StreamBuilder b;
        b.data('x');  // adds no entry
        // Single bytes stay below 512, so the width remains 9 while each one still adds an entry.
        for (int i = 0; i < singles; ++i) b.data('a' + i % 26);
        if (resetFirst) b.put(kLzwResetCode);
        b.data('z').put(256);
        return b.bytes();
    };
    Expansion full = expand(build(entries - 1, false));  // the 'z' adds entry 4095
    EXPECT_EQ(full.status, kLzwOk);
    EXPECT_EQ(full.text.size(), static_cast<size_t>(entries + 1));
    EXPECT_EQ(expand(build(entries, false)).status, kLzwBadStream);  // the 'z' would add 4096
    // The reset frees the full dictionary, and the 'z' then adds entry 259 instead of 4096.
    EXPECT_EQ(expand(build(entries, true)).status, kLzwOk);
}

std::string randomBytes(size_t n, uint32_t seed) {
    // The standard fixes the output of mt19937, so a given seed yields the same bytes on every
    // platform.
    std::mt19937 rng(seed);
    std::string s(n, '\0');
    for (char& c : s) c = static_cast<char>(rng() & 0xFF);
    return s;
}

std::string textLike(size_t n, uint32_t seed) {
    static const char* words[] = {"le ",    "la ",     "quiz ",  "r\xE9ponse ", "question ", "vexal ",
                                  "image ", "bravo ",  "faux ",  "presque ",    "de ",       "un ",
                                  "pas ",   "loin ",   "code ",  "explication. "};
    std::mt19937 rng(seed);
    std::string s;
    while (s.size() < n) s += words[rng() % (sizeof words / sizeof words[0])];
    // Cuts the last word wherever needed to reach exactly n bytes.
    s.resize(n);
    return s;
}

// The symbols must not be empty, because the index is taken modulo their count.
std::string randomOver(const std::string& symbols, size_t n, uint32_t seed) {
    std::mt19937 rng(seed);
    std::string s(n, '\0');
    for (char& c : s) c = symbols[rng() % symbols.size()];
    return s;
}

std::string periodic(size_t n, size_t period) {
    std::string s(n, '\0');
    // The pattern moves on by one letter every 1,000 bytes, so it is not strictly periodic. With
    // period 23, index 1000 gives 7001 % 23 = 9, a 'J', where the plain pattern would give 'I'.
    for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>('A' + (i * 7 + i / 1000) % period);
    return s;
}

TEST(LzwRoundTrip, ExpandsBackExactly) {
    std::string allBytes;
    for (int i = 0; i < 256; ++i) allBytes += static_cast<char>(i);
    struct Case {
        const char* name;
        std::string data;
        // False means unchecked, not that the stream must do without them.
        bool widens, resets;  // the stream must use them
    } cases[] = {
        {"one byte", "q", false, false},
        {"two bytes", "\x7C\x7C", false, false},
        {"all byte values", allBytes + allBytes, false, false},
        {"random 1,000", randomBytes(1000, 1), true, false},
        {"random 20,000", randomBytes(20000, 2), true, true},
        {"text-like 120,000", textLike(kLzwMaxOutput, 3), true, true},
        {"one byte repeated 120,000", std::string(kLzwMaxOutput, 'a'), true, false},
        {"periodic 120,000", periodic(kLzwMaxOutput, 23), true, false},
        // Few symbols: codes are reused soon after each reset.
        {"random over 2 symbols", randomOver("ab", 120000, 4), true, true},
        {"random over 3 symbols", randomOver("xyz", 60000, 5), true, true},
    };
    for (const Case& c : cases) {
        Bytes stream = compress(c.data);
        ASSERT_LE(stream.size(), static_cast<size_t>(kLzwMaxInput)) << c.name;
        ControlCounts counts = countControls(stream);
        if (c.widens) EXPECT_GT(counts.widens, 0) << c.name;
        if (c.resets) EXPECT_GT(counts.resets, 0) << c.name;
        Expansion e = expand(stream);
        ASSERT_EQ(e.status, kLzwOk) << c.name << ": " << counts.codes << " codes, " << counts.resets << " resets";
        EXPECT_TRUE(e.text == c.data) << c.name << ": have " << e.text.size() << " bytes, want " << c.data.size();
    }
}

TEST(LzwRoundTrip, ManyRandomMixtures) {
    std::mt19937 rng(77);
    for (int round = 0; round < 60; ++round) {
        std::string data;
        // Data stays below 43,000 bytes (at most 39,999 plus a last piece of 3,000) and is never
        // empty, so the stream size is the one limit a refusal may name.
        size_t target = 1 + rng() % 40000;
        while (data.size() < target) {
            switch (rng() % 3) {
                case 0: data += randomBytes(1 + rng() % 300, rng()); break;
                case 1: data += std::string(1 + rng() % 2000, static_cast<char>(rng())); break;
                default: data += textLike(1 + rng() % 3000, rng()); break;
            }
        }
        Bytes stream;
        std::string error;
        if (!lzwCompress(reinterpret_cast<const uint8_t*>(data.data()), data.size(), &stream, &error)) {
            EXPECT_NE(error.find("32768"), std::string::npos) << "round " << round << ": " << error;
            continue;
        }
        Expansion e = expand(stream);
        ASSERT_EQ(e.status, kLzwOk) << "round " << round;
        ASSERT_TRUE(e.text == data) << "round " << round << " size " << data.size();
    }
}

// Few symbols and long inputs: many resets, and codes of the old dictionary
// come back soon after each one.
TEST(LzwRoundTrip, SmallAlphabetsAcrossResets) {
    for (int round = 0; round < 12; ++round) {
        // Takes two to seven symbols, each count used in two of the twelve rounds, with lengths
        // from 40,000 to 106,000 bytes.
        std::string symbols = std::string("abcdefg").substr(0, 2 + round % 6);
        std::string data = randomOver(symbols, 40000 + 6000 * round, 100 + round);
        Bytes stream;
        std::string error;
        if (!lzwCompress(reinterpret_cast<const uint8_t*>(data.data()), data.size(), &stream, &error)) continue;
        // Without a reset the round would not test what it is for, so it fails instead of passing
        // quietly.
        ASSERT_GT(countControls(stream).resets, 0) << "round " << round;
        Expansion e = expand(stream);
        ASSERT_EQ(e.status, kLzwOk) << "round " << round;
        ASSERT_TRUE(e.text == data) << "round " << round << ": " << symbols.size() << " symbols, "
                                    << data.size() << " bytes";
    }
}

TEST(LzwCompress, RefusesWhatThePlayerCannotExpand) {
    // For the last case, 30,000 random bytes at one 9-bit code each would already need 33,750
    // bytes.
    struct Case {
        const char* name;
        std::string data;
        const char* mentions;
    } cases[] = {
        {"empty", "", "empty"},
        {"over 120,000 bytes", std::string(kLzwMaxOutput + 1, 'a'), "120000"},
        {"stream over 32,768 bytes", randomBytes(30000, 9), "32768"},
    };
    for (const Case& c : cases) {
        // Starts with old content, so the check below shows that a refusal clears the output
        // rather than leaving it as it was.
        Bytes out = {1, 2, 3};
        std::string error;
        EXPECT_FALSE(lzwCompress(reinterpret_cast<const uint8_t*>(c.data.data()), c.data.size(), &out, &error))
            << c.name;
        EXPECT_NE(error.find(c.mentions), std::string::npos) << c.name << ": have \"" << error << "\"";
        EXPECT_TRUE(out.empty()) << c.name;
    }
}

}  // namespace
