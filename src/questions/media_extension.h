// The file extension under which a question's media resource is written, chosen
// from its first bytes; the player goes by the extension to pick a decoder.
#pragma once

#include <cstddef>
#include <cstdint>

// One of "MP3", "WAV", "AVI", "WMV", "MPG" or "XXX" (unknown), a static text.
// `bytes` holds `size` bytes of the resource (null allowed when size is 0); a
// test of a byte beyond the end counts as not matching, so short or empty
// resources are safe and come out "XXX" unless their first byte decides.
const char* mediaExtension(const uint8_t* bytes, size_t size);
