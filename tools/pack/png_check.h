// Whether the player can show a PNG picture. The player decodes a picture only
// when it shows it, and one it refuses gives the player a message box instead;
// so every PNG of a quiz goes through the player's own decoder here (chunk scan,
// inflating, row conversion into a scratch buffer) and is refused when the quiz
// is checked or built. Portable.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "wording.h"

// True when the player's decoder reads the `size` bytes through to pixels.
// False with `why` (replaced) saying, for the quiz's author, what was refused and
// the decoder's own status ("an unknown critical chunk \"CgBI\" (PNG decoder:
// Unsupported, reading the chunks)"). The bytes are only read. Allocates and
// frees the image data and a pixel buffer of the bitmap's size; the decoder
// refuses more than kPngMaxImageData of image data before either, which keeps
// the buffer to about twice that.
bool checkPngPicture(const uint8_t* bytes, size_t size, Wording* why);
