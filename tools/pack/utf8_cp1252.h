// Conversion between the UTF-8 of quiz sources and the code page 1252 bytes the
// player shows. Portable.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

enum class Utf8Status {
    Ok,
    Malformed,    // not UTF-8: a stray continuation byte, a cut or overlong sequence, a surrogate
    NotInCp1252,  // a character code page 1252 has no byte for (`badChar` holds it)
    Control,      // a control character other than tab (`badChar` holds it): NUL, CR, LF ...
};

struct Utf8Problem {
    Utf8Status status;
    uint32_t badChar;  // the offending code point (Malformed: 0)
    size_t offset;     // byte offset of the offending sequence in the input
};

// Converts `size` bytes of UTF-8 to code page 1252 into `out` (replaced). U+202F,
// the narrow no-break space French typography puts before ";:!?", becomes the
// ordinary no-break space 0xA0. Stops at the first problem: returns false with
// `problem` filled and `out` holding what came before it.
bool utf8ToCp1252(const char* text, size_t size, std::string* out, Utf8Problem* problem);

// Every problem utf8ToCp1252 would stop at, in order: after each one the
// conversion goes on with the next character (the next byte after a malformed
// one). Empty when the text converts.
std::vector<Utf8Problem> allCp1252Problems(const char* text, size_t size);

// The code page 1252 bytes of `text` as UTF-8. The five bytes the code page
// leaves undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D) become U+FFFD.
std::string cp1252ToUtf8(const std::string& text);

// Appends code point `c` (at most U+10FFFF, no surrogate) as UTF-8.
void appendUtf8(std::string* out, uint32_t c);

// True when `size` bytes are well-formed UTF-8; `badOffset` gets the first bad byte.
bool isUtf8(const char* text, size_t size, size_t* badOffset);

// "U+015D" and, for a printable character, the character itself: "'ŝ' (U+015D)".
std::string describeCodePoint(uint32_t c);
