// Expands the LZW variant that the credit block and the quiz and codes
// packages are stored in.
//
// Stream: codes packed most significant bit first, no alignment between codes
// (also across widen and reset codes). The width starts at 9 bits.
//   0-255   the byte of that value
//   256     end of data
//   257     widen: every following code is one bit wider
//   258     reset: next free code back to 259, width back to 9; the previous
//           string is kept, so the next data code still adds an entry built on it
//   259...  dictionary entries, assigned in order
// The first code is taken as the byte of its low eight bits, whatever it is.
// Output lags one code behind: each data code writes the previous string w,
// the end code writes the last one. Bits and bytes after the end code are
// ignored. When the input ends inside a code whose bits read so far already
// have the value 256, that counts as the end code.
//
// Limits, refused with kLzwBadStream before anything is written outside the
// caller's output: an input over kLzwMaxInput bytes, an output over
// kLzwMaxOutput bytes, an entry added beyond code kLzwMaxCode without a reset
// in between, a dictionary string over kLzwMaxString bytes. (An entry of n
// bytes needs n(n - 1)/2 bytes of output before it, so the output limit keeps
// strings to at most 490 bytes; the string limit is checked all the same.)
//
// Memory: the caller owns the output area; the dictionary (offset and length
// of each entry's string inside the output) lives on the decoder's stack, so
// nothing is allocated.
#pragma once

#include <cstdint>

constexpr int kLzwMaxInput = 32768;     // bytes of compressed input
constexpr int kLzwMaxOutput = 120000;   // bytes of expanded output; also the output area's size
constexpr int kLzwMaxCode = 4095;       // highest dictionary code
constexpr int kLzwMaxString = 4096;     // longest dictionary string
constexpr int kLzwMaxWidth = 32;        // widest code

constexpr uint32_t kLzwEndCode = 256;
constexpr uint32_t kLzwWidenCode = 257;
constexpr uint32_t kLzwResetCode = 258;
constexpr uint32_t kLzwFirstEntry = 259;

// Result of lzwExpand.
enum LzwStatus : int {
    kLzwOk = 0,          // the end code was reached; the output is complete
    kLzwNoMemory = -4,   // no output area (null, or smaller than kLzwMaxOutput bytes)
    kLzwNoFirstCode = -5,  // the input ended before the first code was complete (empty input included)
    kLzwBadStream = -7,  // input ended inside a later code, a code above the next free one,
                         // a width above 32 bits, or one of the limits above
};

// Expands `inputSize` bytes at `input` into `output`, which holds
// `outputCapacity` bytes (at least kLzwMaxOutput). On kLzwOk `*outputSize` is
// the size of the expanded data; the bytes of the area past it are
// arbitrary (short strings are copied in 16-byte blocks), and nothing is
// written beyond `outputCapacity`. On any other status `*outputSize` is 0 and
// the output area holds an arbitrary partial result that callers must not use.
// `input` may be null when `inputSize` is 0. `input` is never written.
int lzwExpand(const uint8_t* input, int inputSize, uint8_t* output, int outputCapacity, int* outputSize);
