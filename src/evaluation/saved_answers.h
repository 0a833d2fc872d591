// The saved answers file: its name rule, its bytes, and the reader that hands
// each new answer field its saved text. Portable; saved_answers_win.cpp does the
// file work.
#pragma once

#include <cstddef>
#include <string>

#include "quizdata/quiz_format.h"

constexpr int kSavedAnswerLimit = kPictureAnswerLimit;  // characters restored per line of a picture quiz
// A text quiz's fields take any length and are saved with up to 259 characters;
// restoring them whole keeps a long right answer right across a restart.
constexpr int kSavedTextAnswerLimit = 259;

// The executable's file name without its directory (after the last '\'; '/' is
// not a separator), its last three characters replaced by "txt". A name of
// three characters or fewer gives "txt"; the part kept before "txt" is cut to
// 256 characters. Writes at most 259 characters and a NUL into `out` (260 bytes).
void answersFileName(const char* modulePath, char* out);
// The same rule over UTF-16 code units, for a path outside the ANSI code page.
void answersFileName(const wchar_t* modulePath, wchar_t* out);

// One forward pass over the file's bytes (the caller keeps them alive).
struct SavedAnswersReader {
    const char* data;
    size_t length;
    size_t position;
};

// `data` may be null (no file); it is then read as empty.
void openSavedAnswers(SavedAnswersReader* reader, const char* data, size_t length);
// The next saved text, at most `limit` characters, into `out` (at least
// limit + 1 bytes);
// empty once the content is exhausted. Only CR ends a line: the rest of the line
// is skipped up to and past the next LF, so a bare LF is part of the text. A NUL
// byte in the line ends the text as a C string.
void nextSavedAnswer(SavedAnswersReader* reader, char* out, int limit = kSavedAnswerLimit);

// Appends one answer line (at most 259 bytes of text, then CR LF).
void appendSavedAnswer(std::string* content, const char* text);
