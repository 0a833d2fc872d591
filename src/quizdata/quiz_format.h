// What the player and the tools that make its executables agree on: where a
// quiz lives among the executable's resources, and the sizes the player gives
// what it shows. Portable; both sides include this header and nothing else
// repeats these numbers.
//
// Resources, for question n (from 1):
//   "PATCH" 104          the quiz package
//   "PATCH" 105          the codes package
//   IMG 400 + n          its JPEG or GIF picture, or its sound or film
//   RCDATA 400 + n       its PNG picture
//   IMG 10400 + n        its JPEG or GIF answer picture, each byte's 4-bit halves exchanged
//   RCDATA 10400 + n     its PNG answer picture, as it is
// and the tools add #16 (RT_VERSION) 1, the quiz's title and source file name
// (tools/pack/version_resource.h) in place of the player's own.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

constexpr int kQuizPackageNumber = 104;
constexpr int kCodesPackageNumber = 105;
constexpr int kQuestionPictureBase = 400;   // + n: picture or media
constexpr int kAnswerPictureBase = 10400;   // + n
// IMG numbers above this are stored with each byte's 4-bit halves exchanged.
constexpr int kLastPlainNumber = 10000;

// The box every picture is fitted into, question and answer pictures alike.
constexpr int kPictureBox = 260;

// The answer fields of picture, sound and film quizzes take at most this many
// characters (code page 1252 bytes), so a longer expected answer is never
// found. A text quiz's fields take any length.
constexpr int kPictureAnswerLimit = 40;

struct QuizResource {
    std::string typeName;        // "PATCH" or "IMG"; "#16" for a type by its number; empty for RT_RCDATA (PNG pictures)
    int number;                  // one of the numbers above
    std::vector<uint8_t> bytes;  // stored as they are (IMG answer pictures already nibble-swapped)
};
