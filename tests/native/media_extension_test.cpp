// mediaExtension: the signature table, short resources and the empty one.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "questions/media_extension.h"

namespace {
struct Case {
    std::vector<uint8_t> bytes;
    const char* want;
    const char* what;
};

// Nine bytes: b0, b1, six fillers, b8.
std::vector<uint8_t> nine(uint8_t b0, uint8_t b1, uint8_t b8) {
    return {b0, b1, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, b8};
}
}  // namespace

TEST(MediaExtension, SignatureTable) {
    const Case cases[] = {
        {nine('I', 'D', '3'), "MP3", "ID3 tag"},
        {nine('R', 'I', 'A'), "AVI", "RIFF AVI"},
        {nine('R', 'I', 'W'), "WAV", "RIFF WAVE"},
        {nine('R', 'I', 'X'), "XXX", "RIFF other"},
        {nine('0', 0x26, 0x00), "WMV", "ASF"},
        {nine(0xFF, 0xF3, 0x00), "MP3", "MPEG 2 layer III"},
        {nine(0xFF, 0x00, 0x00), "MPG", "FF 00"},
        {nine(0xFF, 0xFB, 0x00), "XXX", "MPEG 1 layer III"},
        {nine(0xFF, 0xFA, 0x00), "XXX", "FF other"},
        {nine(0x00, 0x00, 'A'), "AVI", "00 with A"},
        {nine(0x00, 0x00, 'W'), "AVI", "00 with W"},
        {nine(0x00, 0x00, 0x01), "MPG", "MPEG pack"},
        {nine('G', 'I', 'F'), "XXX", "other"},
        {nine('r', 'I', 'A'), "XXX", "lower-case r"},
        // b1 and b8 are only looked at after b0 chose the row.
        {nine('I', 0xF3, 'A'), "MP3", "I ignores the rest"},
        {nine('0', 0x00, 'W'), "WMV", "0 ignores the rest"},
    };
    for (const Case& c : cases) {
        EXPECT_STREQ(mediaExtension(c.bytes.data(), c.bytes.size()), c.want) << c.what;
    }
}

TEST(MediaExtension, BytesBeyondTheEndNeverMatch) {
    // Each resource is cut right before the byte its row tests; the bytes past
    // the cut are in the buffer, so reading them would change the answer.
    const Case cases[] = {
        {nine('R', 'I', 'A'), "XXX", "RIFF without byte 8"},
        {nine('R', 'I', 'W'), "XXX", "RIFF WAVE without byte 8"},
        {nine(0x00, 0x00, 'A'), "MPG", "00 without byte 8"},
        {nine(0xFF, 0xF3, 0x00), "XXX", "FF without byte 1"},
        {nine(0xFF, 0x00, 0x00), "XXX", "FF 00 without byte 1"},
    };
    for (const Case& c : cases) {
        size_t cut = c.bytes[0] == 0xFF ? 1 : 8;
        EXPECT_STREQ(mediaExtension(c.bytes.data(), cut), c.want) << c.what << ", size " << cut;
    }
    // Resources of one byte decide by that byte alone.
    const struct { uint8_t b0; const char* want; } single[] = {
        {'I', "MP3"}, {'R', "XXX"}, {'0', "WMV"}, {0xFF, "XXX"}, {0x00, "MPG"}, {'Z', "XXX"}};
    for (const auto& s : single) EXPECT_STREQ(mediaExtension(&s.b0, 1), s.want) << "b0 " << int(s.b0);
}

TEST(MediaExtension, EmptyResource) {
    EXPECT_STREQ(mediaExtension(nullptr, 0), "XXX");
    uint8_t id3 = 'I';
    EXPECT_STREQ(mediaExtension(&id3, 0), "XXX");
}
