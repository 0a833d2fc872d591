// Text typed in UTF-16 as the player's ANSI answer field holds it: code page
// 1252 bytes, converted as Windows converts for an ANSI window (the system's
// default conversion, best fit included): a character of the code page becomes
// its byte, one with a best-fit byte (A with macron, fullwidth letters, curly
// look-alikes ...) becomes that byte, and every other UTF-16 unit becomes "?"
// (a character beyond U+FFFF, two units, becomes "??"). The text stops at a
// NUL, as a window text does. Portable; no allocation.
#pragma once

#include <cstddef>
#include <cstdint>

// The byte Windows gives one UTF-16 unit in code page 1252 ('?' when none).
uint8_t cp1252ByteOfUnit(uint16_t unit);

// Converts `count` units into `out` (`outSize` bytes, NUL-terminated, cut to
// outSize - 1 bytes); returns the number of bytes written before the NUL.
size_t unitsToCp1252(const uint16_t* units, size_t count, char* out, size_t outSize);

// The UTF-16 unit of a code page 1252 byte, as Windows reads the code page:
// the five bytes it leaves undefined (0x81 0x8D 0x8F 0x90 0x9D) keep their
// value, so every byte but NUL goes there and back unchanged.
uint16_t unitOfCp1252Byte(uint8_t byte);

// Converts a NUL-terminated code page 1252 text into `out` (`outSize` units,
// not terminated); returns the number of units written.
size_t cp1252ToUnits(const char* text, uint16_t* out, size_t outSize);
