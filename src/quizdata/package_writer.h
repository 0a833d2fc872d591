// Writes what the player reads: the LZW stream, the scrambled quiz and codes
// packages and the 70-byte credit block. Used by the authoring tool and tests.
// Every writer refuses, with a clear message in `error` and `out` empty, input
// the player could not read back (over the format's limits, a "|" or line end
// inside a text ...). On success `error` is left as it was.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class Quiz;

// How large a package is before and after compression, so that an author can
// be told how far over the player's limits a quiz is. The writers below fill
// it as far as they got, on failure too: `stream` stays 0 when the data was
// refused before compression.
struct PackageSize {
    size_t data = 0;
    size_t stream = 0;
};

// Compresses `data` into the LZW variant the decoder expands (widths grow by code
// 257, code 258 resets). Fails when the stream would exceed 32,768 bytes or the
// data 120,000 bytes, and for empty data (the format has no empty stream).
bool lzwCompress(const uint8_t* data, size_t size, std::vector<uint8_t>* out, std::string* error,
                 PackageSize* measured = nullptr);

// XOR with the package key from the second byte on (its own inverse).
void scramblePackage(uint8_t* bytes, size_t count, const char* key);

// The quiz package ("PATCH" 104) and the codes package ("PATCH" 105) of `quiz`,
// compressed and scrambled with `key` (kPackageKeyLength bytes). With reveal mode 3
// the second text of each question repeats its explanation.
// Refused, besides the limits above: questionCount outside 0..96 or different
// from the length of the question list; kind + 1, answersPerQuestion or
// revealMode outside one byte; a text of more than 259 bytes or holding "|"; a
// non-empty answer2 when answersPerQuestion is not 2, or a non-empty
// explanation when revealMode stores none (2, 3 and 4 do), since the reader
// would drop them. The codes package refuses a code holding CR or LF or of
// more than 259 bytes, and a non-empty code past questionCount; without
// questions it holds a lone CR LF, so that it still expands.
bool writeQuizPackage(const Quiz* quiz, const char* key, std::vector<uint8_t>* out, std::string* error,
                      PackageSize* measured = nullptr);
bool writeCodesPackage(const Quiz* quiz, const char* key, std::vector<uint8_t>* out, std::string* error,
                       PackageSize* measured = nullptr);

// The credit block: exactly 70 bytes (kCreditBlockSize), the compressed
// "1|link|caption|" padded with zero bytes. The link has at most 24 bytes and
// the caption at most 42, neither holding "|"; texts within those limits that
// compress to more than 70 bytes are refused too.
bool writeCreditBlock(const char* link, const char* caption, std::vector<uint8_t>* out, std::string* error);
