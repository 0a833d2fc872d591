// The credit block compiled into the player: kCreditBlockSize LZW-compressed
// bytes expanding to "<digit>|<link>|<caption>|" (the link is the header's link
// label and its target, the caption the text under the main window).
// credit_block.cpp holds the bytes; package_reader_test proves they are what
// writeCreditBlock makes of the chosen texts and prints a fresh array if not.
#pragma once

#include <cstdint>

constexpr int kCreditBlockSize = 70;
constexpr int kCreditLinkMax = 24;     // Quiz::creditLink holds 25 bytes
constexpr int kCreditCaptionMax = 42;  // Quiz::creditCaption holds 43 bytes

extern const uint8_t creditBlock[kCreditBlockSize];
