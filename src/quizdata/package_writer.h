// Writes what the player reads: the LZW stream, the scrambled quiz and codes
// packages and the 70-byte credit block. Used by the authoring tool and tests.
// Every writer refuses, with a clear message in `error`, input the player could
// not read back (over the format's limits, a "|" or line end inside a text ...).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class Quiz;

// Compresses `data` into the LZW variant the decoder expands (widths grow by code
// 257, code 258 resets). Fails when the stream would exceed 32,768 bytes or the
// data 120,000 bytes.
bool lzwCompress(const uint8_t* data, size_t size, std::vector<uint8_t>* out, std::string* error);

// XOR with the package key from the second byte on (its own inverse).
void scramblePackage(uint8_t* bytes, size_t count, const char* key);

// The quiz package ("PATCH" 104) and the codes package ("PATCH" 105) of `quiz`,
// compressed and scrambled with `key` (kPackageKeyLength bytes). With reveal mode 3
// the second text of each question repeats its explanation.
bool writeQuizPackage(const Quiz* quiz, const char* key, std::vector<uint8_t>* out, std::string* error);
bool writeCodesPackage(const Quiz* quiz, const char* key, std::vector<uint8_t>* out, std::string* error);

// The credit block: exactly 70 compressed bytes holding the link (at most 24
// bytes) and the caption (at most 42).
bool writeCreditBlock(const char* link, const char* caption, std::vector<uint8_t>* out, std::string* error);
